/*
 * Maps command names to typed calls of the cmd_ encoders and turns their outcome into one result.
 * A caller finds an entry with findEncoder, fills an ArgValue array using parseIntArg or
 * parseDoubleArg as each ArgSpec's kind says, and hands both to runEncoder. Rejection travels
 * through the global LibErrors and the clock through the global ddsClock, so runEncoder sets both
 * before each call and calls must not overlap.
 */
#include "tools/orvendelctl/encoder_table.h"

#include <QLocale>
#include <QRegularExpression>
#include <limits>

namespace {

constexpr ArgSpec I(const char *name) {
    return {ArgKind::Int, name};
}
constexpr ArgSpec D(const char *name) {
    return {ArgKind::Double, name};
}

const EncoderEntry kEncoders[] = {
    // Fixed-code commands.
    {"powerDDS",
     1,
     {I("STATE")},
     [](const ArgValue *v, int *n) { return cmd_powerDDS(v[0].i, n); }},
    {"ddsReset", 0, {}, [](const ArgValue *, int *n) { return cmd_ddsReset(n); }},
    {"FUD", 0, {}, [](const ArgValue *, int *n) { return cmd_FUD(n); }},
    {"setProfile",
     1,
     {I("PROFILE")},
     [](const ArgValue *v, int *n) { return cmd_setProfile(v[0].i, n); }},
    {"waitForTrigger", 0, {}, [](const ArgValue *, int *n) { return cmd_waitForTrigger(n); }},
    {"setSwitchStates",
     2,
     {I("FIRST"), I("SECOND")},
     [](const ArgValue *v, int *n) { return cmd_setSwitchStates(v[0].i, v[1].i, n); }},
    {"clearEvents", 0, {}, [](const ArgValue *, int *n) { return cmd_clearEvents(n); }},
    {"setAutoConfig",
     1,
     {I("SLOT")},
     [](const ArgValue *v, int *n) { return cmd_setAutoConfig(v[0].i, n); }},
    {"exctAutoConfig",
     1,
     {I("SLOT")},
     [](const ArgValue *v, int *n) { return cmd_exctAutoConfig(v[0].i, n); }},
    {"startSeq", 1, {I("FLAG")}, [](const ArgValue *v, int *n) { return cmd_startSeq(v[0].i, n); }},
    {"tcpTrig", 1, {I("FLAG")}, [](const ArgValue *v, int *n) { return cmd_tcpTrig(v[0].i, n); }},
    {"forceMonCon", 0, {}, [](const ArgValue *, int *n) { return cmd_forceMonCon(n); }},
    // Frequency and sweep commands.
    {"setFreq",
     2,
     {I("PROFILE"), D("FREQUENCY")},
     [](const ArgValue *v, int *n) { return cmd_setFreq(v[0].i, v[1].d, n); }},
    {"beginDDSRamp",
     2,
     {D("WIDTH"), D("TIME")},
     [](const ArgValue *v, int *n) { return cmd_beginDDSRamp(v[0].d, v[1].d, n); }},
    {"ScanDDS",
     2,
     {D("WIDTH"), D("TIME")},
     [](const ArgValue *v, int *n) { return cmd_ScanDDS(v[0].d, v[1].d, n); }},
    {"StopDDSRamp", 0, {}, [](const ArgValue *, int *n) { return cmd_StopDDSRamp(n); }},
    {"StopDDSScan", 0, {}, [](const ArgValue *, int *n) { return cmd_StopDDSScan(n); }},
    // Phase-detector and charge-pump commands.
    {"setPFD_Div",
     1,
     {I("DIVIDER")},
     [](const ArgValue *v, int *n) { return cmd_setPFD_Div(v[0].i, n); }},
    {"powerPFD",
     3,
     {I("FIRST"), I("SECOND"), I("THIRD")},
     [](const ArgValue *v, int *n) { return cmd_powerPFD(v[0].i, v[1].i, v[2].i, n); }},
    {"setCPRef",
     1,
     {I("REFERENCE")},
     [](const ArgValue *v, int *n) { return cmd_setCPRef(v[0].i, n); }},
    {"setCPCurent",
     3,
     {I("SETTING1"), I("SETTING2"), I("SETTING3")},
     [](const ArgValue *v, int *n) { return cmd_setCPCurent(v[0].i, v[1].i, v[2].i, n); }},
    // DAC commands.
    {"setDac", 1, {D("VOLTAGE")}, [](const ArgValue *v, int *n) { return cmd_setDac(v[0].d, n); }},
    {"dacScan",
     3,
     {D("SPAN_DIVISOR"), D("LOW"), D("HIGH")},
     [](const ArgValue *v, int *n) { return cmd_dacScan(v[0].d, v[1].d, v[2].d, n); }},
};

QByteArray withoutFinalLineBreak(const char *message) {
    QByteArray text(message);
    // Drops one break at most, so "a\n\n" keeps its first one and an empty message stays empty.
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

} // namespace

std::span<const EncoderEntry> encoderTable() {
    return kEncoders;
}

// The result points into the static table, so it stays valid and must not be freed. The first
// match wins, so two names may not differ in case alone.
const EncoderEntry *findEncoder(const QString &name) {
    for (const EncoderEntry &entry : kEncoders) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

QString argumentNames(const EncoderEntry &entry) {
    QStringList names;
    // Stops at argCount because the unused slots of args hold a null name.
    for (int i = 0; i < entry.argCount; ++i)
        names << QLatin1String(entry.args[i].name);
    return names.join(QLatin1Char(' '));
}

// `values` must hold at least argCount entries, each set in the member its ArgSpec names; nothing
// is checked here.
EncodeResult runEncoder(const EncoderEntry &entry, const ArgValue *values, double clock) {
    // Without this reset, a message left by an earlier call would make an accepted command look
    // rejected.
    LibErrors.count = 0;
    ddsClock = clock;
    int length = 0;
    // `buffer` has to live until the QByteArray below has copied its bytes.
    const CmdBuffer buffer = entry.call(values, &length);
    // The error count decides, not the length, since an accepted command may have no bytes. Only
    // the first message is reported.
    if (LibErrors.count > 0)
        return {false, {}, withoutFinalLineBreak(LibErrors.messages[0])};
    // Accepted; a command without bytes (StopDDSScan) has no buffer.
    const QByteArray bytes = length > 0
                                 ? QByteArray(reinterpret_cast<const char *>(buffer.get()), length)
                                 : QByteArray();
    return {true, bytes, {}};
}

QByteArray hexBytes(const QByteArray &bytes) {
    return bytes.toHex(' ').toUpper();
}

bool parseIntArg(const QString &text, int *value) {
    // toInt alone would skip leading blanks; the pattern stops " 7", "1.5" and "0x10" before it.
    static const QRegularExpression literal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!literal.match(text).hasMatch())
        return false;
    bool ok = false;
    // "2147483648" passes the pattern but exceeds a 32-bit int, so ok is false and *value keeps
    // its old content.
    const int parsed = text.toInt(&ok, 10); // false on overflow
    if (ok)
        *value = parsed;
    return ok;
}

bool parseDoubleArg(const QString &text, double *value) {
    static const QRegularExpression special(QStringLiteral("^([+-]?)(nan|inf|infinity)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The special words are handled here in any case, with the sign captured apart: "-INF" gives
    // negative infinity.
    if (const QRegularExpressionMatch m = special.match(text); m.hasMatch()) {
        const bool negative = m.captured(1) == QLatin1String("-");
        const double magnitude =
            m.captured(2).compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0
                ? std::numeric_limits<double>::quiet_NaN()
                : std::numeric_limits<double>::infinity();
        *value = negative ? -magnitude : magnitude;
        return true;
    }
    if (text != text.trimmed())
        return false; // the C locale reader would skip the blanks silently
    QLocale c = QLocale::c();
    // With this option "1,000" is refused instead of being read as 1000.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double parsed = c.toDouble(text, &ok);
    if (ok)
        *value = parsed;
    return ok;
}
