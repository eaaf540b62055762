#include "app/core/frequency_plan.h"

#include "app/core/sequence_messages.h"
#include "devicelib/liberrors.h"

#include <cmath>

namespace {

// Phase-detector input dividers, by index.
constexpr int DIVIDERS[DIVIDER_COUNT] = {1, 2, 4};
// Lowest lock frequency of any band, in MHz per unit of divider.
constexpr double BAND_LOW_PER_DIVIDER = 200.0;
// Overall span that some band covers, MHz.
constexpr double PLAN_LOW_MHZ = 200.0;
constexpr double PLAN_HIGH_MHZ = 6400.0;

} // namespace

int dividerAt(int index) {
    return DIVIDERS[index];
}

double dividerBandLow(int index) {
    return BAND_LOW_PER_DIVIDER * DIVIDERS[index];
}

// 16 x divider x (150 - 25 x index): the DDS ceiling drops as the divider grows.
double dividerBandHigh(int index) {
    return 16.0 * DIVIDERS[index] * (150.0 - 25.0 * index);
}

thread_local int dividerIndex = 0;

int checkDividerSetting(double frequency) {
    // Written so that NaN fails the test as well.
    if (!(frequency >= PLAN_LOW_MHZ && frequency <= PLAN_HIGH_MHZ)) {
        ZephelLibErr(msg::sequence::kFreqRange);
        return 0;
    }
    int result = 0;
    // The search moves the shared index itself; overlapping bands keep it
    // moving one way and inside 0..2 for any frequency that passed the test.
    for (;;) {
        if (frequency < dividerBandLow(dividerIndex)) {
            --dividerIndex;
            result = DIVIDERS[dividerIndex];
        } else if (frequency <= dividerBandHigh(dividerIndex)) {
            return result;
        } else {
            ++dividerIndex;
            result = DIVIDERS[dividerIndex];
        }
    }
}

double calcFreq(double frequency) {
    const double divisor = static_cast<double>(16 * DIVIDERS[dividerIndex]);
    return std::fabs(frequency) / divisor;
}
