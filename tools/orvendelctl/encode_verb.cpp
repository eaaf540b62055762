// `orvendelctl encode`: one command from the command line, or one per line
// from standard input. The verb reads its own words: a negative number such
// as "-1" is an argument, never an option.
#include "tools/orvendelctl/encoder_table.h"
#include "tools/orvendelctl/verbs.h"

#include <QFile>
#include <optional>

namespace {

const QString kUsage = QStringLiteral("orvendelctl encode NAME [ARG...] [--dds-clock MHZ]\n"
                                      "       orvendelctl encode - [--dds-clock MHZ] < LINES");
const QString kClockOption = QStringLiteral("--dds-clock");
constexpr qint64 kMaxLineLength = 4096; // longer input lines are refused, not split
constexpr double kDefaultClock = 0.0;   // the DDS clock before any laser is loaded
constexpr qsizetype kMaxQuoted = 40;    // longest piece of input echoed in a message

// A word of the input as messages show it: quoted, and cut when long.
QString quoted(const QString &word) {
    if (word.size() <= kMaxQuoted)
        return QLatin1Char('\'') + word + QLatin1Char('\'');
    return QLatin1Char('\'') + word.left(kMaxQuoted) + QLatin1String("...'");
}

// The words of one command, options taken out.
struct CommandWords {
    QStringList positional;
    std::optional<QString> clockText;
    bool help = false;
};

// A command ready to encode.
struct Request {
    const EncoderEntry *entry = nullptr;
    ArgValue values[kMaxEncoderArgs] = {};
    double clock = kDefaultClock;
};

// Failure to understand a command: the reason, and the usage that fits it.
struct Malformed {
    QString reason;
    QString usage = kUsage;
};

std::optional<Malformed> splitWords(const QStringList &words, CommandWords *out) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        if (optionsEnded || !word.startsWith(QLatin1String("--"))) {
            if (!optionsEnded && word == QLatin1String("-h"))
                out->help = true;
            else
                out->positional << word;
        } else if (word == QLatin1String("--")) {
            optionsEnded = true;
        } else if (word == QLatin1String("--help")) {
            out->help = true;
        } else if (word == kClockOption) {
            if (i + 1 >= words.size())
                return Malformed{QStringLiteral("--dds-clock needs a value")};
            out->clockText = words[++i];
        } else if (word.startsWith(kClockOption + QLatin1Char('='))) {
            out->clockText = word.mid(kClockOption.size() + 1);
        } else {
            return Malformed{QStringLiteral("unknown option %1").arg(quoted(word))};
        }
    }
    return std::nullopt;
}

QString encoderUsage(const EncoderEntry &entry) {
    const QString names = argumentNames(entry);
    return QStringLiteral("orvendelctl encode %1%2 [--dds-clock MHZ]")
        .arg(QLatin1String(entry.name), names.isEmpty() ? QString() : QLatin1Char(' ') + names);
}

std::optional<Malformed> parseArguments(const QStringList &texts, Request *out) {
    const EncoderEntry &entry = *out->entry;
    for (int i = 0; i < entry.argCount; ++i) {
        const ArgSpec &param = entry.args[i];
        const QString &text = texts[i];
        const bool ok = param.kind == ArgKind::Int ? parseIntArg(text, &out->values[i].i)
                                                   : parseDoubleArg(text, &out->values[i].d);
        if (!ok) {
            const char *kind = param.kind == ArgKind::Int ? "integer" : "number";
            return Malformed{QStringLiteral("bad %1 %2 for %3")
                                 .arg(QLatin1String(kind), quoted(text), QLatin1String(param.name)),
                             encoderUsage(entry)};
        }
    }
    return std::nullopt;
}

std::optional<Malformed> parseClock(const std::optional<QString> &text, double *clock) {
    if (text && !parseDoubleArg(*text, clock))
        return Malformed{QStringLiteral("bad number %1 for --dds-clock").arg(quoted(*text))};
    return std::nullopt;
}

// Positional words (NAME ARG...) and the clock into a request.
std::optional<Malformed> buildRequest(const CommandWords &words, double defaultClock,
                                      Request *out) {
    if (words.positional.isEmpty())
        return Malformed{QStringLiteral("missing command name")};
    const QString &name = words.positional.first();
    out->entry = findEncoder(name);
    if (out->entry == nullptr)
        return Malformed{QStringLiteral("unknown command %1").arg(quoted(name))};
    const QStringList texts = words.positional.mid(1);
    if (texts.size() != out->entry->argCount) {
        return Malformed{QStringLiteral("%1 takes %2 argument(s), got %3")
                             .arg(QLatin1String(out->entry->name))
                             .arg(out->entry->argCount)
                             .arg(texts.size()),
                         encoderUsage(*out->entry)};
    }
    out->clock = defaultClock;
    if (auto bad = parseClock(words.clockText, &out->clock))
        return bad;
    return parseArguments(texts, out);
}

QByteArray helpText() {
    QString text =
        QStringLiteral("Usage: %1\n\n"
                       "Encodes one controller command and prints its bytes as hex.\n"
                       "NAME is the encoder's name (case does not matter); the arguments\n"
                       "are its own, in its order. With '-', reads one command per line\n"
                       "from standard input and prints one line per command.\n\n"
                       "Options:\n"
                       "  --dds-clock MHZ  DDS clock for the frequency commands (default 0)\n"
                       "  -h, --help       Show this help\n\n"
                       "Exit status: 0 accepted, 1 rejected, 2 bad usage.\n\n"
                       "Commands:\n")
            .arg(kUsage);
    for (const EncoderEntry &entry : encoderTable())
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(entry.name), argumentNames(entry));
    return text.toUtf8();
}

// ---- Line-by-line form ----

struct LineOutcome {
    QByteArray text; // without the line break
    enum { Accepted, Rejected, Malformed } kind;
};

LineOutcome encodeLine(const QString &line, double defaultClock) {
    CommandWords words;
    Request request;
    std::optional<Malformed> bad =
        splitWords(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), &words);
    if (!bad && words.help)
        bad = Malformed{QStringLiteral("--help is not a command")};
    if (!bad)
        bad = buildRequest(words, defaultClock, &request);
    if (bad)
        return {"error: " + bad->reason.toUtf8(), LineOutcome::Malformed};
    const EncodeResult result = runEncoder(*request.entry, request.values, request.clock);
    if (!result.accepted)
        return {"rejected: " + result.message, LineOutcome::Rejected};
    return {hexBytes(result.bytes), LineOutcome::Accepted};
}

// Reads one input line of at most kMaxLineLength bytes. A longer line is
// consumed to its end and reported through *tooLong.
bool readBoundedLine(QFile &in, QByteArray *line, bool *tooLong) {
    *line = in.readLine(kMaxLineLength + 2);
    if (line->isEmpty())
        return false;
    *tooLong = false;
    while (!line->endsWith('\n') && line->size() > kMaxLineLength) {
        *tooLong = true;
        *line = in.readLine(kMaxLineLength + 2); // drop the rest, one bounded piece at a time
        if (line->isEmpty())
            break;
    }
    if (line->endsWith('\n') && line->size() > kMaxLineLength + 1)
        *tooLong = true;
    return true;
}

int encodeStream(double defaultClock) {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        writeErr("orvendelctl encode: cannot read standard input\n");
        return 2;
    }
    bool anyMalformed = false;
    bool anyRejected = false;
    QByteArray raw;
    bool tooLong = false;
    while (readBoundedLine(in, &raw, &tooLong)) {
        LineOutcome outcome{"error: line too long", LineOutcome::Malformed};
        if (!tooLong) {
            const QString line = QString::fromUtf8(raw).simplified();
            if (line.isEmpty())
                continue;
            outcome = encodeLine(line, defaultClock);
        }
        anyMalformed = anyMalformed || outcome.kind == LineOutcome::Malformed;
        anyRejected = anyRejected || outcome.kind == LineOutcome::Rejected;
        writeOut(outcome.text + '\n');
    }
    return anyMalformed ? 2 : anyRejected ? 1 : 0;
}

// ---- One-command form ----

int encodeOne(const CommandWords &words) {
    Request request;
    if (auto bad = buildRequest(words, kDefaultClock, &request))
        return usageError(QStringLiteral("encode"), bad->reason, bad->usage);
    const EncodeResult result = runEncoder(*request.entry, request.values, request.clock);
    if (!result.accepted) {
        writeErr(result.message + '\n');
        return 1;
    }
    writeOut(hexBytes(result.bytes) + '\n');
    return 0;
}

} // namespace

int runEncode(const QStringList &args) {
    CommandWords words;
    if (auto bad = splitWords(args.mid(1), &words))
        return usageError(QStringLiteral("encode"), bad->reason, bad->usage);
    if (words.help) {
        writeOut(helpText());
        return 0;
    }
    if (words.positional.value(0) != QLatin1String("-"))
        return encodeOne(words);
    if (words.positional.size() > 1)
        return usageError(QStringLiteral("encode"), QStringLiteral("'-' takes no arguments"),
                          kUsage);
    double clock = kDefaultClock;
    if (auto bad = parseClock(words.clockText, &clock))
        return usageError(QStringLiteral("encode"), bad->reason, kUsage);
    return encodeStream(clock);
}
