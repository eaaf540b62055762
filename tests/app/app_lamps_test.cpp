// The two status lamps over successive ticks of the panel's own timer, for
// every state: values and lit colours read back from the lamp widgets.
#include "app/callbacks.h"
#include "app/panel.h"
#include "platform/panel_access.h"
#include "platform/userint.h"
#include "tests/app/app_support.h"

#include <gtest/gtest.h>
#include <vector>

using namespace apptest;

namespace {

// A colour that no state sets: a lamp that still shows it kept its colour.
constexpr int kBlue = 0x0000FF;

struct Lamp {
    int value;
    int colour;
    bool operator==(const Lamp &) const = default;
};

struct Lamps {
    Lamp ready;
    Lamp run;
    bool operator==(const Lamps &) const = default;
};

void PrintTo(const Lamps &l, std::ostream *os) {
    *os << std::hex << "ready " << l.ready.value << "/0x" << l.ready.colour << ", run "
        << l.run.value << "/0x" << l.run.colour;
}

Lamps readLamps() {
    const PanelView v = viewPanel(panelHandle);
    return {{v.readyValue, v.readyColour}, {v.runValue, v.runColour}};
}

void setLamps(const Lamps &l) {
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_READY_LED, l.ready.value), 0);
    ASSERT_EQ(SetCtrlAttribute(panelHandle, PANEL_READY_LED, ATTR_ON_COLOR, l.ready.colour), 0);
    ASSERT_EQ(SetCtrlVal(panelHandle, PANEL_RUN_LED, l.run.value), 0);
    ASSERT_EQ(SetCtrlAttribute(panelHandle, PANEL_RUN_LED, ATTR_ON_COLOR, l.run.colour), 0);
}

using ProgramLamps = ProgramPanel;

TEST_F(ProgramLamps, EachStateShowsItsLampsTickAfterTick) {
    struct Row {
        int state;
        Lamps before;
        std::vector<Lamps> afterTicks;
    };
    const Lamp redLit{1, VAL_RED};
    const Row rows[] = {
        // Both lit red, though start-up made the ready lamp green.
        {STATE_UNLOADED,
         {{0, VAL_GREEN}, {0, kBlue}},
         {{redLit, redLit}, {redLit, redLit}, {redLit, redLit}}},
        // Ready lamp blinks green, run lamp lit red.
        {STATE_READY,
         {{1, kBlue}, {0, kBlue}},
         {{{0, VAL_GREEN}, redLit}, {{1, VAL_GREEN}, redLit}, {{0, VAL_GREEN}, redLit}}},
        {STATE_READY,
         {{0, VAL_RED}, {1, VAL_GREEN}},
         {{{1, VAL_GREEN}, redLit}, {{0, VAL_GREEN}, redLit}, {{1, VAL_GREEN}, redLit}}},
        // Ready lamp lit in the colour it had, run lamp blinks green.
        {STATE_RAM_LOADED,
         {{0, kBlue}, {1, kBlue}},
         {{{1, kBlue}, {0, VAL_GREEN}},
          {{1, kBlue}, {1, VAL_GREEN}},
          {{1, kBlue}, {0, VAL_GREEN}}}},
        // Both lit, both colours kept.
        {STATE_FLASH_SAVED,
         {{0, kBlue}, {0, VAL_RED}},
         {{{1, kBlue}, {1, VAL_RED}}, {{1, kBlue}, {1, VAL_RED}}}},
        // A state that is none of the four: nothing changes.
        {5,
         {{0, kBlue}, {1, VAL_GREEN}},
         {{{0, kBlue}, {1, VAL_GREEN}}, {{0, kBlue}, {1, VAL_GREEN}}}},
        {-2, {{1, VAL_RED}, {0, kBlue}}, {{{1, VAL_RED}, {0, kBlue}}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "state " << row.state);
        controllerState = row.state;
        setLamps(row.before);
        int tick = 0;
        for (const Lamps &expected : row.afterTicks) {
            fireTimerTick(panelHandle);
            EXPECT_EQ(readLamps(), expected) << "after tick " << ++tick;
        }
        EXPECT_EQ(controllerState, row.state);
    }
}

TEST_F(ProgramLamps, EventsOtherThanTheTickChangeNothing) {
    const Lamps before{{0, kBlue}, {0, kBlue}};
    for (int state : {STATE_UNLOADED, STATE_READY, STATE_RAM_LOADED, STATE_FLASH_SAVED}) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        controllerState = state;
        setLamps(before);
        for (int event : {0, EVENT_COMMIT, 2, 14, 16})
            EXPECT_EQ(TIMER_CALLBACK(panelHandle, 14, event, nullptr, 0, 0), 0);
        EXPECT_EQ(readLamps(), before);
    }
}

} // namespace
