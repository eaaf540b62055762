/*
 * Installs a responder that, for each pop-up raised, copies the event, notes the state of the
 * panels at that moment, stores the record and picks an answer by kind. The answer fields are read
 * at each call, so a test can change them between pop-ups.
 */
#include "tests/support/popup_recorder.h"

#include <QApplication>
#include <QWidget>

namespace testsupport {
namespace {

// Panels are the top-level windows that carry a panel number.
void notePanels(RecordedPopup *p) {
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->property("panel").isValid())
            continue;
        p->panelLoaded = true;
        p->panelShown = p->panelShown || w->isVisible();
    }
}

} // namespace

PopupRecorder::PopupRecorder() {
    setPopupResponder([this](const PopupEvent &e) {
        RecordedPopup p;
        static_cast<PopupEvent &>(p) = e;
        notePanels(&p);
        events.push_back(p);
        PopupAnswer answer{1, {}};
        if (e.kind == PopupEvent::Kind::Confirm)
            answer.result = confirmAnswer;
        if (e.kind == PopupEvent::Kind::Choice)
            answer.result = choiceAnswer;
        if (e.kind == PopupEvent::Kind::FileSelect) {
            answer.result = chosenPath.empty() ? 0 : 1;
            answer.path = chosenPath;
        }
        return answer;
    });
}

PopupRecorder::~PopupRecorder() {
    clearPopupResponder();
}

std::vector<PopupEvent> PopupRecorder::messages() const {
    std::vector<PopupEvent> out;
    // Each match is sliced to its PopupEvent part, so the panel flags stay behind in events.
    for (const RecordedPopup &e : events)
        if (e.kind == PopupEvent::Kind::Message)
            out.push_back(e);
    return out;
}

} // namespace testsupport
