// Answers the panel layer's pop-ups and file dialog without showing them, and
// records each one as it was raised.
#pragma once

#include "platform/popup_responder.h"

#include <string>
#include <vector>

namespace testsupport {

// One pop-up as raised, and whether a panel was loaded, and shown, then.
struct RecordedPopup : PopupEvent {
    bool panelLoaded = false;
    bool panelShown = false;
};

// Installed for its lifetime (the run-time must be started). The file dialog
// is answered with `chosenPath` (empty: cancelled), every question with
// `confirmAnswer`, every choice of three with `choiceAnswer` (2: the second
// button).
class PopupRecorder {
  public:
    PopupRecorder();
    ~PopupRecorder();
    PopupRecorder(const PopupRecorder &) = delete;
    PopupRecorder &operator=(const PopupRecorder &) = delete;

    // The message pop-ups alone, in order.
    std::vector<PopupEvent> messages() const;

    std::vector<RecordedPopup> events;
    std::string chosenPath;
    int confirmAnswer = 1;
    int choiceAnswer = 2;
};

} // namespace testsupport
