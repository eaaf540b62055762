/*
 * Derives the looks of four controller buttons and two lamps from controllerState alone.
 * showActionLooks reads the state once and passes each button its callback name, whether it acts,
 * and the reason it would not. It keeps no state of its own, so it has to be called again after
 * each change of controllerState.
 */
#include "app/panel_looks.h"

#include "app/looks_messages.h"
#include "app/panel.h"
#include "platform/panel_access.h"

#include <QAbstractButton>
#include <QPalette>

namespace {

// Grey of a button's text that does nothing now: the style's own disabled
// text colour would also hide the keyboard focus, which the button keeps.
constexpr QRgb kGreyedText = 0x8c8c8c;

struct ButtonLook {
    const char *callback;
    bool acts;
    const char *why; // the tooltip while greyed
};

void showButton(const ButtonLook &look) {
    auto *button = qobject_cast<QAbstractButton *>(panelCallbackSource(panelHandle, look.callback));
    // No button bound to this callback, or a source of another kind: there is nothing to style.
    if (button == nullptr)
        return;
    // Set in both directions, so a button that acts again does not keep a stale mark.
    button->setProperty(kGreyedProperty, !look.acts);
    if (look.acts) {
        button->setPalette(QPalette()); // the panel's own again
        button->setToolTip(QString());
        return;
    }
    // Starts from the button's current palette and changes one colour, so greying a grey button
    // again gives the same result.
    QPalette grey = button->palette();
    grey.setColor(QPalette::ButtonText, QColor(kGreyedText));
    button->setPalette(grey);
    button->setToolTip(QString::fromUtf8(look.why));
}

// For STATE_RAM_LOADED this returns the "needs RAM" text, which is never shown because the button
// acts then.
const char *flashSaveWhy(int state) {
    if (state == STATE_UNLOADED)
        return msg::looks::kNeedsLaserFile;
    return state == STATE_FLASH_SAVED ? msg::looks::kFlashSaveDone : msg::looks::kFlashSaveNeedsRam;
}

void showLampTip(int control, const char *tip) {
    if (QWidget *lamp = panelControl(panelHandle, control))
        lamp->setToolTip(QString::fromUtf8(tip));
}

} // namespace

void showActionLooks() {
    const int state = controllerState;
    // Relies on the order of the state values: unloaded is -1, and ready, RAM loaded and flash
    // saved are 0, 1 and 2.
    const bool loaded = state >= STATE_READY;
    using namespace msg::looks;
    showButton({"RAM_LOAD_CALLBACK", loaded, kNeedsLaserFile});
    showButton({"FLASH_LOAD_CALLBACK", state == STATE_RAM_LOADED, flashSaveWhy(state)});
    showButton({"FLASH_TEST_CALLBACK", loaded, kNeedsLaserFile});
    showButton({"RESET_CALLBACK", loaded, kNeedsLaserFile});
    showLampTip(PANEL_READY_LED, readyLampTip(state));
    showLampTip(PANEL_RUN_LED, runLampTip(state));
}
