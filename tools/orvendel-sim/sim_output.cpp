/*
 * Writes what the simulator does as lines, human-readable or one JSON object each, to standard
 * output, to a given writer or into a gathering buffer. Rarer lines are built in line_ and
 * finished by endLine; command, model and state lines go into buffer_ and finish with lineWritten.
 * Those frequent lines reuse texts kept from earlier ones or, in JSON, shapes: a line's fixed text
 * with holes for its values. Where no shape fits, the line is made member by member from members_.
 * Both line_ and members_ are shared scratch space, so a method has to leave line_ empty and start
 * members_ afresh.
 */
#include "tools/orvendel-sim/sim_output.h"

#include "app/core/decode/command_fields.h"
#include "tools/orvendel-sim/line_writer.h"
#include "tools/orvendel-sim/messages.h"
#include "tools/orvendel-sim/printable.h"
#include "tools/orvendel-sim/shortest_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <type_traits>
#include <unistd.h>

namespace sim {

namespace {

// A text comes back as a view into `value`, so the fields have to outlive the members made from
// them. The last std::get counts on the string being the alternative left over and throws for
// another one.
JsonMember::Value memberValue(const FieldValue &value) {
    if (const bool *b = std::get_if<bool>(&value))
        return *b;
    if (const std::int64_t *i = std::get_if<std::int64_t>(&value))
        return *i;
    if (const double *d = std::get_if<double>(&value))
        return *d;
    return std::string_view(std::get<std::string>(value));
}

void appendNumber(std::string &out, double value) {
    char buffer[SHORTEST_ROOM];
    out.append(buffer, writeShortest(buffer, value));
}

// A string literal handed to these overloads would pick this one, since a pointer converts to bool
// ahead of std::string_view, and print "true". Texts therefore have to arrive as a
// std::string_view.
void appendText(std::string &out, bool value) {
    out += value ? std::string_view("true") : std::string_view("false");
}
void appendText(std::string &out, std::int64_t value) {
    appendInteger(out, value);
}
void appendText(std::string &out, double value) {
    appendNumber(out, value);
}
void appendText(std::string &out, std::string_view value) {
    out += value;
}
// Texts go out without quotes or escapes, unlike in the JSON form.
void appendFieldText(std::string &out, const FieldValue &value) {
    std::visit(
        [&out](const auto &v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                appendText(out, std::string_view(v));
            else
                appendText(out, v);
        },
        value);
}

// Two fields give, for example, "slot=2 events=3"; an empty list adds nothing.
void appendHumanFields(std::string &out, const Fields &fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += fields[i].key;
        out += '=';
        appendFieldText(out, fields[i].value);
    }
}

// The room of a line's prefix: two labels and two numbers.
constexpr std::size_t PREFIX_ROOM = 24 + 2 * LineWriter::NUMBER_ROOM;

// A conn of 0 marks a line that names no connection. Laser 2 with conn 7 gives "[laser 2] conn 7",
// and a listener without a laser gives "[listener 0]". The fixed texts take at most 10 + 1 + 6 =
// 17 characters, within the 24 that PREFIX_ROOM allows them.
template <class Writer> void writePrefix(Writer &w, const ListenerLabel &l, int conn) {
    w.text(l.laser ? std::string_view("[laser ") : std::string_view("[listener "));
    w.integer(l.laser ? *l.laser : l.index);
    w.ch(']');
    if (conn > 0) {
        w.text(" conn ");
        w.integer(conn);
    }
}

void appendPrefix(std::string &out, const ListenerLabel &l, int conn) {
    LineWriter w(out, PREFIX_ROOM);
    writePrefix(w, l, conn);
}

// The most a state value takes when written.
std::size_t valueRoom(std::string_view value) {
    return value.size();
}
// Bools and doubles land here as well as integers, so NUMBER_ROOM has to cover "false" and the
// longest number text.
template <class Number> std::size_t valueRoom(Number) {
    return LineWriter::NUMBER_ROOM;
}

// There is no overload for a double, because renderHumanState writes those through numberTexts_.
void writeValue(BufferWriter &w, bool value) {
    w.text(value ? "true" : "false");
}
void writeValue(BufferWriter &w, std::int64_t value) {
    w.integer(value);
}
void writeValue(BufferWriter &w, std::string_view value) {
    w.text(value);
}

// The state line's values left out of its kept text: they change from one
// state line to the next while the rest stays.
constexpr std::string_view EVENTS_KEY = "events";
// Both keys are compared as text with the keys the model gives, so a key renamed there has to be
// renamed here for its count to stay out of the kept text.
constexpr std::string_view UPDATES_KEY = "frequencyUpdates";
// These two index the holeAt pairs and also serve as hole ids in renderState, so they have to stay
// 0 and 1.
constexpr std::size_t EVENTS_HOLE = 0;
constexpr std::size_t UPDATES_HOLE = 1;

std::int64_t count(std::uint64_t n) {
    return static_cast<std::int64_t>(n);
}

// Replaces what `out` held, which lets problems_ be used again for each command. Problems "a" and
// "b" become "a; b"; an empty list leaves an empty text.
void joinProblems(std::string &out, const std::vector<std::string> &problems) {
    out.clear();
    for (const std::string &p : problems) {
        if (!out.empty())
            out += "; ";
        out += p;
    }
}

// Writes all of `bytes` to standard output; false when it cannot take them.
bool writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take a part of the bytes. If 60 of 100 are taken, the loop offers the
        // remaining 40 next.
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        // A signal that interrupts the call before any byte was written is no failure, so the same
        // bytes are offered again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since repeating a call that takes nothing might not end.
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::string formatNumber(double value) {
    std::string text;
    appendNumber(text, value);
    return text;
}

std::string jsonLine(const Fields &fields) {
    std::vector<JsonMember> members;
    for (const Field &f : fields)
        members.push_back({f.key, memberValue(f.value)});
    std::string text;
    appendJsonObject(text, members);
    return text;
}

std::string humanFields(const Fields &fields) {
    std::string text;
    appendHumanFields(text, fields);
    return text;
}

// On a terminal each line is flushed as it ends; a pipe or file gets lines in larger writes. Twice
// the threshold leaves room for the line that crosses it.
SimOutput::SimOutput(OutputMode mode)
    : mode_(mode), lineByLine_(::isatty(STDOUT_FILENO) == 1), buffer_(FLUSH_THRESHOLD * 2) {}

// A writer is handed each line without a newline, which is why the methods below test writer_
// before they add one.
SimOutput::SimOutput(OutputMode mode, Writer writer) : mode_(mode), writer_(std::move(writer)) {}

// flush returns early in this mode, so the lines stay in buffer_ and none reach standard output
// from here.
SimOutput::SimOutput(OutputMode mode, Gathering)
    : mode_(mode), gathering_(true), buffer_(FLUSH_THRESHOLD * 2) {}

// Lines still waiting below the threshold are written here at the latest.
SimOutput::~SimOutput() {
    flush();
}

void SimOutput::flush() {
    if (buffer_.empty() || writer_ || gathering_)
        return;
    // Nothing better to do with lines standard output refuses than to drop them.
    writeAll(buffer_.view());
    buffer_.clear();
}

// Serves lines built in line_ and lines already in buffer_: an empty line_ means that the text is
// in the buffer.
void SimOutput::endLine(Urgency urgency) {
    if (!line_.empty()) {
        buffer_.append(line_);
        line_.clear();
    }
    if (writer_) {
        writer_(std::string(buffer_.view()));
        buffer_.clear();
        return;
    }
    buffer_.push('\n');
    // A Step line is written at once and takes the lines gathered before it along, so the order
    // holds. Other lines wait for a later flush unless the output is a terminal or the threshold
    // is reached.
    if (urgency == Urgency::Step || lineByLine_ || buffer_.size() >= FLUSH_THRESHOLD)
        flush();
}

void SimOutput::beginJson(std::string_view kind) {
    // Without this the members of the previous line would be repeated in the new one.
    members_.clear();
    add("kind", kind);
    // A command has an "event" member of its own, a bool for the marker. Adding the kind under
    // that key too would give the object the same key twice.
    if (kind != "command")
        add("event", kind);
}

// The optional is tested and not the number, so laser 0 is named like the others. The laser's name
// is added as a view, and the label has to live until the line is written.
void SimOutput::addLabel(const ListenerLabel &l, int conn) {
    add("listener", std::int64_t{l.index});
    if (l.laser) {
        add("laser", std::int64_t{*l.laser});
        add("laserName", std::string_view(l.laserName));
    }
    if (conn > 0)
        add("conn", std::int64_t{conn});
}

// The listener and laser values become fixed text of the shape, which is right because the label
// is part of the shape's key. The connection number is not, so it gets a hole; the key just tells
// whether there is one.
void SimOutput::addShapeLabel(const ListenerLabel &l, bool withConn, std::size_t connHole) {
    addLabel(l, 0);
    if (withConn)
        add("conn", JsonHole{connHole});
}

template <class Key>
bool SimOutput::writeShape(LineShape<Key> &shape, const Key &key, std::size_t holes,
                           std::size_t connHole) {
    // The place of each hole is stored under the hole's id, and NO_HOLE marks the ids that
    // appendJsonObject did not meet.
    std::array<std::size_t, MOST_SHAPE_HOLES> holeAt;
    holeAt.fill(NO_HOLE);
    // The slot may hold an older shape. It is unset before its key and text are replaced, so that
    // a line whose holes cannot be placed does not pass for a usable shape.
    shape.set = false;
    shape.key = key;
    shape.text.clear();
    appendJsonObject(shape.text, members_, holeAt.data(), &keyOrders_, JsonKeys::Lasting);
    // Without a connection its hole id has no place in the text, so the id is named here as the
    // one that may be missing.
    return shape.placeHoles(holeAt.data(), holes,
                            key.withConn ? std::nullopt : std::optional<std::size_t>(connHole));
}

namespace {

// The model's own note keys as texts that stay where they lie, so that a
// model line's key order is found again by place; null for any other key.
const char *lastingNoteKey(const std::string &key) {
    // The result is the table's own pointer, so equal keys give the same address each time. The
    // note shapes hash and compare these addresses, not the characters.
    static constexpr const char *KNOWN[] = {"events", "slot"};
    for (const char *known : KNOWN)
        if (key == known)
            return known;
    return nullptr;
}

} // namespace

// One unknown key makes the whole line's keys count as changing: its text belongs to the note, and
// its address may later hold another key. A note without fields counts as lasting.
bool SimOutput::addNoteFields(const Fields &fields) {
    bool lasting = true;
    for (const Field &f : fields) {
        const char *known = lastingNoteKey(f.key);
        lasting = lasting && known != nullptr;
        add(known ? std::string_view(known) : std::string_view(f.key), memberValue(f.value));
    }
    return lasting;
}

void SimOutput::writeJsonMembers(JsonKeys keys) {
    appendJsonObject(line_, members_, nullptr, &keyOrders_, keys);
}

void SimOutput::listening(const ListenerLabel &l, const std::string &host, std::uint16_t port,
                          std::optional<double> clockMHz, bool refusing) {
    if (mode_ == OutputMode::JsonLines) {
        beginJson("listening");
        add("host", std::string_view(host));
        add("port", std::int64_t{port});
        addLabel(l, 0);
        if (clockMHz)
            add("ddsClockMHz", *clockMHz);
        if (refusing)
            add("refusing", true);
        writeJsonMembers();
    } else {
        // The brackets keep the port apart from the colons of an IPv6 host: "::1" with port 5000
        // gives "listening [::1]:5000".
        const bool v6 = host.find(':') != std::string::npos;
        line_ += "listening ";
        line_ += v6 ? "[" + host + "]" : host;
        line_ += ':';
        appendInteger(line_, port);
        if (l.laser) {
            line_ += " laser ";
            appendInteger(line_, *l.laser);
            line_ += " \"";
            // A laser name may hold control characters, which would upset a terminal if they were
            // written raw.
            appendPrintable(line_, l.laserName);
            line_ += '"';
        }
        if (refusing)
            line_ += " (refusing connections)";
    }
    endLine(Urgency::Step);
}

void SimOutput::ready(std::size_t listeners) {
    if (mode_ == OutputMode::JsonLines) {
        beginJson("ready");
        add("listeners", static_cast<std::int64_t>(listeners));
        writeJsonMembers();
    } else {
        line_ += "ready: ";
        appendInteger(line_, static_cast<std::int64_t>(listeners));
        line_ += " listener(s)";
    }
    endLine(Urgency::Step);
}

void SimOutput::note(const std::string &text) {
    if (mode_ == OutputMode::JsonLines) {
        beginJson("note");
        add("text", std::string_view(text));
        writeJsonMembers();
    } else {
        line_ += "note: ";
        line_ += text;
    }
    endLine(Urgency::Step);
}

void SimOutput::opened(const ListenerLabel &l, int conn, const std::string &peer) {
    if (mode_ == OutputMode::JsonLines) {
        beginJson("open");
        addLabel(l, conn);
        add("peer", std::string_view(peer));
        writeJsonMembers();
    } else {
        appendPrefix(line_, l, conn);
        line_ += " open from ";
        line_ += peer;
    }
    endLine(Urgency::Step);
}

// Inlined into the command's path: most commands take it.
[[gnu::always_inline]] inline void SimOutput::writeKeptCommand(const CommandLine &line,
                                                               std::string_view digits) {
    // In whole blocks: a line's pieces are a few dozen bytes, shorter than
    // the call of a copy of any length takes to get going.
    constexpr std::size_t BLOCK = CommandLine::READ_BLOCK;
    // The digits may be copied as two whole blocks, so their source has to be readable that far,
    // and a block must not exceed the room counted for a number.
    static_assert(OffsetDigits::READ_ROOM <= 2 * BLOCK && BLOCK <= LineWriter::NUMBER_ROOM);
    // A block copy can write past a piece's end, and the next piece then overwrites the excess. If
    // a block were 16 bytes, a head of 20 would be copied as 32 with the digits starting at 20.
    // The three extra blocks pay for this, and the last byte is for the newline.
    BufferWriter w(buffer_,
                   line.head.size() + line.tail.size() + 3 * BLOCK + LineWriter::NUMBER_ROOM + 1);
    w.blocks<BLOCK>(line.head.data(), line.head.size());
    w.blocks<BLOCK>(digits.data(), digits.size());
    w.blocks<BLOCK>(line.tail.data(), line.tail.size());
    if (!writer_)
        w.ch('\n');
}

// Lines are looked up by connection and command bytes, since the label stays the same for a
// connection. The offset moves on with each command, so its digits are kept out of the stored text
// and put between head and tail.
void SimOutput::command(const ListenerLabel &l, int conn, const DecodedCommand &cmd) {
    const std::string_view digits = offsetDigits_.text(cmd.offset);
    if (const std::optional<CommandLine> line = commandLines_.find(conn, cmd.bytes))
        writeKeptCommand(*line, digits);
    else
        writeNewCommand(l, conn, cmd, digits);
    lineWritten();
}

// Made afresh once, straight into the buffer, then kept from there for next
// time: most lines of varied RAM loads are new.
[[gnu::noinline]] void SimOutput::writeNewCommand(const ListenerLabel &l, int conn,
                                                  const DecodedCommand &cmd,
                                                  std::string_view digits) {
    // An index and not a pointer, because the buffer may move when it grows during the writing.
    const std::size_t start = buffer_.size();
    if (const std::optional<std::size_t> offsetAt = renderCommand(l, conn, cmd, digits)) {
        const std::string_view made = buffer_.view().substr(start);
        // offsetAt counts from the start of the buffer, the cut from the start of the line. For a
        // line that begins at 1000 with its digits at 1030, the head is the first 30 bytes and the
        // tail begins right after the digits.
        const std::size_t at = *offsetAt - start;
        commandLines_.keep(conn, cmd.bytes, made.substr(0, at), made.substr(at + digits.size()));
        // Pushed after the line was kept: the newline is not part of the kept tail, and a push may
        // move the bytes that `made` looks at.
        if (!writer_)
            buffer_.push('\n');
        return;
    }
    // In line_ the offset is missing, so cutting there gives head and tail directly, and the
    // digits go between them on the way into the buffer.
    const std::size_t offsetAt = renderJsonMembers(l, conn, cmd);
    const std::string_view made(line_);
    commandLines_.keep(conn, cmd.bytes, made.substr(0, offsetAt), made.substr(offsetAt));
    buffer_.append(made.substr(0, offsetAt));
    buffer_.append(digits);
    buffer_.append(made.substr(offsetAt));
    if (!writer_)
        buffer_.push('\n');
    // Cleared last, as `made` is a view of it. Text left behind would be added to the next line
    // that endLine finishes.
    line_.clear();
}

// Writes the command's line with its offset `digits` into the buffer; returns
// where the digits went, or nothing when the line is to be made member by
// member. Inlined whole, as the human state line: the pieces are a few bytes
// each.
[[gnu::flatten]] std::optional<std::size_t> SimOutput::renderCommand(const ListenerLabel &l,
                                                                     int conn,
                                                                     const DecodedCommand &cmd,
                                                                     std::string_view digits) {
    if (mode_ == OutputMode::JsonLines) {
        // Problems add a member for which the shapes have no hole, so these lines are made member
        // by member.
        if (!cmd.problems.empty())
            return std::nullopt;
        return renderJsonCommand(l, conn, cmd, digits);
    }
    joinProblems(problems_, cmd.problems);
    // One room for the whole line, measured first: a line's pieces are a few
    // bytes each, and a check of the string's room for each cost more.
    std::size_t room =
        PREFIX_ROOM + 2 + OffsetDigits::READ_ROOM + 7 + cmd.name.size() + 3 + 3 * cmd.bytes.size();
    // This visit and the writing one below have to meet the same fields, or the room comes out too
    // small. The 2 is for the space and the equals sign.
    forEachCommandField(cmd, [&room](std::string_view key, auto) {
        room += key.size() + 2 + LineWriter::NUMBER_ROOM;
    });
    if (!cmd.problems.empty())
        room += 10 + problems_.size();
    // In the room, 2 stands for " @", 7 for " event ", 3 for " | " and 10 for " PROBLEM: ". Each
    // command byte counts 3, for two hex digits and a space.
    BufferWriter w(buffer_, room);
    writePrefix(w, l, conn);
    w.text(" @");
    // Taken before the digits are written, since writeNewCommand cuts the line at this place.
    const std::size_t offsetAt = w.written();
    w.blocks<CommandLine::READ_BLOCK>(digits.data(), digits.size());
    w.text(cmd.event ? std::string_view(" event ") : std::string_view(" "));
    w.text(cmd.name);
    forEachCommandField(cmd, [this, &w](std::string_view key, auto value) {
        w.ch(' ');
        w.text(key);
        w.ch('=');
        if constexpr (std::is_same_v<decltype(value), double>)
            w.text(numberTexts_.text(value, NumberTexts::Form::Plain)); // as in the JSON line
        else
            w.integer(value);
    });
    if (!cmd.problems.empty()) {
        w.text(" PROBLEM: ");
        w.text(problems_);
    }
    w.text(" | ");
    writeHexText(w, cmd.bytes);
    return offsetAt;
}

// The JSON line into line_ member by member, its offset left out; returns
// where the offset goes.
std::size_t SimOutput::renderJsonMembers(const ListenerLabel &l, int conn,
                                         const DecodedCommand &cmd) {
    joinProblems(problems_, cmd.problems);
    // The members are added in the same order as in makeShape, so a command with problems differs
    // by its last member alone.
    beginJson("command");
    addLabel(l, conn);
    add("event", cmd.event);
    add("offset", JsonHole{});
    add("opcode", std::int64_t{cmd.opcode});
    add("name", cmd.name);
    add("hex", HexText{cmd.bytes});
    forEachCommandField(cmd, [this](std::string_view key, auto value) { add(key, value); });
    if (!cmd.problems.empty())
        add("problem", std::string_view(problems_));
    // The offset is the one hole of this line, so a single number can stand in for the array of
    // places.
    std::size_t offsetAt = 0;
    appendJsonObject(line_, members_, &offsetAt, &keyOrders_, JsonKeys::Lasting);
    return offsetAt;
}

namespace {

// A field's value as the command gave it: an integer or a double. Left
// unset until filled: a line's table of them is made for every new line.
struct FieldNumber {
    // Tells which of the two numbers below was filled. The other one is indeterminate and must not
    // be read.
    bool isDouble;
    std::int64_t integer;
    double number;
};

} // namespace

// Inlined whole: left to itself the compiler calls out for each field.
[[gnu::flatten]] std::optional<std::size_t> SimOutput::renderJsonCommand(const ListenerLabel &l,
                                                                         int conn,
                                                                         const DecodedCommand &cmd,
                                                                         std::string_view digits) {
    // The key takes the addresses of the name and of the field keys instead of copying their
    // characters.
    CommandShapeKey key;
    key.opcode = cmd.opcode;
    key.event = cmd.event;
    key.withConn = conn > 0;
    key.name = cmd.name.data();
    std::array<FieldNumber, COMMAND_SHAPE_FIELDS> values;
    bool fits = true;
    forEachCommandField(cmd, [&key, &values, &fits](std::string_view k, auto value) {
        // Returning ends the turn of this field alone and the visit goes on, so a flag carries the
        // failure out to the caller.
        if (key.fieldCount == COMMAND_SHAPE_FIELDS) {
            fits = false;
            return;
        }
        key.fieldKeys[key.fieldCount] = k.data();
        FieldNumber &v = values[key.fieldCount++];
        if constexpr (std::is_same_v<decltype(value), double>) {
            v.isDouble = true;
            v.number = value;
        } else {
            v.isDouble = false;
            v.integer = value;
        }
    });
    if (!fits)
        return std::nullopt;
    key.label = l;
    // find returns a slot in either case. `kept` tells that it already holds this key's shape;
    // otherwise makeShape has to fill it before use.
    const auto [shape, kept] = commandShapes_.find(key);
    if (!kept && !makeShape(shape, key, l, cmd))
        return std::nullopt;
    // Each hole gets the room of two numbers. That covers offset digits copied as two whole blocks
    // as well as the quotes around the hex text, whose bytes are counted separately.
    BufferWriter w(buffer_, shape.length + RUN_BLOCK + 3 * cmd.bytes.size() +
                                shape.holeAt.size() * LineWriter::NUMBER_ROOM * 2);
    std::size_t offsetAt = 0;
    // The ids with a meaning of their own are tested first, because the rest are taken as field
    // positions: FIELD_HOLE + 1 is the second field and reads values[1].
    shape.write(w, [&](std::uint8_t id) {
        if (id == OFFSET_HOLE) {
            offsetAt = w.written();
            w.blocks<CommandLine::READ_BLOCK>(digits.data(), digits.size());
        } else if (id == HEX_HOLE) {
            w.ch('"');
            writeHexText(w, cmd.bytes);
            w.ch('"');
        } else if (id == CONN_HOLE) {
            w.integer(conn);
        } else if (const FieldNumber &v = values[id - FIELD_HOLE]; v.isDouble) {
            // Through the kept texts: the state line that follows a frequency
            // command mostly shows the same frequency.
            w.text(numberTexts_.text(v.number, NumberTexts::Form::Json));
        } else {
            w.integer(v.integer);
        }
    });
    return offsetAt;
}

// The line with every value left out; false when a value's place cannot be
// told.
bool SimOutput::makeShape(CommandShape &shape, const CommandShapeKey &key, const ListenerLabel &l,
                          const DecodedCommand &cmd) {
    // Event, opcode and name can be fixed text because the key tells them apart. Offset, hex and
    // field values differ between commands of one shape and become holes.
    beginJson("command");
    addShapeLabel(l, key.withConn, CONN_HOLE);
    add("event", cmd.event);
    add("offset", JsonHole{OFFSET_HOLE});
    add("opcode", std::int64_t{cmd.opcode});
    add("name", cmd.name);
    add("hex", JsonHole{HEX_HOLE});
    std::size_t field = FIELD_HOLE;
    forEachCommandField(cmd,
                        [this, &field](std::string_view k, auto) { add(k, JsonHole{field++}); });
    // After the visit `field` is one past the last id given out, which is the number of ids to
    // look at.
    return writeShape(shape, key, field, CONN_HOLE);
}

void SimOutput::streamError(const ListenerLabel &l, int conn, const StreamError &error) {
    // Indexed by the error's kind, so the order has to follow that of the enum.
    static const char *const KINDS[] = {"unknownOpcode", "markerAfterMarker", "cutOff"};
    if (mode_ == OutputMode::JsonLines) {
        beginJson("error");
        addLabel(l, conn);
        add("offset", count(error.offset));
        add("what", std::string_view(KINDS[static_cast<int>(error.kind)]));
        add("message", std::string_view(error.message));
        add("hex", HexText{error.bytes});
        writeJsonMembers();
    } else {
        appendPrefix(line_, l, conn);
        line_ += " error: ";
        line_ += error.message;
        line_ += "; ";
        line_ += msg::sim::kDroppingRest;
        line_ += " | ";
        appendHex(line_, error.bytes);
    }
    endLine(Urgency::Chunk);
}

void SimOutput::closed(const ListenerLabel &l, int conn, const CloseInfo &info) {
    // Kept command lines are found by connection number, and those of a closed connection will not
    // be asked for again.
    commandLines_.forget(conn);
    if (mode_ == OutputMode::JsonLines) {
        beginJson("close");
        addLabel(l, conn);
        add("bytes", count(info.bytes));
        add("commands", count(info.commands));
        add("reason", std::string_view(info.reason));
        writeJsonMembers();
    } else {
        appendPrefix(line_, l, conn);
        line_ += " closed (";
        line_ += info.reason;
        line_ += "): ";
        appendInteger(line_, count(info.bytes));
        line_ += " bytes, ";
        appendInteger(line_, count(info.commands));
        line_ += " commands";
    }
    endLine(Urgency::Step);
}

void SimOutput::modelNote(const ListenerLabel &l, int conn, const ModelNote &note) {
    if (mode_ == OutputMode::JsonLines) {
        // A varying note is neither looked up nor kept, so it does not take the slot of a line
        // that is likely to return.
        if (note.varying) {
            writeNewJsonNote(l, conn, note);
        } else if (const NoteLineCache::Found kept = noteLines_.find(l, conn, note); kept.line) {
            buffer_.append(*kept.line);
        } else {
            const std::size_t start = buffer_.size();
            writeNewJsonNote(l, conn, note);
            // Kept before the newline is pushed, so the same text serves with and without a
            // writer.
            noteLines_.keep(kept.slot, l, conn, note, buffer_.view().substr(start));
        }
        if (!writer_)
            buffer_.push('\n');
    } else {
        BufferWriter w(buffer_, PREFIX_ROOM + 8 + note.text.size() + 1);
        // The human line passes 0 and so names the controller alone, whose model the listener's
        // connections share. The JSON line does carry the connection.
        writePrefix(w, l, 0);
        w.text(" model: ");
        w.text(note.text);
        if (!writer_)
            w.ch('\n');
    }
    lineWritten();
}

// The model line written anew into the buffer: by its shape, or member by
// member for a note whose keys or values the shapes do not take.
void SimOutput::writeNewJsonNote(const ListenerLabel &l, int conn, const ModelNote &note) {
    // renderJsonNote gives up before it writes anything, so the member-by-member way can start in
    // an unchanged buffer.
    if (renderJsonNote(l, conn, note))
        return;
    beginJson("model");
    addLabel(l, conn);
    add("change", std::string_view(note.change));
    add("text", std::string_view(note.text));
    const bool lasting = addNoteFields(note.fields);
    writeJsonMembers(lasting ? JsonKeys::Lasting : JsonKeys::Changing);
    buffer_.append(line_);
    line_.clear();
}

namespace {

// A kept model line shape's key tested against the line to write, without
// making a key of the line: its change is a string of the note's own.
bool sameNoteShape(const NoteShapeKey &kept, const ListenerLabel &l, bool withConn,
                   const ModelNote &note,
                   const std::array<const char *, NOTE_SHAPE_FIELDS> &fieldKeys) {
    // Numbers and addresses are compared first and texts after them, so most mismatches are found
    // cheaply.
    return kept.withConn == withConn && kept.fieldCount == note.fields.size() &&
           kept.fieldKeys == fieldKeys && kept.change == note.change && kept.label == l;
}

std::uint64_t noteShapeHash(const ModelNote &note,
                            const std::array<const char *, NOTE_SHAPE_FIELDS> &fieldKeys) {
    std::uint64_t first = 0; // the change's first bytes tell the changes apart
    // At most 8 bytes are copied; a shorter change leaves the rest of `first` at 0. Changes with
    // equal length and beginning share a hash, and sameNoteShape then tells them apart.
    std::memcpy(&first, note.change.data(), std::min(note.change.size(), sizeof first));
    std::uint64_t h = mixed(note.change.size(), first);
    for (const char *key : fieldKeys)
        h = mixed(h, reinterpret_cast<std::uintptr_t>(key));
    return h;
}

} // namespace

// The model line from its shape, straight into the buffer; false when the
// note has a field of a key the shapes do not know, or a double.
[[gnu::flatten]] bool SimOutput::renderJsonNote(const ListenerLabel &l, int conn,
                                                const ModelNote &note) {
    if (note.fields.size() > NOTE_SHAPE_FIELDS)
        return false;
    // All places start as null, so the unused ones are equal between notes with the same number of
    // fields.
    std::array<const char *, NOTE_SHAPE_FIELDS> fieldKeys{};
    std::size_t room = 6 * note.text.size() + 2 + LineWriter::NUMBER_ROOM;
    for (std::size_t i = 0; i < note.fields.size(); ++i) {
        const Field &f = note.fields[i];
        fieldKeys[i] = lastingNoteKey(f.key);
        // The writing below handles integers, bools and texts, so a double has to be turned away
        // here.
        if (!fieldKeys[i] || std::holds_alternative<double>(f.value))
            return false;
        if (const std::string *text = std::get_if<std::string>(&f.value))
            room += 6 * text->size() + 2;
        room += LineWriter::NUMBER_ROOM;
    }
    const bool withConn = conn > 0;
    const auto [shape, kept] =
        noteShapes_.findBy(noteShapeHash(note, fieldKeys), [&](const NoteShapeKey &key) {
            return sameNoteShape(key, l, withConn, note, fieldKeys);
        });
    if (!kept && !makeShape(shape, l, conn, note, fieldKeys))
        return false;
    BufferWriter w(buffer_, shape.length + RUN_BLOCK + room);
    shape.write(w, [&](std::uint8_t id) {
        if (id == NOTE_CONN_HOLE) {
            w.integer(conn);
        } else if (id == NOTE_TEXT_HOLE) {
            writeJsonStringText(w, note.text);
        } else {
            const FieldValue &value = note.fields[id - NOTE_FIELD_HOLE].value;
            if (const std::int64_t *n = std::get_if<std::int64_t>(&value))
                w.integer(*n);
            else if (const bool *b = std::get_if<bool>(&value))
                w.text(*b ? "true" : "false");
            else
                writeJsonStringText(w, std::get<std::string>(value));
        }
    });
    return true;
}

// The model line with every value left out; false when a value's place
// cannot be told.
bool SimOutput::makeShape(NoteShape &shape, const ListenerLabel &l, int conn, const ModelNote &note,
                          const std::array<const char *, NOTE_SHAPE_FIELDS> &fieldKeys) {
    // Made just when a shape is missing, so a note whose shape is known costs no copy of its
    // change or label.
    NoteShapeKey key;
    key.change = note.change;
    key.withConn = conn > 0;
    key.fieldCount = static_cast<std::uint8_t>(note.fields.size());
    key.fieldKeys = fieldKeys;
    key.label = l;
    beginJson("model");
    addShapeLabel(l, key.withConn, NOTE_CONN_HOLE);
    add("change", std::string_view(note.change));
    add("text", JsonHole{NOTE_TEXT_HOLE});
    for (std::size_t i = 0; i < key.fieldCount; ++i)
        add(std::string_view(fieldKeys[i]), JsonHole{NOTE_FIELD_HOLE + i});
    return writeShape(shape, key, NOTE_FIELD_HOLE + key.fieldCount, NOTE_CONN_HOLE);
}

void SimOutput::state(const ListenerLabel &l, int conn, const ControllerModel &model) {
    const auto events = static_cast<std::int64_t>(model.ramEvents().size());
    const std::int64_t updates = model.device().frequencyUpdates;
    const bool rests = stateLines_.rests();
    // While the kept lines rest, the line is written with its counts in place and nothing is
    // stored. It goes on below just for a JSON line without a usable shape, which is then made in
    // unkeptState_.
    if (rests && renderStateWithCounts(l, conn, model, {events, updates})) {
        if (!writer_)
            buffer_.push('\n');
        return lineWritten();
    }
    const StateLine *line = rests ? nullptr : stateLines_.find(l, conn, model);
    if (!line) {
        StateLine &made = rests ? unkeptState_ : stateLines_.take(l, conn, model);
        made.text.clear();
        std::size_t holeAt[2] = {0, 0};
        renderState(l, conn, model, holeAt, made.text); // written where it is kept
        // The counts may come in either order, so cut notes which is first. The head then ends
        // behind the first key's "=", the middle behind the second's. With 3 events and 7 updates,
        // the pieces are joined as "events=3" and "frequencyUpdates=7" wherever the two stand.
        made.cut(holeAt[EVENTS_HOLE], holeAt[UPDATES_HOLE]);
        line = &made;
    }
    {
        // Just the two counts are formatted anew; the other values come from the kept text.
        BufferWriter w(buffer_, line->text.size() + 2 * LineWriter::NUMBER_ROOM);
        w.text(line->head());
        w.integer(line->eventsFirst ? events : updates);
        w.text(line->middle());
        w.integer(line->eventsFirst ? updates : events);
        w.text(line->tail());
        if (!writer_)
            w.ch('\n');
    }
    lineWritten();
}

namespace {

// A state value as the model gave it, or one of the two counts left out.
// Left unset until filled, as a command's field numbers.
struct StateValue {
    enum class Kind : std::uint8_t { Integer, Bool, Number, Text, EventsHole, UpdatesHole };
    Kind kind;
    std::int64_t integer; // of an integer or a bool
    // Points into a text owned elsewhere, by the model or by numberTexts_, and is valid as long as
    // that text stays where it is.
    const char *text;     // of a text, or a number's JSON text
    std::size_t size;
    std::string_view view() const { return {text, size}; }
};

} // namespace

// Inlined whole, as the command's: the pieces are a few bytes each.
[[gnu::flatten]] bool SimOutput::renderJsonState(const ListenerLabel &l, int conn,
                                                 const ControllerModel &model,
                                                 std::size_t (&holeAt)[2], OutputBuffer &out,
                                                 const StateCounts *counts) {
    // `counts` decides between two uses: given, both numbers are written into the line and holeAt
    // is left alone; null, their places stay empty and are reported in holeAt.
    StateShapeKey key;
    key.withConn = conn > 0;
    std::array<StateValue, STATE_SHAPE_VALUES> values;
    bool fits = true;
    std::size_t textRoom = 0;
    model.forEachStateValue(
        [this, &key, &values, &fits, &textRoom](std::string_view k, auto value) {
            if (key.valueCount == STATE_SHAPE_VALUES) {
                fits = false;
                return;
            }
            key.valueKeys[key.valueCount] = k.data();
            StateValue &v = values[key.valueCount++];
            // The two keys are tested ahead of the value's type; otherwise the counts would be
            // written as ordinary integers and end up in the kept text.
            if (k == EVENTS_KEY) {
                v.kind = StateValue::Kind::EventsHole;
            } else if (k == UPDATES_KEY) {
                v.kind = StateValue::Kind::UpdatesHole;
            } else if constexpr (std::is_same_v<decltype(value), double>) {
                v.kind = StateValue::Kind::Number;
                // The view is read when the shape is written, after all values were visited, so
                // numberTexts_ has to hold every number text of one state line in place until
                // then.
                const std::string_view text = numberTexts_.text(value, NumberTexts::Form::Json);
                v.text = text.data();
                v.size = text.size();
                textRoom += text.size();
            } else if constexpr (std::is_same_v<decltype(value), bool>) {
                v.kind = StateValue::Kind::Bool;
                v.integer = value;
            } else if constexpr (std::is_same_v<decltype(value), std::string_view>) {
                v.kind = StateValue::Kind::Text;
                v.text = value.data();
                v.size = value.size();
                textRoom += 6 * value.size() + 2;
            } else {
                v.kind = StateValue::Kind::Integer;
                v.integer = value;
            }
        });
    if (!fits)
        return false;
    key.label = l;
    const auto [shape, kept] = stateShapes_.find(key);
    if (!kept && !makeShape(shape, key, l, model))
        return false;
    BufferWriter w(out, shape.length + RUN_BLOCK + textRoom +
                            shape.holeAt.size() * LineWriter::NUMBER_ROOM);
    // The value's position is its id less STATE_VALUE_HOLE, which holds because makeShape numbers
    // its holes in the order of the same visit.
    shape.write(w, [&](std::uint8_t id) {
        if (id == STATE_CONN_HOLE) {
            w.integer(conn);
            return;
        }
        const StateValue &v = values[id - STATE_VALUE_HOLE];
        switch (v.kind) {
        case StateValue::Kind::Integer:
            w.integer(v.integer);
            break;
        case StateValue::Kind::Bool:
            w.text(v.integer != 0 ? "true" : "false");
            break;
        case StateValue::Kind::Number:
            w.text(v.view());
            break;
        case StateValue::Kind::Text:
            writeJsonStringText(w, v.view());
            break;
        case StateValue::Kind::EventsHole:
            if (counts)
                w.integer(counts->events);
            else
                holeAt[EVENTS_HOLE] = w.written();
            break;
        case StateValue::Kind::UpdatesHole:
            if (counts)
                w.integer(counts->updates);
            else
                holeAt[UPDATES_HOLE] = w.written();
            break;
        }
    });
    return true;
}

// The state line with every value left out; false when a value's place
// cannot be told.
bool SimOutput::makeShape(StateShape &shape, const StateShapeKey &key, const ListenerLabel &l,
                          const ControllerModel &model) {
    beginJson("state");
    addShapeLabel(l, key.withConn, STATE_CONN_HOLE);
    std::size_t id = STATE_VALUE_HOLE;
    // The two counts get plain holes like the other values. Whether they are filled or left open
    // is decided when the line is written, so one shape serves both uses.
    model.forEachStateValue([this, &id](std::string_view k, auto) { add(k, JsonHole{id++}); });
    return writeShape(shape, key, id, STATE_CONN_HOLE);
}

// The state line straight into the buffer, counts and all, for a line that
// is not kept; false when the JSON line has no usable shape.
bool SimOutput::renderStateWithCounts(const ListenerLabel &l, int conn,
                                      const ControllerModel &model, const StateCounts &counts) {
    // Needed for the call alone: with counts given, neither renderer reports a place.
    std::size_t unused[2] = {0, 0};
    if (mode_ == OutputMode::JsonLines)
        return renderJsonState(l, conn, model, unused, buffer_, &counts);
    renderHumanState(l, model, unused, buffer_, &counts);
    return true;
}

// The state line into `out`, which is empty, with holes for its two counts.
void SimOutput::renderState(const ListenerLabel &l, int conn, const ControllerModel &model,
                            std::size_t (&holeAt)[2], OutputBuffer &out) {
    if (mode_ == OutputMode::Human)
        return renderHumanState(l, model, holeAt, out);
    // On failure nothing was written to `out`, so the places found below still count from its
    // beginning.
    if (renderJsonState(l, conn, model, holeAt, out))
        return;
    {
        beginJson("state");
        addLabel(l, conn);
        // The hole ids are the indexes of holeAt, so appendJsonObject reports each place where the
        // caller looks for it.
        model.forEachStateValue([this](std::string_view key, auto value) {
            if (key == EVENTS_KEY)
                add(key, JsonHole{EVENTS_HOLE});
            else if (key == UPDATES_KEY)
                add(key, JsonHole{UPDATES_HOLE});
            else if constexpr (std::is_same_v<decltype(value), double>)
                add(key, JsonNumberText{numberTexts_.text(value, NumberTexts::Form::Json)});
            else
                add(key, value);
        });
        appendJsonObject(line_, members_, holeAt, &keyOrders_, JsonKeys::Lasting);
    }
    out.append(line_); // `out` starts empty: the holes' places hold in it
    line_.clear();
}

// Kept apart from the JSON line's making, with its value writers inlined:
// left to itself the compiler calls out for each value of each state line.
[[gnu::flatten]] void SimOutput::renderHumanState(const ListenerLabel &l,
                                                  const ControllerModel &model,
                                                  std::size_t (&holeAt)[2], OutputBuffer &out,
                                                  const StateCounts *counts) {
    {
        // The 7 is for " state:", and the 2 for each value covers its space and equals sign. Both
        // visits have to meet the same values for the room to suffice.
        std::size_t room = PREFIX_ROOM + 7;
        model.forEachStateValue([&room](std::string_view key, auto value) {
            room += key.size() + 2 + valueRoom(value);
        });
        BufferWriter w(out, room);
        writePrefix(w, l, 0);
        w.text(" state:");
        model.forEachStateValue([this, &w, &holeAt, counts](std::string_view key, auto value) {
            w.ch(' ');
            w.text(key);
            w.ch('=');
            // Given counts are written like other integers. Without them nothing follows the
            // equals sign, and the place behind it is noted for the cut.
            if (key == EVENTS_KEY && counts)
                w.integer(counts->events);
            else if (key == UPDATES_KEY && counts)
                w.integer(counts->updates);
            else if (key == EVENTS_KEY)
                holeAt[EVENTS_HOLE] = w.written();
            else if (key == UPDATES_KEY)
                holeAt[UPDATES_HOLE] = w.written();
            else if constexpr (std::is_same_v<decltype(value), double>)
                w.text(numberTexts_.text(value, NumberTexts::Form::Plain));
            else
                writeValue(w, value);
        });
    }
}

void SimOutput::stopped(const std::string &reason) {
    if (mode_ == OutputMode::JsonLines) {
        beginJson("stopped");
        add("reason", std::string_view(reason));
        writeJsonMembers();
    } else {
        line_ += "stopped: ";
        line_ += reason;
    }
    // A Step line, so it is written out together with the lines still waiting before it.
    endLine(Urgency::Step);
}

} // namespace sim
