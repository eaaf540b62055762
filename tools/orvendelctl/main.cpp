// orvendelctl: the controller commands and actions for scripts. Dispatches on
// the first word to a verb of kVerbs.
#include "tools/orvendelctl/verbs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <clocale>

namespace {

const QString kTopUsage =
    QStringLiteral("orvendelctl VERB [ARG...]   (orvendelctl --help lists the verbs)");

const Verb *findVerb(const QString &name) {
    for (const Verb &verb : kVerbs) {
        if (name == QLatin1String(verb.name))
            return &verb;
    }
    return nullptr;
}

QByteArray helpText() {
    QString text = QStringLiteral("Usage: orvendelctl VERB [ARG...]\n"
                                  "Encodes controller commands and runs controller actions.\n\n"
                                  "Verbs:\n");
    for (const Verb &verb : kVerbs)
        text += QStringLiteral("  %1 %2\n")
                    .arg(QLatin1String(verb.name), -12)
                    .arg(QLatin1String(verb.summary));
    text += QStringLiteral("\nOptions:\n"
                           "  -h, --help  Show this help\n\n"
                           "'orvendelctl VERB --help' shows the arguments of a verb.\n");
    return text.toUtf8();
}

int topUsageError(const QString &reason) {
    writeErr(QStringLiteral("orvendelctl: %1\nUsage: %2\n").arg(reason, kTopUsage).toUtf8());
    return 2;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvendelctl"));
    // Numbers are read and written in the C locale whatever the environment.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());

    // Only the words before the verb are ours: everything after it, "-1"
    // included, belongs to the verb.
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    parser.addPositionalArgument(QStringLiteral("verb"), QStringLiteral("What to do."));
    if (!parser.parse(QCoreApplication::arguments()))
        return topUsageError(parser.errorText());
    if (parser.isSet(help)) {
        writeOut(helpText());
        return 0;
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return topUsageError(QStringLiteral("missing verb"));
    const Verb *verb = findVerb(words.first());
    if (verb == nullptr)
        return topUsageError(QStringLiteral("unknown verb '%1'").arg(words.first()));
    return verb->run(words);
}
