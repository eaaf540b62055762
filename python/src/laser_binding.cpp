/*
 * Exposes LaserRecord to Python as the class Laser, with functions that read and write whole laser
 * files. Values from a script pass through the set functions below, which throw ValueError before
 * storing anything refused, and the constructor uses the same functions. Records read from a file
 * go straight into new objects without those checks, so writeLasers checks the complete table
 * again before saving. File work runs with the interpreter lock released, and its outcome is
 * carried out in plain C++ variables so that Python errors are raised once the lock is held again.
 */
#include "python/src/laser_binding.h"

#include "app/core/cp1252.h"
#include "app/core/laser_checks.h"
#include "app/core/laser_file_forms.h"
#include "app/core/laser_json.h"
#include "app/core/laser_messages.h"
#include "app/core/records.h"
#include "app/core/stored_file.h"
#include "python/src/errors.h"
#include "python/src/in_core.h"
#include "python/src/python_messages.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

namespace py = pybind11;

namespace {

using Image = std::array<unsigned char, LASER_RECORD_SIZE>;

// Equality compares these encoded bytes rather than the decoded fields, so two records that read
// the same but differ in kept bytes are unequal. The array starts zeroed, so no indeterminate byte
// can enter the comparison.
Image imageOf(const LaserProperty &record) {
    Image image{};
    encodeLaserProperty(record, image.data());
    return image;
}

// pybind11 decodes a returned std::string as UTF-8, so the stored Windows-1252 bytes must be
// converted first: a lone 0xE9 for "é" would otherwise raise UnicodeDecodeError.
std::string textOf(const char (&field)[LASER_TEXT_FIELD]) {
    return cp1252ToUtf8(laserText(field));
}

// A name or host as the laser file keeps it: Windows-1252, at most 19
// characters, so that a zero byte ends it within the field.
void setText(char (&field)[LASER_TEXT_FIELD], const char *key, int index,
             const std::string &value) {
    // Conversion comes before the length check because the limit applies to the stored bytes: "é"
    // takes two bytes in UTF-8 but one in Windows-1252. The field is written last, so a refused
    // text leaves it as it was.
    const Cp1252Text text = utf8ToCp1252(value);
    if (!text.ok)
        throw py::value_error(msg::laser::textNotEncodable(index, key, value, text.refused));
    // A Python str may contain a zero character, and std::string carries it along. Stored, it
    // would end the text early when the field is read back.
    if (text.bytes.find('\0') != std::string::npos)
        throw py::value_error(msg::laser::textHoldsZero(index, key));
    if (text.bytes.size() > LASER_TEXT_MAX)
        throw py::value_error(msg::laser::textTooLong(index, key, value, text.characters));
    setLaserText(field, text.bytes);
}

// The wide parameter lets the range check see the number before it is narrowed: 4294967296 cast
// straight to int would typically become 0 and pass as the first laser.
int indexOf(long long index) {
    if (index < 0 || index >= LASER_COUNT)
        throw py::value_error(msg::python::laserIndexOutside(index));
    return static_cast<int>(index);
}

// The checks of a laser record, made as each field is set; 0 stays open to
// the port and the clock, as the unused laser holds it.
void setPort(LaserRecord &l, long long port) {
    if (port != 0 && !laserPortAccepted(port))
        throw py::value_error(msg::laser::portOutside(l.index, std::to_string(port)));
    l.record.port = static_cast<std::int32_t>(port);
}

void setClock(LaserRecord &l, double mhz) {
    // NaN compares unequal to 0.0, so it goes on to laserClockAccepted instead of slipping through
    // as an unused clock.
    if (mhz != 0.0 && !laserClockAccepted(mhz))
        throw py::value_error(msg::laser::clockNotAbove0(l.index, laserNumberText(mhz)));
    l.record.ddsClock = mhz;
}

// All three values are checked before the first is stored, so a refused one leaves the old triple
// whole. With (20, 4, 9) the first two pass, the 9 is refused, and neither 20 nor 4 is kept.
void setCp(LaserRecord &l, const std::vector<long long> &cp) {
    if (cp.size() != 3)
        throw py::value_error(msg::python::kCpNotThree);
    if (!cpSetting1Accepted(cp[0]))
        throw py::value_error(msg::laser::cp1Refused(l.index, std::to_string(cp[0])));
    if (!cpSetting2Accepted(cp[1]))
        throw py::value_error(msg::laser::cp2Refused(l.index, std::to_string(cp[1])));
    if (!cpSetting3Accepted(cp[2]))
        throw py::value_error(msg::laser::cp3Refused(l.index, std::to_string(cp[2])));
    l.record.cpSetting1 = static_cast<std::int32_t>(cp[0]);
    l.record.cpSetting2 = static_cast<std::int32_t>(cp[1]);
    l.record.cpSetting3 = static_cast<std::int32_t>(cp[2]);
}

void setReserved(LaserProperty &r, const py::bytes &bytes) {
    const std::string raw = bytes;
    // setLaserReservedBytes receives a bare pointer without a length, so the size must be settled
    // here.
    if (raw.size() != LASER_RESERVED_BYTES)
        throw py::value_error(msg::python::reservedSize(raw.size()));
    setLaserReservedBytes(r, reinterpret_cast<const unsigned char *>(raw.data()));
}

// py::bytes copies the local array, and the explicit length keeps zero bytes inside it.
py::bytes reservedOf(const LaserProperty &r) {
    const LaserReserved bytes = laserReservedBytes(r);
    return py::bytes(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// The index is set first because the checks that follow name the laser by it in their messages. An
// exception from any step means that no Laser is created. The spare number is stored unchecked.
LaserRecord makeLaser(const std::string &name, const std::string &host, long long port,
                      double clock, double spare, const std::vector<long long> &cp,
                      const py::bytes &reserved, long long index) {
    LaserRecord l;
    l.index = indexOf(index);
    setText(l.record.name, "name", l.index, name);
    setText(l.record.host, "host", l.index, host);
    setPort(l, port);
    setClock(l, clock);
    l.record.spare = spare;
    setCp(l, cp);
    setReserved(l.record, reserved);
    return l;
}

// Python's own repr quotes and escapes the texts and formats the clock, so 80 MHz shows as 80.0.
// The spare number and the reserved bytes are left out, so two unequal lasers can print alike.
std::string reprOf(const LaserRecord &l) {
    const py::object repr = py::module_::import("builtins").attr("repr");
    const auto r = [&repr](const py::object &o) { return repr(o).cast<std::string>(); };
    const LaserProperty &p = l.record;
    return "Laser(name=" + r(py::str(textOf(p.name))) + ", host=" + r(py::str(textOf(p.host))) +
           ", port=" + std::to_string(p.port) + ", dds_clock_mhz=" + r(py::float_(p.ddsClock)) +
           ", cp=(" + std::to_string(p.cpSetting1) + ", " + std::to_string(p.cpSetting2) + ", " +
           std::to_string(p.cpSetting3) + "), index=" + std::to_string(l.index) + ")";
}

// A failed read throws before the list is built, so a script gets either LASER_COUNT lasers or an
// exception. Each index comes from the position in the table.
py::list lasersOfFile(const std::filesystem::path &path) {
    LaserProperty table[LASER_COUNT] = {};
    readLaserTable(path.string(), table);
    py::list out;
    for (int i = 0; i < LASER_COUNT; ++i)
        out.append(LaserRecord{table[i], i});
    return out;
}

// pybind11 fills the vector with copies while the lock is still held, so another thread that
// changes a Laser during the save does not alter what is written.
void writeLasers(const std::filesystem::path &path, const std::vector<LaserRecord> &lasers) {
    // This must precede the copying loop, which reads LASER_COUNT elements without looking at the
    // vector's size.
    if (lasers.size() != LASER_COUNT)
        throw py::value_error(msg::python::lasersCount(lasers.size()));
    const std::string where = path.string();
    LaserProperty table[LASER_COUNT] = {};
    // The position in the list decides the place in the file, and a laser's own index is ignored:
    // one with index 3 passed first becomes record 0 and reads back with index 0.
    for (std::size_t i = 0; i < LASER_COUNT; ++i)
        table[i] = lasers[i].record;
    // Lasers that came from a file may hold values the setters would refuse, so the complete table
    // is checked before anything is saved.
    const std::vector<std::string> problems = laserTableProblems(table);
    if (!problems.empty())
        raiseLaserFileError(where, problems);
    // Each save writes a temporary of its own: threads saving at once need no lock.
    const FileSave saved = inCore([&](const CoreSession &) {
        // This runs without the interpreter lock, so it may use only the C++ values captured here.
        // The path alone selects the form.
        return isJsonLaserPath(where) ? saveDataFile(where, laserTableToJson(table))
                                      : saveLaserFile(where, table);
    });
    // inCore has returned, so the lock is held again and raising is allowed. No errno is passed,
    // so a failed save raises plain LaserFileError, whatever the cause.
    if (!saved.saved)
        raiseLaserFileError(where, {saved.why});
}

constexpr char kLaserDoc[] = R"(One laser of a laser file: its controller's address, DDS clock and
charge-pump settings, every byte of its 88-byte record kept.

name, host: text of at most 19 characters that Windows-1252 can encode (the
    file keeps them in that character set).
port: the controller's TCP port. dds_clock_mhz: the DDS system clock, MHz.
spare: the record's unused number. cp: the three charge-pump settings.
reserved: the record's 16 reserved bytes, in file order.
index: the laser's place in its file (0..3); the plan and the journal name
    the laser by it, and a Controller places it there for the link.

Bytes after a name's or host's zero byte are kept until that field is set.
Each field is checked when it is set (a port of 70000 raises ValueError at
once); port 0 and clock 0 stay open, as an unused laser holds them. A laser
read from a file keeps what the file holds, refused values included: they
are checked when the laser is used or written, as the panel does.)";

} // namespace

// The inner block ends before the result is examined, which takes the interpreter lock back before
// raiseLaserFileError creates a Python exception.
void readLaserTable(const std::string &path, LaserProperty (&table)[LASER_COUNT]) {
    std::vector<std::string> problems;
    LaserLoad loaded = LaserLoad::Refused;
    // Stays 0 for a file that was opened but refused, which selects the plain LaserFileError
    // instead of its not-found or permission subclass.
    int error = 0;
    {
        const py::gil_scoped_release nogil;
        loaded = loadLaserFileAnyForm(path, table, problems);
        // A file that could not be opened: why, as the system said.
        if (loaded == LaserLoad::CannotOpen)
            error = readStoredFile(path, 0).error;
    }
    if (loaded != LaserLoad::Loaded)
        raiseLaserFileError(path, problems, error);
}

void bindLasers(py::module_ &m) {
    // Registering the class before the functions lets pybind11 show the name Laser in their
    // generated signatures. The constructor's defaults pass through makeLaser's checks too, so
    // they must stay acceptable: zeros for port, clock and cp, and exactly LASER_RESERVED_BYTES
    // reserved bytes.
    py::class_<LaserRecord>(m, "Laser", kLaserDoc)
        .def(py::init(&makeLaser), py::arg("name") = "", py::arg("host") = "", py::arg("port") = 0,
             py::arg("dds_clock_mhz") = 0.0, py::arg("spare") = 0.0,
             py::arg("cp") = std::vector<long long>{0, 0, 0},
             py::arg("reserved") = py::bytes(std::string(LASER_RESERVED_BYTES, '\0')),
             py::arg("index") = 0)
        .def_property(
            "name", [](const LaserRecord &l) { return textOf(l.record.name); },
            [](LaserRecord &l, const std::string &v) {
                setText(l.record.name, "name", l.index, v);
            },
            "The laser's name (str).")
        .def_property(
            "host", [](const LaserRecord &l) { return textOf(l.record.host); },
            [](LaserRecord &l, const std::string &v) {
                setText(l.record.host, "host", l.index, v);
            },
            "Host name or address of the laser's controller (str).")
        .def_property(
            "port", [](const LaserRecord &l) { return l.record.port; }, &setPort,
            "TCP port of the laser's controller, 1..65535 (0: unused) (int); another "
            "raises ValueError.")
        .def_property(
            "dds_clock_mhz", [](const LaserRecord &l) { return l.record.ddsClock; }, &setClock,
            "DDS system clock in MHz, above 0 (0: unused) (float); another raises "
            "ValueError.")
        .def_property(
            "spare", [](const LaserRecord &l) { return l.record.spare; },
            [](LaserRecord &l, double v) { l.record.spare = v; }, "The unused number (float).")
        .def_property(
            "cp",
            [](const LaserRecord &l) {
                // A tuple cannot be changed in place, so a script alters one setting by assigning
                // all three, which runs setCp again.
                return py::make_tuple(l.record.cpSetting1, l.record.cpSetting2,
                                      l.record.cpSetting3);
            },
            &setCp,
            "Charge-pump settings 1, 2 and 3 (tuple of 3 int): one of 0, 20, 40, 60; an even "
            "number in 0..14; 0..8. Another raises ValueError.")
        .def_property(
            "reserved", [](const LaserRecord &l) { return reservedOf(l.record); },
            [](LaserRecord &l, const py::bytes &v) { setReserved(l.record, v); },
            "The record's 16 reserved bytes in file order (bytes).")
        .def_property(
            "index", [](const LaserRecord &l) { return l.index; },
            [](LaserRecord &l, long long v) { l.index = indexOf(v); },
            "The laser's place in its file, 0..3 (int).")
        .def(
            "__eq__",
            [](const LaserRecord &a, const LaserRecord &b) {
                // The place counts as well: equal records at index 0 and index 1 are different
                // lasers. With is_operator, comparing with another type yields NotImplemented, so
                // Python answers False instead of raising TypeError.
                return a.index == b.index && imageOf(a.record) == imageOf(b.record);
            },
            py::is_operator())
        .def("__repr__", &reprOf)
        .def("__copy__", [](const LaserRecord &l) { return l; })
        .def("__deepcopy__", [](const LaserRecord &l, const py::dict &) { return l; });
    // A Laser can be changed and compares by value, so a hash taken from its contents could go
    // stale inside a dict or set. With None, hash(laser) raises TypeError.
    py::object none = py::none();
    m.attr("Laser").attr("__hash__") = none;

    m.def("read_laser_file", &lasersOfFile, py::arg("path"),
          R"(Reads a laser file: the 352-byte image (".laser") or its JSON form (a path
ending in ".json"). Returns the four lasers in file order, index 0..3.
A JSON file must pass every check of a laser record.
Raises LaserFileError with the problems found when the file cannot be used:
a missing file as LaserFileNotFoundError (also a FileNotFoundError), one
that may not be read as LaserFilePermissionError (also a PermissionError).)");
    m.def("write_laser_file", &writeLasers, py::arg("path"), py::arg("lasers"),
          R"(Writes four lasers (in list order) as a laser file: JSON for a path ending in
".json", the 352-byte image otherwise. Every record must pass the checks a
lab's controller needs (an unused record, all empty, passes). The old file
is replaced whole or left as it was. Raises LaserFileError when refused or
not written.)");
}
