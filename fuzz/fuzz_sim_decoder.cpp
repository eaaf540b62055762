// The stream splitter must cut a connection's bytes the same way
// however TCP happens to chunk them. Input: byte 0 gives how many chunk sizes
// follow (0..7); the next bytes are those sizes; the rest is the stream, fed in
// those chunks and then whole.
#include "app/core/decode/decoder.h"
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// `data` is compared by its alternative only: it is derived from `bytes`, which are compared fully.
bool sameCommand(const sim::DecodedCommand &a, const sim::DecodedCommand &b) {
    return a.offset == b.offset && a.event == b.event && a.opcode == b.opcode && a.name == b.name &&
           a.bytes == b.bytes && a.data.index() == b.data.index() && a.clockMHz == b.clockMHz &&
           a.problems == b.problems;
}

bool sameError(const std::optional<sim::StreamError> &a, const std::optional<sim::StreamError> &b) {
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->kind == b->kind && a->offset == b->offset && a->bytes == b->bytes &&
           a->message == b->message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const std::size_t cuts = input.empty() ? 0 : input[0] % 8;
    if (input.size() < 1 + cuts)
        return 0;
    const auto sizes = input.subspan(1, cuts);
    const auto stream = input.subspan(1 + cuts);
    constexpr double clock = 1000.0;

    const sim::SplitResult whole = sim::splitStream(stream, clock);

    sim::StreamSplitter splitter(clock);
    std::vector<sim::DecodedCommand> pieces;
    bool broken = false;
    std::size_t at = 0;
    // Feeding goes on after a break: the splitter must then read nothing more.
    for (const std::uint8_t chunk : sizes) {
        const std::size_t n = std::min<std::size_t>(chunk, stream.size() - at);
        broken = !splitter.feed(stream.subspan(at, n), pieces) || broken;
        at += n;
    }
    broken = !splitter.feed(stream.subspan(at), pieces) || broken;
    broken = !splitter.finish() || broken;

    fuzzRequire(broken == splitter.error().has_value(), "feed/finish result matches error()");
    fuzzRequire(sameError(whole.error, splitter.error()), "same error whole and in pieces");
    fuzzRequire(whole.commands.size() == pieces.size(), "same command count whole and in pieces");
    for (std::size_t i = 0; i < pieces.size(); ++i)
        fuzzRequire(sameCommand(whole.commands[i], pieces[i]), "same command whole and in pieces");

    // A clean stream is cut without losing or adding a byte.
    if (!whole.error) {
        std::vector<std::uint8_t> joined;
        for (const sim::DecodedCommand &c : whole.commands) {
            fuzzRequire(c.offset == joined.size(), "command offset is its stream position");
            joined.insert(joined.end(), c.bytes.begin(), c.bytes.end());
        }
        fuzzRequire(std::equal(joined.begin(), joined.end(), stream.begin(), stream.end()),
                    "commands of a clean stream join up to the stream");
    }
    return 0;
}
