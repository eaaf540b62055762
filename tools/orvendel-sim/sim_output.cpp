#include "tools/orvendel-sim/sim_output.h"

#include "app/core/decode/command_fields.h"
#include "tools/orvendel-sim/messages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

QJsonValue toJson(const FieldValue &value) {
    if (const bool *b = std::get_if<bool>(&value))
        return *b;
    if (const std::int64_t *i = std::get_if<std::int64_t>(&value))
        return static_cast<qint64>(*i);
    if (const double *d = std::get_if<double>(&value))
        return std::isfinite(*d) ? QJsonValue(*d) : QJsonValue(QJsonValue::Null);
    return QString::fromStdString(std::get<std::string>(value));
}

std::string toText(const FieldValue &value) {
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    if (const std::int64_t *i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const double *d = std::get_if<double>(&value))
        return formatNumber(*d);
    return std::get<std::string>(value);
}

Fields labelFields(const ListenerLabel &l, int conn) {
    Fields f{{"listener", std::int64_t{l.index}}};
    if (l.laser) {
        f.push_back({"laser", std::int64_t{*l.laser}});
        f.push_back({"laserName", l.laserName});
    }
    if (conn > 0)
        f.push_back({"conn", std::int64_t{conn}});
    return f;
}

std::string prefix(const ListenerLabel &l, int conn) {
    std::string text = l.laser ? "[laser " + std::to_string(*l.laser) + "]"
                               : "[listener " + std::to_string(l.index) + "]";
    if (conn > 0)
        text += " conn " + std::to_string(conn);
    return text;
}

void append(Fields &to, const Fields &from) {
    to.insert(to.end(), from.begin(), from.end());
}

std::string joinedProblems(const std::vector<std::string> &problems) {
    std::string text;
    for (const std::string &p : problems)
        text += (text.empty() ? "" : "; ") + p;
    return text;
}

} // namespace

std::string formatNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string jsonLine(const Fields &fields) {
    QJsonObject object;
    for (const Field &f : fields)
        object.insert(QString::fromStdString(f.key), toJson(f.value));
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string humanFields(const Fields &fields) {
    std::string text;
    for (const Field &f : fields)
        text += (text.empty() ? "" : " ") + f.key + "=" + toText(f.value);
    return text;
}

SimOutput::SimOutput(OutputMode mode, Writer writer) : mode_(mode), writer_(std::move(writer)) {}

SimOutput::Writer SimOutput::stdoutWriter() {
    return [](const std::string &line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

void SimOutput::writeLine(const std::string &kind, const Fields &fields, const std::string &human) {
    if (mode_ == OutputMode::Human) {
        writer_(human);
        return;
    }
    Fields all{{"kind", kind}};
    if (kind != "command")
        all.push_back({"event", kind});
    append(all, fields);
    writer_(jsonLine(all));
}

void SimOutput::listening(const ListenerLabel &l, const std::string &host, std::uint16_t port,
                          std::optional<double> clockMHz, bool refusing) {
    Fields f{{"host", host}, {"port", std::int64_t{port}}};
    append(f, labelFields(l, 0));
    if (clockMHz)
        f.push_back({"ddsClockMHz", *clockMHz});
    if (refusing)
        f.push_back({"refusing", true});
    const bool v6 = host.find(':') != std::string::npos;
    std::string human = "listening " + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
    if (l.laser)
        human += " laser " + std::to_string(*l.laser) + " \"" + l.laserName + "\"";
    if (refusing)
        human += " (refusing connections)";
    writeLine("listening", f, human);
}

void SimOutput::ready(std::size_t listeners) {
    writeLine("ready", {{"listeners", static_cast<std::int64_t>(listeners)}},
              "ready: " + std::to_string(listeners) + " listener(s)");
}

void SimOutput::note(const std::string &text) {
    writeLine("note", {{"text", text}}, "note: " + text);
}

void SimOutput::opened(const ListenerLabel &l, int conn, const std::string &peer) {
    Fields f = labelFields(l, conn);
    f.push_back({"peer", peer});
    writeLine("open", f, prefix(l, conn) + " open from " + peer);
}

void SimOutput::command(const ListenerLabel &l, int conn, const DecodedCommand &cmd) {
    const std::string hex = hexBytes(cmd.bytes);
    const Fields decoded = describeCommand(cmd);
    Fields f = labelFields(l, conn);
    append(f, {{"event", cmd.event},
               {"offset", static_cast<std::int64_t>(cmd.offset)},
               {"opcode", std::int64_t{cmd.opcode}},
               {"name", std::string(cmd.name)},
               {"hex", hex}});
    append(f, decoded);
    std::string human = prefix(l, conn) + " @" + std::to_string(cmd.offset) +
                        (cmd.event ? " event " : " ") + std::string(cmd.name);
    if (!decoded.empty()) {
        human += ' ';
        human += humanFields(decoded);
    }
    if (!cmd.problems.empty()) {
        f.push_back({"problem", joinedProblems(cmd.problems)});
        human += " PROBLEM: ";
        human += joinedProblems(cmd.problems);
    }
    writeLine("command", f, human + " | " + hex);
}

void SimOutput::streamError(const ListenerLabel &l, int conn, const StreamError &error) {
    static const char *const KINDS[] = {"unknownOpcode", "markerAfterMarker", "cutOff"};
    const std::string hex = hexBytes(error.bytes);
    Fields f = labelFields(l, conn);
    append(f, {{"offset", static_cast<std::int64_t>(error.offset)},
               {"what", std::string(KINDS[static_cast<int>(error.kind)])},
               {"message", error.message},
               {"hex", hex}});
    writeLine("error", f,
              prefix(l, conn) + " error: " + error.message + "; " + msg::DROPPING_REST + " | " +
                  hex);
}

void SimOutput::closed(const ListenerLabel &l, int conn, const CloseInfo &info) {
    Fields f = labelFields(l, conn);
    append(f, {{"bytes", static_cast<std::int64_t>(info.bytes)},
               {"commands", static_cast<std::int64_t>(info.commands)},
               {"reason", info.reason}});
    writeLine("close", f,
              prefix(l, conn) + " closed (" + info.reason + "): " + std::to_string(info.bytes) +
                  " bytes, " + std::to_string(info.commands) + " commands");
}

void SimOutput::modelNote(const ListenerLabel &l, int conn, const ModelNote &note) {
    Fields f = labelFields(l, conn);
    append(f, {{"change", note.change}, {"text", note.text}});
    append(f, note.fields);
    writeLine("model", f, prefix(l, 0) + " model: " + note.text);
}

void SimOutput::state(const ListenerLabel &l, int conn, const Fields &snapshot) {
    Fields f = labelFields(l, conn);
    append(f, snapshot);
    writeLine("state", f, prefix(l, 0) + " state: " + humanFields(snapshot));
}

void SimOutput::stopped(const std::string &reason) {
    writeLine("stopped", {{"reason", reason}}, "stopped: " + reason);
}

} // namespace sim
