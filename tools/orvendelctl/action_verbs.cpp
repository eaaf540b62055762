// The controller-action verbs: load (the RAM load), reset, flash-run and
// flash-save. They share the panel's build and conversation code, so a script
// sends exactly what the panel would.
#include "app/core/controller_actions.h"
#include "app/core/event_list.h"
#include "app/core/laser_file_io.h"
#include "app/core/sequence_messages.h"
#include "app/panel.h"
#include "app/tables.h"
#include "devicelib/liberrors.h"
#include "tools/orvendelctl/action_texts.h"
#include "tools/orvendelctl/verbs.h"

#include <QCommandLineParser>
#include <QFile>
#include <QLocale>
#include <cmath>
#include <string>

namespace {

// Exit statuses of the action verbs.
constexpr int EXIT_DONE = 0;      // sent (or built, for a dry run)
constexpr int EXIT_REFUSED = 1;   // the sequence was refused; nothing sent
constexpr int EXIT_USAGE = 2;     // bad usage or unusable laser file; nothing sent
constexpr int EXIT_TRANSPORT = 3; // connection, write or close failed

const QString kLaserFile = QStringLiteral("laser-file");
const QString kLaser = QStringLiteral("laser");
const QString kSlot = QStringLiteral("slot");
const QString kMode = QStringLiteral("mode");
const QString kFreq = QStringLiteral("freq");
const QString kEndFreq = QStringLiteral("end-freq");
const QString kScanTime = QStringLiteral("scan-time");
const QString kDryRun = QStringLiteral("dry-run");
const QString kVerbose = QStringLiteral("verbose");

QCommandLineOption valueOption(const QString &name, const char *valueName) {
    return QCommandLineOption(name, QString(), QLatin1String(valueName));
}

// Parses the verb's words (args[0] is the verb). Positional words are refused.
bool parseWords(QCommandLineParser &parser, const QStringList &args, QString &why) {
    if (!parser.parse(args)) {
        why = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        why = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    return true;
}

bool requireSet(const QCommandLineParser &parser, const QString &name, QString &why) {
    if (parser.isSet(name))
        return true;
    why = QStringLiteral("missing --%1").arg(name);
    return false;
}

// A finite number in the C locale; an option that is not given keeps `out`.
bool readNumber(const QCommandLineParser &parser, const QString &name, double &out, QString &why) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double value = QLocale::c().toDouble(parser.value(name), &ok);
    if (!ok || !std::isfinite(value)) {
        why = QStringLiteral("--%1: not a number: '%2'").arg(name, parser.value(name));
        return false;
    }
    out = value;
    return true;
}

// A required index 0 .. count-1, in the C locale.
bool readIndex(const QCommandLineParser &parser, const QString &name, int count, int &out,
               QString &why) {
    if (!requireSet(parser, name, why))
        return false;
    bool ok = false;
    const int value = QLocale::c().toInt(parser.value(name), &ok);
    if (!ok || value < 0 || value >= count) {
        why = QStringLiteral("--%1 must be 0 to %2, not '%3'")
                  .arg(name)
                  .arg(count - 1)
                  .arg(parser.value(name));
        return false;
    }
    out = value;
    return true;
}

// Fills LaserProperties from the file, as the panel's menu does.
bool loadLaserTable(const QString &verb, const QString &path) {
    std::string why;
    if (readLaserFile(QFile::encodeName(path).toStdString(), LaserProperties, why))
        return true;
    writeErr(QStringLiteral("orvendelctl %1: %2: %3\n")
                 .arg(verb, path, QString::fromStdString(why))
                 .toUtf8());
    return false;
}

void writeHelp(const char *usage, const QString &body) {
    writeOut((QStringLiteral("Usage: %1\n\n").arg(QLatin1String(usage)) + body).toUtf8());
}

// ---- load ----

struct LoadRequest {
    QString laserFile;
    int laser = 0;
    int mode = MODE_CONST_FREQ;
    double freq = 0.0;
    double endFreq = 0.0;
    double scanTime = 0.0;
    bool dryRun = false;
    bool verbose = false;
};

bool readMode(const QCommandLineParser &parser, int &mode, QString &why) {
    if (!requireSet(parser, kMode, why))
        return false;
    const QString text = parser.value(kMode);
    if (text == QLatin1String("const"))
        mode = MODE_CONST_FREQ;
    else if (text == QLatin1String("dds-scan"))
        mode = MODE_DDS_SCAN;
    else if (text == QLatin1String("dac-scan"))
        mode = MODE_DAC_SCAN;
    else {
        why = QStringLiteral("--mode must be const, dds-scan or dac-scan, not '%1'").arg(text);
        return false;
    }
    return true;
}

bool parseLoad(const QStringList &args, LoadRequest &request, QString &why) {
    QCommandLineParser parser;
    parser.addOptions({valueOption(kLaserFile, "FILE"), valueOption(kLaser, "N"),
                       valueOption(kMode, "MODE"), valueOption(kFreq, "MHZ"),
                       valueOption(kEndFreq, "MHZ"), valueOption(kScanTime, "MS"),
                       QCommandLineOption(kDryRun), QCommandLineOption(kVerbose)});
    if (!parseWords(parser, args, why) || !requireSet(parser, kLaserFile, why) ||
        !readIndex(parser, kLaser, LASER_COUNT, request.laser, why) ||
        !readMode(parser, request.mode, why) || !requireSet(parser, kFreq, why) ||
        !readNumber(parser, kFreq, request.freq, why) ||
        !readNumber(parser, kEndFreq, request.endFreq, why) ||
        !readNumber(parser, kScanTime, request.scanTime, why))
        return false;
    request.laserFile = parser.value(kLaserFile);
    request.dryRun = parser.isSet(kDryRun);
    request.verbose = parser.isSet(kVerbose);
    return true;
}

// One line per command, upper-case hex pairs, in the order they are written.
QByteArray listText(const CommandList &list) {
    QByteArray text;
    for (int i = 1; i < list.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const QByteArray bytes(reinterpret_cast<const char *>(list.buffers[at].get()),
                               list.lengths[at]);
        text += bytes.toHex(' ').toUpper() + '\n';
    }
    return text;
}

// The panel's review, for a terminal: the head line, then every message in
// the order recorded, each on its own line.
QByteArray reviewText() {
    QByteArray text = QByteArray(MSG_REVIEW_HEAD) + '\n';
    for (int i = 0; i < LibErrors.count; ++i) {
        QByteArray message(LibErrors.messages[i]);
        while (message.endsWith('\n'))
            message.chop(1);
        text += message + '\n';
    }
    return text;
}

// ---- reset, flash-run, flash-save ----

struct OneCommandVerb {
    const char *usage;
    const char *help;
    bool takesSlot;
    int (*send)(int laser, int slot); // error sum of the conversation
};

int runOneCommand(const QStringList &args, const OneCommandVerb &verb) {
    const QString name = args.value(0);
    if (asksForHelp(args)) {
        const QLatin1String slotLine(verb.takesSlot ? action_text::SLOT_OPTION_HELP : "");
        writeHelp(verb.usage,
                  QLatin1String(verb.help) +
                      QString(QLatin1String(action_text::ONE_COMMAND_HELP_TAIL)).arg(slotLine));
        return EXIT_DONE;
    }
    QCommandLineParser parser;
    parser.addOptions({valueOption(kLaserFile, "FILE"), valueOption(kLaser, "N")});
    if (verb.takesSlot)
        parser.addOption(valueOption(kSlot, "S"));
    QString why;
    int laser = 0;
    int slot = 0;
    if (!parseWords(parser, args, why) || !requireSet(parser, kLaserFile, why) ||
        !readIndex(parser, kLaser, LASER_COUNT, laser, why) ||
        (verb.takesSlot && !readIndex(parser, kSlot, SLOT_COUNT, slot, why)))
        return usageError(name, why, QLatin1String(verb.usage));
    if (!loadLaserTable(name, parser.value(kLaserFile)))
        return EXIT_USAGE;
    return verb.send(laser, slot) == 0 ? EXIT_DONE : EXIT_TRANSPORT;
}

} // namespace

int runLoad(const QStringList &args) {
    const QString name = args.value(0);
    if (asksForHelp(args)) {
        writeHelp(action_text::LOAD_USAGE, QLatin1String(action_text::LOAD_HELP));
        return EXIT_DONE;
    }
    LoadRequest request;
    QString why;
    if (!parseLoad(args, request, why))
        return usageError(name, why, QLatin1String(action_text::LOAD_USAGE));
    if (!loadLaserTable(name, request.laserFile))
        return EXIT_USAGE;

    const EventListBuild build = buildEventList(LaserProperties[request.laser], request.mode,
                                                request.freq, request.endFreq, request.scanTime);
    if (build.dacScanRequested) {
        writeErr(QByteArray(MSG_DAC_SCAN_TEXT) + '\n');
        return EXIT_REFUSED;
    }
    if (LibErrors.count > 0) {
        writeErr(reviewText());
        return EXIT_REFUSED;
    }
    if (request.dryRun || request.verbose)
        writeOut(listText(build.list));
    if (request.dryRun)
        return EXIT_DONE;
    return deliverCommandList(request.laser, build.list) == 0 ? EXIT_DONE : EXIT_TRANSPORT;
}

int runReset(const QStringList &args) {
    return runOneCommand(args, {action_text::RESET_USAGE, action_text::RESET_HELP, false,
                                [](int laser, int) { return resetDDS(laser); }});
}

int runFlashRun(const QStringList &args) {
    return runOneCommand(args, {action_text::FLASH_RUN_USAGE, action_text::FLASH_RUN_HELP, true,
                                [](int laser, int slot) { return runFlashConfig(laser, slot); }});
}

int runFlashSave(const QStringList &args) {
    return runOneCommand(args,
                         {action_text::FLASH_SAVE_USAGE, action_text::FLASH_SAVE_HELP, true,
                          [](int laser, int slot) { return saveConfigToFlash(laser, slot); }});
}
