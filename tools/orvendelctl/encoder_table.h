// The encoders that `orvendelctl encode` knows: name, arguments, call. Shared
// by the one-command form and the line-by-line form.
#pragma once

#include "devicelib/commands.h"

#include <QByteArray>
#include <QString>
#include <span>

enum class ArgKind { Int, Double };

struct ArgSpec {
    ArgKind kind;
    const char *name; // shown in usage lines
};

union ArgValue {
    int i;
    double d;
};

inline constexpr int kMaxEncoderArgs = 3;

struct EncoderEntry {
    const char *name; // the encoder's name without "cmd_"
    int argCount;
    ArgSpec args[kMaxEncoderArgs];
    CmdBuffer (*call)(const ArgValue *values, int *length);
};

struct EncodeResult {
    bool accepted;
    QByteArray bytes;   // the command when accepted (may be empty)
    QByteArray message; // the recorded message when rejected, final line break dropped
};

std::span<const EncoderEntry> encoderTable();

// Case-insensitive lookup; null when no encoder has that name.
const EncoderEntry *findEncoder(const QString &name);

// "PROFILE FREQUENCY": the entry's argument names for usage lines.
QString argumentNames(const EncoderEntry &entry);

// Empties LibErrors, sets ddsClock, calls the encoder and collects the outcome.
EncodeResult runEncoder(const EncoderEntry &entry, const ArgValue *values, double clock);

// "A5 00 00 00 00 18": upper-case hex pairs separated by single spaces.
QByteArray hexBytes(const QByteArray &bytes);

// C-locale number parsing. An int must be a decimal integer literal in range;
// a double may also be nan, inf or infinity (with a sign).
bool parseIntArg(const QString &text, int *value);
bool parseDoubleArg(const QString &text, double *value);
