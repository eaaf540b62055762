#include "platform/first_frame_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <unistd.h>

namespace {

constexpr char kProbeVariable[] = "ORVENDEL_FIRST_FRAME_PROBE";
constexpr char kFirstFrameLine[] = "first frame\n";

// Watches every event of the application for the first paint. The frame is
// complete once the repaint that delivers that event has returned to the
// event loop, so the report is queued behind it.
class FirstFrameProbe : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &FirstFrameProbe::report, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    // Written straight to the descriptor: the reader times its arrival, so
    // it must not wait in a stdio buffer.
    static void report() {
        [[maybe_unused]] const ssize_t written =
            ::write(STDOUT_FILENO, kFirstFrameLine, sizeof kFirstFrameLine - 1);
        QCoreApplication::exit(0);
    }
};

} // namespace

void armFirstFrameProbe() {
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr || qEnvironmentVariableIsEmpty(kProbeVariable))
        return;
    // Owned by the application, which outlives every window.
    app->installEventFilter(new FirstFrameProbe(app));
}
