#include "tools/orvendelctl/action_journal.h"

#include "platform/posix/stdio_window.h"
#include "tools/orvendelctl/verbs.h"

namespace {

constexpr char kProgram[] = "orvendelctl"; // the journal's name for this tool

} // namespace

LinkLines::LinkLines() {
    setStdioSink([this](std::string_view text) {
        writeErr(text);
        text_ += text;
    });
}

LinkLines::~LinkLines() {
    resetStdioSink();
}

std::vector<std::string> LinkLines::lines() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text_.size()) {
        const std::size_t end = text_.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text_.size() : end;
        out.push_back(text_.substr(start, stop - start));
        start = stop + 1;
    }
    return out;
}

std::string journalMessage(std::string message) {
    while (message.ends_with('\n'))
        message.pop_back();
    return message;
}

void writeJournal(bool enabled, const JournalEntry &entry) {
    Journal journal(kProgram);
    journal.setEnabled(enabled);
    if (const auto why = journal.append(entry))
        writeErr(*why + "\n");
}
