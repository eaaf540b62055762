// The bare side of the panel figure: the widgets of the panel file, made by
// compiled code (uic's translation of the same file), in a plain
// QApplication. No run-time layer, no file reading, no callbacks: what a Qt
// Widgets window with the panel's controls costs to reach its first frame.
#include "platform/first_frame_probe.h"
#include "ui_Orvendel.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    Ui_OrvendelPanel panel;
    panel.setupUi(&window);
    armFirstFrameProbe();
    window.show();
    return QApplication::exec();
}
