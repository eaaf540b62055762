// The simulator's JSON model lines, from their shapes or member by member;
// Qt's JSON writer, given the same members in the order the line adds them (a
// later key replacing an earlier), is the reference for every byte.
#include "tools/orvendel-sim/sim_output.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace sim;

namespace {

// Asks for the alternatives in turn; what is left must be a string, so a further alternative in
// FieldValue would make std::get throw here. The cast to qint64 matters where std::int64_t is a
// different type, which would leave the choice of QJsonValue constructor ambiguous.
QJsonValue qtValue(const FieldValue &value) {
    if (const bool *b = std::get_if<bool>(&value))
        return *b;
    if (const std::int64_t *i = std::get_if<std::int64_t>(&value))
        return static_cast<qint64>(*i);
    if (const double *d = std::get_if<double>(&value))
        return *d;
    return QString::fromStdString(std::get<std::string>(value));
}

std::string qtLine(const ListenerLabel &l, int conn, const ModelNote &note) {
    QJsonObject o;
    o.insert("kind", "model");
    o.insert("event", "model");
    o.insert("listener", l.index);
    // laser and laserName appear together or not at all. The test is whether the optional holds a
    // value, so laser number 0 is still written.
    if (l.laser) {
        o.insert("laser", *l.laser);
        o.insert("laserName", QString::fromStdString(l.laserName));
    }
    // Connection 0 means none: the key is then left out, not written as 0.
    if (conn > 0)
        o.insert("conn", conn);
    o.insert("change", QString::fromStdString(note.change));
    o.insert("text", QString::fromStdString(note.text));
    // The fields go in last, so a field with one of the line's own keys replaces that value:
    // {"kind", 3} turns "model" into 3.
    for (const Field &f : note.fields)
        o.insert(QString::fromStdString(f.key), qtValue(f.value));
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

struct ModelLineCase {
    const char *name;
    ListenerLabel label;
    int conn;
    ModelNote note;
};

void PrintTo(const ModelLineCase &c, std::ostream *os) {
    *os << c.name;
}

ListenerLabel laser(int index, int laser, std::string name) {
    ListenerLabel l;
    l.index = index;
    l.laser = laser;
    l.laserName = std::move(name);
    return l;
}

class ModelLines : public ::testing::TestWithParam<ModelLineCase> {};

} // namespace

// Twice: the second line comes from what the first left kept.
TEST_P(ModelLines, WrittenAsQtWritesThem) {
    const ModelLineCase &c = GetParam();
    // The output's callback appends here by reference; declared before out, the vector also
    // outlives it.
    std::vector<std::string> lines;
    SimOutput out(OutputMode::JsonLines, [&lines](const std::string &l) { lines.push_back(l); });
    out.modelNote(c.label, c.conn, c.note);
    out.modelNote(c.label, c.conn, c.note);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], qtLine(c.label, c.conn, c.note));
    EXPECT_EQ(lines[1], lines[0]);
}

// FieldsAroundTheOwnKeys is about sorting: abc goes before change, laserX between kind and
// listener, zeta after text. In FieldReplacesAnOwnKey the line must carry kind 3, and conn 9 in
// place of connection 1; in LaterFieldReplacesEarlier events must end as 3 while slot stays 2.
INSTANTIATE_TEST_SUITE_P(
    Notes, ModelLines,
    ::testing::Values(
        ModelLineCase{"Cleared",
                      {},
                      1,
                      {"cleared", "event list cleared (6 events dropped)", {{"events", 6}}}},
        ModelLineCase{
            "NoConnection", {2, std::nullopt, ""}, 0, {"started", "sequence started", {}}},
        ModelLineCase{"LaserWithEscapedName",
                      laser(1, 3, "Ti:Sa \"blue\"\n\x01"),
                      12,
                      {"slot", "saved in slot 4\t(ok)", {{"slot", 4}, {"events", 12}}}},
        ModelLineCase{"FieldsAroundTheOwnKeys",
                      {},
                      5,
                      {"x", "y", {{"zeta", true}, {"abc", std::string("a\\b")}, {"laserX", -7}}}},
        ModelLineCase{"FieldReplacesAnOwnKey", {}, 1, {"x", "y", {{"kind", 3}, {"conn", 9}}}},
        ModelLineCase{"LaterFieldReplacesEarlier",
                      {},
                      1,
                      {"x", "y", {{"events", 1}, {"slot", 2}, {"events", 3}}}},
        ModelLineCase{"ADouble", {}, 1, {"x", "y", {{"mhz", 93.75}}}}),
    [](const ::testing::TestParamInfo<ModelLineCase> &info) {
        return std::string(info.param.name);
    });
