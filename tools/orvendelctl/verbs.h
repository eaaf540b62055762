// The verbs of orvendelctl. A verb is one entry of kVerbs: main() dispatches
// on its name and hands it the words of the command line from the verb on
// (args[0] is the verb itself, so the list can go to QCommandLineParser as it
// stands). A verb returns the process exit status: 0 done, 1 refused or
// failed, 2 bad usage. Every verb answers `--help` itself.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>

// Encodes one command, or one per line from standard input (encode_verb.cpp).
int runEncode(const QStringList &args);

// ---- Controller actions: hooks implemented in action_verbs.cpp ----
int runLoad(const QStringList &args);
int runReset(const QStringList &args);
int runFlashRun(const QStringList &args);
int runFlashSave(const QStringList &args);

struct Verb {
    const char *name;     // the word on the command line
    const char *synopsis; // arguments shown after "orvendelctl NAME"
    const char *summary;  // one line for `orvendelctl --help`
    int (*run)(const QStringList &args);
};

// Add a verb here; main() needs no other change.
inline constexpr Verb kVerbs[] = {
    {"encode", "NAME [ARG...] [--dds-clock MHZ] | -",
     "Encode controller commands, print their bytes", runEncode},
    {"load", "[OPTION...]", "RAM load: build a laser's sequence and send it", runLoad},
    {"reset", "[OPTION...]", "Reset a controller's DDS", runReset},
    {"flash-run", "[OPTION...]", "Run a configuration stored in flash", runFlashRun},
    {"flash-save", "[OPTION...]", "Save the sequence in RAM into a flash slot", runFlashSave},
};

// ---- Output shared by the verbs: raw bytes, flushed at once ----
inline void writeOut(const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

inline void writeErr(const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// "orvendelctl VERB: REASON" and a usage line on standard error; returns 2.
inline int usageError(const QString &verb, const QString &reason, const QString &usage) {
    writeErr(QStringLiteral("orvendelctl %1: %2\nUsage: %3\n").arg(verb, reason, usage).toUtf8());
    return 2;
}

// True when the verb's own words ask for help.
inline bool asksForHelp(const QStringList &args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--"))
            return false;
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
            return true;
    }
    return false;
}
