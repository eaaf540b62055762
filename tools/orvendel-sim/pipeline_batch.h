// What the connections' thread hands the output's worker in one go: the
// chunks it read, what it told of them, in order, and the lines it made.
#pragma once

#include "app/core/decode/fields.h"
#include "tools/orvendel-sim/controller_model.h"
#include "tools/orvendel-sim/listener_label.h"
#include "tools/orvendel-sim/output_buffer.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

class SimOutput;

// Two cache lines: the pair a core fetches together.
inline constexpr std::size_t CACHE_SPAN = 128;

struct PipelineEntry {
    enum class Kind : std::uint8_t {
        Chunk,    // value: where its bytes end in the batch's
        Commands, // value: how many of the last chunk's, in a row
        Lines,    // value: where they end in the batch's lines
        Note,     // value: its place among the batch's notes
        Other,    // value: its place among the batch's other lines
    };
    Kind kind;
    std::size_t value;
    int conn = 0;                         // of a chunk or a note
    const ListenerLabel *label = nullptr; // of a chunk or a note
};

// Each its own cache lines: the connections' thread writes a batch's ends
// for every command while the worker reads the batch before it, and a line
// shared between them would go from core to core every time.
struct alignas(CACHE_SPAN) PipelineBatch {
    // A note as the batch keeps it, its texts in the batch's own memory: a
    // note's strings are heap blocks among the connections' thread's own,
    // and the worker reading them where they lie would fetch lines the other
    // core keeps writing.
    struct TextAt {
        std::uint32_t at = 0;
        std::uint32_t size = 0;
    };
    struct FieldRecord {
        TextAt key;
        FieldValue value; // never a text: that is `text`
        bool isText = false;
        TextAt text;
    };
    struct NoteRecord {
        TextAt change;
        TextAt text;
        std::uint32_t firstField = 0;
        std::uint32_t fieldCount = 0;
        bool varying = false;
    };

    std::vector<PipelineEntry> entries;
    std::vector<std::uint8_t> bytes;           // of the chunks, one after another
    std::vector<std::optional<double>> clocks; // of each chunk's listener
    OutputBuffer lines;                        // made by the connections' thread, line breaks in
    std::vector<char> texts;                   // of the notes
    std::vector<NoteRecord> notes;
    std::vector<FieldRecord> fields;
    std::vector<std::function<void(SimOutput &)>> others; // every other line
    bool flush = false; // the worker writes what it holds once the batch is done

    bool empty() const { return entries.empty(); }
    void clear() {
        entries.clear();
        bytes.clear();
        clocks.clear();
        lines.clear();
        texts.clear();
        notes.clear();
        fields.clear();
        others.clear();
        flush = false;
    }

    void addNote(const ModelNote &note) {
        NoteRecord &r = notes.emplace_back();
        r.change = keep(note.change);
        r.text = keep(note.text);
        r.firstField = static_cast<std::uint32_t>(fields.size());
        r.fieldCount = static_cast<std::uint32_t>(note.fields.size());
        r.varying = note.varying;
        for (const Field &f : note.fields) {
            FieldRecord &kept = fields.emplace_back();
            kept.key = keep(f.key);
            if (const std::string *text = std::get_if<std::string>(&f.value)) {
                kept.isText = true;
                kept.text = keep(*text);
            } else {
                kept.value = f.value;
            }
        }
    }

    // The note of record `r`, made over `note`: its strings keep their room.
    void noteOf(const NoteRecord &r, ModelNote &note) const {
        note.change.assign(text(r.change));
        note.text.assign(text(r.text));
        note.varying = r.varying;
        note.fields.resize(r.fieldCount);
        for (std::uint32_t i = 0; i < r.fieldCount; ++i) {
            const FieldRecord &kept = fields[r.firstField + i];
            Field &f = note.fields[i];
            f.key.assign(text(kept.key));
            if (kept.isText)
                f.value = std::string(text(kept.text));
            else
                f.value = kept.value;
        }
    }

  private:
    TextAt keep(std::string_view text) {
        const std::size_t at = texts.size();
        texts.resize(at + text.size());
        if (!text.empty())
            std::memcpy(texts.data() + at, text.data(), text.size());
        return {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(text.size())};
    }
    std::string_view text(TextAt t) const { return {texts.data() + t.at, t.size}; }
};

} // namespace sim
