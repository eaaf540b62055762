/*
 * Holds back the link's printed lines while a conversation runs, copies its outcome into a journal
 * entry, and records that entry in the journal and, on request, as JSON.
 */
#include "tools/orvendelctl/action_journal.h"

#include "app/core/message_text.h"
#include "platform/posix/stdio_window.h"
#include "tools/orvendelctl/verbs.h"

namespace {

constexpr char kProgram[] = "orvendelctl"; // the journal's name for this tool

} // namespace

HeldLinkLines::HeldLinkLines() {
    // The sink appends to this very object, so it must stay alive and in place until the
    // destructor resets the sink.
    setStdioSink([this](std::string_view text) { text_ += text; });
}

HeldLinkLines::~HeldLinkLines() {
    resetStdioSink();
}

void settleDelivery(JournalEntry &entry, const DeliveryOutcome &delivery) {
    entry.hex = delivery.hex;
    if (!delivery.failed()) {
        entry.outcome = JournalOutcome::Sent;
        // A delivery that went through leaves messages and cause as the caller set them.
        return;
    }
    entry.outcome = JournalOutcome::Failed;
    entry.messages = delivery.lines;
    entry.cause = delivery.cause;
}

void reportFailure(const DeliveryOutcome &delivery, const std::string &printed) {
    writeErr(delivery.leadLine() + "\n" + printed);
}

void recordAction(const JournalEntry &entry, bool journal, bool json) {
    Journal log(kProgram);
    log.setEnabled(journal);
    if (const auto why = log.append(entry))
        writeErr(*why + "\n");
    if (json)
        writeOut(journalFieldsJson(entry) + "\n");
}
