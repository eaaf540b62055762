/*
 * Converts between Python and the core for four functions: a RAM-load setting becomes a plan dict
 * or a list of commands, a command name with arguments becomes bytes, and a byte stream becomes a
 * list of dicts. Python arguments are checked and converted first, so that the work in the core
 * handles plain C++ values alone. Results, refusals and stream errors come back as plain values
 * too, and Python objects are built or exceptions raised from them only after the core call has
 * ended.
 */
#include "python/src/commands_binding.h"

#include "app/core/decode/command_fields.h"
#include "app/core/decode/decoder.h"
#include "python/src/errors.h"
#include "python/src/in_core.h"
#include "python/src/laser_binding.h"
#include "python/src/python_messages.h"
#include "python/src/setting_args.h"

#include <pybind11/stl.h>

namespace py = pybind11;

namespace {

// The length is passed explicitly because a command may hold zero bytes, at which a plain C string
// would end. The Python object gets its own copy, so the vector may go away afterwards.
py::bytes bytesOf(const std::vector<unsigned char> &bytes) {
    return py::bytes(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

py::object planOf(const LaserRecord &laser, const py::object &mode, double freq, double endFreq,
                  double scanTime) {
    // settingFrom reads the Python object `mode`, so it has to run before inCore; the lambda then
    // uses only the finished setting.
    const PlanSetting setting = settingFrom(laser.index, mode, freq, endFreq, scanTime);
    const std::string text =
        inCore([&](const CoreSession &s) { return planJsonText(s, laser.record, setting); });
    // Python's own json module parses the text, so the dict holds ordinary Python values. This
    // needs the interpreter and therefore stands after the core call.
    return py::module_::import("json").attr("loads")(text);
}

py::list buildRamLoadList(const LaserRecord &laser, const py::object &mode, double freq,
                          double endFreq, double scanTime) {
    const PlanSetting setting = settingFrom(laser.index, mode, freq, endFreq, scanTime);
    // Carries the bytes and the refusal out of the session as plain copies. The built list itself
    // ends with the lambda.
    struct Result {
        CommandBytes commands;
        std::optional<Refusal> refusal;
    };
    const Result r = inCore([&](const CoreSession &s) {
        CheckedBuild built = buildRamLoad(s, laser.record, setting);
        return Result{listBytes(built.build.list), std::move(built.refusal)};
    });
    // A refused build may still have given bytes; they are dropped here, so a caller gets either a
    // complete list or the exception.
    if (r.refusal)
        raiseRefused(*r.refusal);
    return bytesList(r.commands);
}

// ---- encode ----

std::string argumentNames(const encoders::Entry &entry) {
    // Used for the wrong-count message: arguments a, b and c give "a b c", and a command without
    // arguments gives an empty text.
    std::string names;
    for (int i = 0; i < entry.argCount; ++i)
        names += (i > 0 ? " " : "") + std::string(entry.args[i].name);
    return names;
}

// Fills values[0] to values[argCount - 1] and leaves later elements as the caller set them. Relies
// on argCount being at most kMaxArgs. Throws a TypeError at the first argument that does not fit.
void readArguments(const encoders::Entry &entry, const py::args &args,
                   encoders::ArgValue (&values)[encoders::kMaxArgs]) {
    // The count must match exactly, which also keeps args[i] in range in the loop below.
    if (args.size() != static_cast<std::size_t>(entry.argCount))
        throw py::type_error(msg::python::argumentCount(entry.name, entry.argCount,
                                                        argumentNames(entry), args.size()));
    for (int i = 0; i < entry.argCount; ++i) {
        const py::handle arg = args[static_cast<std::size_t>(i)];
        const encoders::ArgFormat &param = entry.args[i];
        // The kind decides which member is written, `i` for a whole number and `d` otherwise, so
        // it has to agree with the member the encoder reads.
        if (param.kind == encoders::ArgKind::Int) {
            // A float is turned away even when its value is whole, such as 3.0. A Python bool
            // passes, being a subclass of int: True becomes 1.
            if (!py::isinstance<py::int_>(arg))
                throw py::type_error(msg::python::argumentNotWhole(entry.name, param.name));
            values[i].i = arg.cast<int>();
        } else {
            // A whole number will do for a floating-point argument: 80 is stored as 80.0.
            if (!py::isinstance<py::int_>(arg) && !py::isinstance<py::float_>(arg))
                throw py::type_error(msg::python::argumentNotNumber(entry.name, param.name));
            values[i].d = arg.cast<double>();
        }
    }
}

// The clock arrives as any number: after *args, pybind11 would take only a
// float there.
double clockOf(const py::object &clock) {
    if (!py::isinstance<py::int_>(clock) && !py::isinstance<py::float_>(clock))
        throw py::type_error(msg::python::argumentNotNumber("encode", "dds_clock"));
    return clock.cast<double>();
}

// The checks run in the order clock, name, arguments, so a call with several faults reports the
// first of them. The core is entered only when all three have passed.
py::bytes encode(const std::string &name, const py::args &args, const py::object &clock) {
    const double ddsClockMHz = clockOf(clock);
    const encoders::Entry *entry = encoders::find(name);
    if (!entry)
        throw py::value_error(msg::python::unknownCommand(name));
    // Zeroed because a command may take fewer than kMaxArgs arguments, and the elements behind
    // them would otherwise be indeterminate.
    encoders::ArgValue values[encoders::kMaxArgs] = {};
    readArguments(*entry, args, values);
    const Encoded encoded =
        inCore([&](const CoreSession &s) { return encodeCommand(s, *entry, values, ddsClockMHz); });
    // Only texts are recorded for a single command, so the exception's `fields` list is empty.
    if (!encoded.messages.empty())
        raiseRefused(Refusal{encoded.messages, {}});
    return bytesOf(encoded.bytes);
}

// ---- decode ----

py::object fieldValue(const sim::FieldValue &value) {
    // py::cast is chosen for the alternative the variant holds, so a field's Python type follows
    // its C++ type.
    return std::visit([](const auto &v) -> py::object { return py::cast(v); }, value);
}

// The separator depends on the text so far: "a" and "b" give "a; b", and a single problem stands
// alone.
std::string joined(const std::vector<std::string> &problems) {
    std::string text;
    for (const std::string &p : problems)
        text += (text.empty() ? "" : "; ") + p;
    return text;
}

// The members of the simulator's command line, without its listener's.
py::dict commandDict(const sim::DecodedCommand &cmd) {
    py::dict d;
    d["event"] = cmd.event;
    d["offset"] = cmd.offset;
    d["opcode"] = cmd.opcode;
    d["name"] = std::string(cmd.name);
    d["hex"] = sim::hexBytes(cmd.bytes);
    // Decoded fields share the dict with the fixed members above, so a field key equal to one of
    // those would overwrite it.
    for (const sim::Field &f : sim::describeCommand(cmd))
        d[py::str(f.key)] = fieldValue(f.value);
    if (!cmd.problems.empty())
        d["problem"] = joined(cmd.problems);
    return d;
}

py::dict errorDict(const sim::StreamError &error) {
    // Indexed by the number of error.kind, so the order must be that of the enumerators; a new
    // kind needs its text here or the index runs past the array.
    static const char *const kKinds[] = {"unknownOpcode", "markerAfterMarker", "cutOff"};
    py::dict d;
    d["offset"] = error.offset;
    d["what"] = kKinds[static_cast<int>(error.kind)];
    d["message"] = error.message;
    d["hex"] = sim::hexBytes(error.bytes);
    return d;
}

py::list decode(const py::buffer &data, std::optional<double> ddsClockMHz) {
    const py::buffer_info info = data.request();
    // The splitter walks one unbroken run of bytes. A view such as memoryview(b)[::2] has a stride
    // of 2 for items of 1 byte and is refused, as is anything with more than one dimension.
    if (info.ndim > 1 || (info.ndim == 1 && info.strides[0] != info.itemsize))
        throw py::type_error(msg::python::kDecodeNeedsBytes);
    const auto *bytes = static_cast<const std::uint8_t *>(info.ptr);
    // `size` counts items, not bytes: ten items of 2 bytes give 20 bytes.
    const auto size = static_cast<std::size_t>(info.size * info.itemsize);
    sim::SplitResult split;
    {
        // Splitting touches no Python object, so other threads may run meanwhile; `info` keeps the
        // buffer held. The lock is back at the closing brace, before the dicts are built.
        const py::gil_scoped_release nogil;
        split = sim::splitStream(std::span(bytes, size), ddsClockMHz);
    }
    py::list out;
    for (const sim::DecodedCommand &cmd : split.commands)
        out.append(commandDict(cmd));
    // The commands read before the fault travel inside the exception, so the caller does not lose
    // them.
    if (split.error)
        raiseDecodeError(out, errorDict(*split.error));
    return out;
}

} // namespace

// Keeps the order and the count: a command without bytes becomes b"" instead of being left out.
py::list bytesList(const CommandBytes &commands) {
    py::list out;
    for (const auto &c : commands)
        out.append(bytesOf(c));
    return out;
}

void bindCommands(py::module_ &m) {
    m.def("plan", &planOf, py::arg("laser"), py::arg("mode"), py::arg("freq_mhz"),
          py::arg("end_freq_mhz") = 0.0, py::arg("scan_time_ms") = 0.0,
          R"(The plan of a RAM-load setting: what the controller will really do with the
list a RAM load would send, computed from that very build; nothing is sent.

mode: "const", "dds-scan" or "dac-scan" (or 0, 1, 2). Frequencies in MHz (a
negative lock frequency locks below), the scan time in ms.
Returns a dict with the keys and values of `orvendelctl plan --json`: laser,
name, mode, accepted, messages, fields, divider, ddsClockMHz, lock, scan (DDS
scan only), warnings, hex. A refused setting is a plan too (accepted False).)");
    m.def("build_ram_load", &buildRamLoadList, py::arg("laser"), py::arg("mode"),
          py::arg("freq_mhz"), py::arg("end_freq_mhz") = 0.0, py::arg("scan_time_ms") = 0.0,
          R"(The list a RAM load writes for this setting: one bytes object per command,
in the order written (every command but the first behind the event marker
0xC1, the start command last). Nothing is sent.

Raises Refused (with .messages and .fields) when the panel would refuse the
setting, the DAC-scan mode included.)");
    // dds_clock comes after *args in the C++ signature, which makes it keyword-only: a number
    // given by position is counted as a command argument.
    m.def("encode", &encode, py::arg("name"), py::arg("dds_clock") = 0.0,
          R"(encode(name, *args, dds_clock=0.0) -> bytes

One controller command through its encoder: name without "cmd_", any case
("setFreq", "powerPFD", ...), then its arguments (whole numbers where the
command takes them). dds_clock (MHz) is the clock the frequency and sweep
commands are encoded for. Raises Refused with the encoder's message when it
refuses an argument; a command that has no encoding gives b"".)");
    // None arrives as an empty optional, through the conversions of pybind11/stl.h, and so stays
    // distinct from a clock of 0.
    m.def("decode", &decode, py::arg("data"), py::arg("dds_clock") = py::none(),
          R"(Splits a byte stream as a controller reads it, by the command formats alone,
with the simulator's decoder. Returns one dict per command: event (behind
0xC1), offset, opcode, name, hex and the decoded fields (with their physical
values when dds_clock, MHz, is given); "problem" names values no encoder
makes. Raises DecodeError (with the commands decoded before it) when the
stream breaks off or holds what no command starts with.)");
}
