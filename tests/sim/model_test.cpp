#include "app/core/decode/decoder.h"
#include "tests/sim/hex.h"
#include "tools/orvendel-sim/controller_model.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

// A model fed whole streams; notes of the last feed kept for inspection.
class SimModel : public ::testing::Test {
  protected:
    ControllerModel model{1000.0};
    std::vector<ModelNote> notes;
    bool deviceChanged = false;

    void feed(const std::string &hex) {
        const SplitResult split = splitStream(fromHex(hex), 1000.0);
        ASSERT_FALSE(split.error.has_value()) << split.error->message;
        notes.clear();
        deviceChanged = false;
        for (const DecodedCommand &cmd : split.commands) {
            ApplyResult r = model.apply(cmd);
            notes.insert(notes.end(), r.notes.begin(), r.notes.end());
            deviceChanged = deviceChanged || r.deviceChanged;
        }
    }

    std::vector<std::string> changes() const {
        std::vector<std::string> c;
        for (const ModelNote &n : notes)
            c.push_back(n.change);
        return c;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const ModelNote &n : notes)
            t.push_back(n.text);
        return t;
    }
};

} // namespace

TEST_F(SimModel, RamLoadFillsTheListAndStartTakesEffect) {
    feed("C0 C1 A1 C1 A0 01 C1 A9 00 00 C1 A6 03 C1 AF 01 C1 A5 00 00 00 00 18 C1 A8 02 C1 A2");
    EXPECT_EQ(model.ramEvents().size(), 8u);
    EXPECT_FALSE(model.started());
    // Events wait for the start.
    EXPECT_FALSE(model.device().profileWords[0].has_value());
    EXPECT_FALSE(deviceChanged);

    feed("C4 01");
    EXPECT_TRUE(model.started());
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "sequence started: 8 events; locks to 3000 MHz at divider 2"});
    EXPECT_TRUE(deviceChanged);
    const DeviceState &d = model.device();
    EXPECT_EQ(d.ddsPowered, true);
    EXPECT_EQ(d.profileWords[0], 402653184u);
    EXPECT_EQ(d.pfdDivider, 2);
    EXPECT_EQ(d.pfdFlags, 0x03);
    EXPECT_EQ(d.switches, 0x01);
    EXPECT_EQ(d.cpCurrentByte, 0x00);
    EXPECT_EQ(d.frequencyUpdates, 1);
    EXPECT_FALSE(d.cpReference.has_value());

    // The state line reads the active profile's frequency at this controller's clock.
    bool sawFrequency = false;
    for (const Field &f : model.snapshot())
        if (f.key == "freqMHz")
            sawFrequency = std::get<double>(f.value) == 93.75;
    EXPECT_TRUE(sawFrequency);
}

// Beside the DDS-side values of its events, the started line tells what they
// make of the lock once clock, word and divider are known: the 3000 to 3500 MHz
// scan over 100 ms (step 5) really sweeps 465.66 MHz at divider 2.
TEST_F(SimModel, StartedLineGivesTheLockSideValuesOnceTheDividerIsKnown) {
    const std::string head =
        "C0 C1 A1 C1 A0 01 C1 A9 6B 01 C1 A6 03 C1 AF 01 C1 A5 00 00 00 00 18 ";
    const std::string scan = "C1 AA 01 05 00 00 00 01 00 64 00 00 00 ";
    const struct {
        const char *what;
        std::string hex;
        const char *said;
    } cases[] = {
        {"scan up", head + "C1 A8 02 C1 A2 " + scan + "C4 01",
         "sequence started: 9 events; locks to 3000 MHz, scans 465.66 MHz over 100 ms at "
         "divider 2"},
        {"negative scan", head + "C1 A8 02 C1 A2 C1 A7 01 C1 A2 " + scan + "C4 01",
         "sequence started: 11 events; locks to -3000 MHz, scans -465.66 MHz over 100 ms at "
         "divider 2"},
        {"divider 4", head + "C1 A8 04 C1 A2 C4 01",
         "sequence started: 8 events; locks to 6000 MHz at divider 4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ControllerModel fresh{1000.0};
        model = std::move(fresh);
        feed(c.hex);
        ASSERT_FALSE(texts().empty()); // the clearing, then the start
        EXPECT_EQ(texts().back(), c.said);
    }

    // No divider ever set, or no clock: the DDS-side values alone.
    ControllerModel noDivider{1000.0};
    model = std::move(noDivider);
    feed(head + "C4 01");
    EXPECT_EQ(texts().back(), "sequence started: 6 events");
    ControllerModel noClock;
    model = std::move(noClock);
    feed(head + "C1 A8 02 C1 A2 C4 01");
    EXPECT_EQ(texts().back(), "sequence started: 8 events");
}

TEST_F(SimModel, ClearEventsEmptiesTheListAndStops) {
    feed("C0 C1 A2 C1 A2 C4 01");
    EXPECT_TRUE(model.started());
    feed("C0");
    EXPECT_TRUE(model.ramEvents().empty());
    EXPECT_FALSE(model.started());
    EXPECT_EQ(texts(), std::vector<std::string>{"event list cleared (2 events dropped)"});
}

TEST_F(SimModel, FlashSaveCopiesTheListAndRunLoadsAndStartsIt) {
    feed("C0 C1 A5 00 00 00 00 18 C1 A8 02 C4 01");
    feed("C2 03");
    ASSERT_NE(model.flashSlot(3), nullptr);
    EXPECT_EQ(model.flashSlot(3)->size(), 2u);
    EXPECT_EQ(texts(), std::vector<std::string>{"RAM event list saved to flash slot 3: 2 events"});

    // A later RAM load does not touch the saved copy.
    feed("C0 C1 A5 00 00 00 00 20 C1 A2 C1 A2 C4 01");
    EXPECT_EQ(model.device().profileWords[0], 536870912u);
    EXPECT_EQ(model.flashSlot(3)->size(), 2u);

    feed("C3 03");
    EXPECT_EQ(changes(), (std::vector<std::string>{"loaded", "started"}));
    EXPECT_EQ(model.ramEvents().size(), 2u);
    EXPECT_TRUE(model.started());
    EXPECT_EQ(model.device().profileWords[0], 402653184u);
}

TEST_F(SimModel, InvalidAndEmptySlotsAreReportedAndChangeNothing) {
    feed("C0 C1 A2 C4 01");
    feed("C2 05 C2 FF C3 07");
    EXPECT_EQ(changes(), (std::vector<std::string>{"invalidSlot", "invalidSlot", "invalidSlot"}));
    EXPECT_EQ(texts()[0], "flash slot 5 does not exist (slots 0 to 4); ignored");
    for (int slot = 0; slot < FLASH_SLOT_COUNT; ++slot)
        EXPECT_EQ(model.flashSlot(slot), nullptr);

    feed("C3 01"); // never saved
    EXPECT_EQ(changes(), std::vector<std::string>{"emptySlot"});
    EXPECT_EQ(model.ramEvents().size(), 1u);
}

TEST_F(SimModel, CommandsWithoutMarkerActAtOnce) {
    feed("A8 04");
    EXPECT_EQ(model.device().pfdDivider, 4);
    EXPECT_TRUE(deviceChanged);
    EXPECT_EQ(texts(), std::vector<std::string>{"executed at once: setPFD_Div"});
    EXPECT_TRUE(model.ramEvents().empty());

    feed("A5 01 00 00 00 18 A3 01");
    EXPECT_EQ(model.device().activeProfile, 1);
    EXPECT_EQ(model.device().profileWords[1], 402653184u);
    feed("A1"); // the reset action
    EXPECT_EQ(model.device().activeProfile, 0);
    EXPECT_FALSE(model.device().profileWords[1].has_value());
    feed("AD E8 03 AC 22 00 00 00 01 00");
    EXPECT_EQ(model.device().dacCode, 1000);
    EXPECT_EQ(model.device().sweep, "ramp step 34 interval 1");
    feed("AB");
    EXPECT_EQ(model.device().sweep, "");
}

TEST_F(SimModel, StartFlagZeroStops) {
    feed("C0 C1 A2 C4 01 C4 00");
    EXPECT_FALSE(model.started());
    EXPECT_EQ(changes().back(), "stopped");
}

TEST_F(SimModel, BadValuesAreReportedNotApplied) {
    feed("A8 03 C4 02");
    EXPECT_FALSE(model.device().pfdDivider.has_value());
    EXPECT_FALSE(model.started());
    EXPECT_EQ(changes(), (std::vector<std::string>{"ignored", "ignored"}));
    EXPECT_EQ(texts()[0], "setPFD_Div ignored: divider 3 is not 1, 2 or 4");

    // In a sequence: the bad event and a control command inside the list are
    // passed over, the rest runs.
    feed("C0 C1 A5 04 00 00 00 18 C1 C0 C1 A8 02 C4 01");
    EXPECT_EQ(changes(), (std::vector<std::string>{"cleared", "started", "ignored", "skipped"}));
    EXPECT_EQ(model.device().pfdDivider, 2);
    EXPECT_EQ(model.ramEvents().size(), 3u);
}

TEST_F(SimModel, TheEventListStopsAtItsCapacity) {
    std::string events;
    for (std::size_t i = 0; i < ControllerModel::MAX_EVENTS; ++i)
        events += "C1 A2 ";
    feed("C0 " + events);
    EXPECT_EQ(model.ramEvents().size(), ControllerModel::MAX_EVENTS);
    EXPECT_EQ(changes(), std::vector<std::string>{"cleared"});

    // One more event finds no room: reported, not kept, and the sender is to be dropped.
    const ApplyResult full = model.apply(decodeCommand(fromHex("C1 A5 00 00 00 00 18"), 1000.0));
    EXPECT_TRUE(full.listFull);
    ASSERT_EQ(full.notes.size(), 1u);
    EXPECT_EQ(full.notes[0].change, "full");
    EXPECT_EQ(full.notes[0].text,
              "event list full (4096 events); the rest of the connection is dropped");
    EXPECT_EQ(model.ramEvents().size(), ControllerModel::MAX_EVENTS);
    EXPECT_EQ(model.ramEvents().back().opcode, OP_FUD);

    // Commands without the marker still act, and clearing makes room again.
    EXPECT_FALSE(model.apply(decodeCommand(fromHex("C4 01"))).listFull);
    EXPECT_TRUE(model.started());
    feed("C0 C1 A2");
    EXPECT_EQ(model.ramEvents().size(), 1u);
}

TEST_F(SimModel, SavingRunningAndStartingNeverCopyTheList) {
    feed("C0 C1 A5 00 00 00 00 18 C1 A8 02 C1 A2");
    const ListEvent *ram = model.ramEvents().data();
    feed("C2 01");
    EXPECT_EQ(model.flashSlot(1)->data(), ram); // the slot holds the very list
    feed("C4 01 C4 01 C4 01");
    EXPECT_EQ(model.ramEvents().data(), ram);

    feed("C0 C1 A2");
    feed("C3 01");
    EXPECT_EQ(model.ramEvents().data(), ram); // running the slot takes its list back
    EXPECT_EQ(model.ramEvents().size(), 3u);

    // An event appended now must not reach the saved list.
    feed("C1 A1");
    EXPECT_NE(model.ramEvents().data(), ram);
    EXPECT_EQ(model.ramEvents().size(), 4u);
    EXPECT_EQ(model.flashSlot(1)->size(), 3u);
    EXPECT_EQ(model.flashSlot(1)->data(), ram);
}
