/*
 * Walks the command line once, left to right, sorting words into values, switches and positional
 * words in the caller's ParsedOptions. The loop and the long-option step share one cursor, because
 * an option may consume the word after it as its value. A mistake does not stop the walk: it is
 * noted, and a single verdict is drawn at the end. The output is therefore partly filled even when
 * a reason is returned.
 */
#include "tools/orvendelctl/options.h"

#include "tools/orvendelctl/messages.h"

#include <algorithm>

namespace {

// The result points into the caller's table, or is null when no entry has the name.
const KnownOption *findKnown(std::span<const KnownOption> known, std::string_view name) {
    const auto it = std::ranges::find_if(known, [name](const KnownOption &option) {
        return std::ranges::find(option.names, name) != option.names.end();
    });
    return it == known.end() ? nullptr : &*it;
}

std::string joined(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Reads the options of the command line one word at a time.
class Reader {
  public:
    Reader(std::span<const std::string> words, std::span<const KnownOption> known,
           ParsedOptions &out)
        : words_(words), known_(known), out_(out) {}

    std::optional<std::string> run(AfterPositional mode) {
        bool optionsEnded = false;
        for (at_ = 0; at_ < words_.size(); ++at_) {
            const std::string &word = words_[at_];
            if (optionsEnded) {
                out_.positional.push_back(word);
            } else if (word == "--") {
                // Tested ahead of the prefix check below, which would otherwise read "--" as an
                // option with an empty name.
                optionsEnded = true;
            } else if (word.starts_with("--")) {
                longOption(word);
            } else if (word.starts_with("-") && word != "-") {
                shortOptions(word);
            } else {
                out_.positional.push_back(word);
                optionsEnded = mode == AfterPositional::AllPositional;
            }
        }
        return verdict();
    }

  private:
    void longOption(const std::string &word) {
        const std::size_t equals = word.find('=');
        // Only the first '=' splits: "--a=b=c" has '=' at 3, so the name is one character, "a",
        // and the value "b=c".
        const std::string name =
            word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const KnownOption *option = findKnown(known_, name);
        if (option == nullptr) {
            unknown_.push_back(name);
            return;
        }
        const std::string dashed = "--" + name;
        if (!option->takesValue) {
            if (equals != std::string::npos)
                reason_ = msg::ctl::unexpectedValue(dashed);
            else
                out_.switches.insert(option->names.front());
            return;
        }
        // "--name=" stores an empty value. Without '=', the next word is taken whatever it looks
        // like, so "--name -5" stores "-5"; advancing at_ keeps the loop from reading that word
        // again.
        if (equals != std::string::npos)
            out_.values[option->names.front()] = word.substr(equals + 1);
        else if (at_ + 1 < words_.size())
            out_.values[option->names.front()] = words_[++at_];
        else
            reason_ = msg::ctl::missingValue(dashed);
    }

    // "-abc": each letter is an option of its own; only switches are known
    // by a letter.
    void shortOptions(const std::string &word) {
        // Starts at 1 to skip the dash.
        for (std::size_t i = 1; i < word.size(); ++i) {
            const std::string name(1, word[i]);
            const KnownOption *option = findKnown(known_, name);
            if (option == nullptr || option->takesValue)
                unknown_.push_back(name);
            else
                out_.switches.insert(option->names.front());
        }
    }

    std::optional<std::string> verdict() const {
        // An empty reason_ means no wrong value, so the messages stored there must not be empty.
        if (!reason_.empty())
            return reason_;
        if (unknown_.size() == 1)
            return msg::ctl::unknownOption(unknown_.front());
        if (!unknown_.empty())
            return msg::ctl::unknownOptions(joined(unknown_));
        return std::nullopt;
    }

    std::span<const std::string> words_;
    std::span<const KnownOption> known_;
    ParsedOptions &out_;
    // Index of the word being read; longOption moves it too.
    std::size_t at_ = 0;
    std::string reason_; // the latest wrong value
    std::vector<std::string> unknown_;
};

} // namespace

std::optional<std::string> parseOptions(std::span<const std::string> words,
                                        std::span<const KnownOption> known, AfterPositional mode,
                                        ParsedOptions &out) {
    return Reader(words, known, out).run(mode);
}
