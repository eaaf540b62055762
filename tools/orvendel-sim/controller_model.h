// What one controller holds: the event list in RAM, the five flash slots,
// whether a sequence runs, and the state of its DDS, phase detector, charge
// pump, switches and DAC.
//
// Commands behind the event marker are appended to the RAM list and take
// effect when the sequence starts. Commands without the marker act at once:
// clearEvents empties the list, startSeq starts or stops it, setAutoConfig
// and exctAutoConfig save and run flash slots, and every device command
// changes the device state directly. A command carrying a value that no
// encoder produces is reported and changes nothing.
#pragma once

#include "app/core/decode/decoded_command.h"
#include "app/core/decode/fields.h"
#include "app/core/decode/protocol.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct DeviceState {
    std::optional<bool> ddsPowered;
    int activeProfile = 0;
    std::array<std::optional<std::uint32_t>, 4> profileWords{};
    std::optional<int> pfdDivider;
    std::optional<int> cpReference;
    std::optional<std::uint8_t> cpCurrentByte;
    std::optional<std::uint8_t> cpRangeByte;
    std::optional<std::uint8_t> pfdFlags;
    std::optional<std::uint8_t> switches;
    std::optional<std::uint16_t> dacCode;
    std::string sweep;   // the running DDS ramp or scan, empty when none
    std::string dacScan; // the last DAC scan asked for, empty when none
    int frequencyUpdates = 0;
};

// One change of the model worth telling: `change` is a short key
// (cleared, started, stopped, saved, loaded, emptySlot, invalidSlot,
// ignored, executed, skipped), `text` the line for people.
struct ModelNote {
    std::string change;
    std::string text;
    Fields fields;
};

struct ApplyResult {
    std::vector<ModelNote> notes;
    bool deviceChanged = false; // the device state may differ: worth a state line
};

class ControllerModel {
  public:
    explicit ControllerModel(std::optional<double> clockMHz = std::nullopt) : clock_(clockMHz) {}

    ApplyResult apply(const DecodedCommand &cmd);

    const std::vector<DecodedCommand> &ramEvents() const { return ram_; }
    bool started() const { return started_; }
    // nullopt for a slot never saved into.
    const std::optional<std::vector<DecodedCommand>> &flashSlot(int slot) const {
        return flash_.at(static_cast<std::size_t>(slot));
    }
    const DeviceState &device() const { return device_; }

    // The device state and the list's size as named values.
    Fields snapshot() const;

  private:
    void control(const DecodedCommand &cmd, ApplyResult &result);
    void startOrStop(bool start, ApplyResult &result);
    void saveToFlash(int slot, ApplyResult &result);
    void runFlash(int slot, ApplyResult &result);
    void startSequence(ApplyResult &result);
    void execute(const DecodedCommand &cmd);

    std::optional<double> clock_;
    std::vector<DecodedCommand> ram_;
    std::array<std::optional<std::vector<DecodedCommand>>, FLASH_SLOT_COUNT> flash_{};
    bool started_ = false;
    DeviceState device_;
};

} // namespace sim
