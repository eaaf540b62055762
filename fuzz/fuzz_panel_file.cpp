// The panel file's path to widgets (the checks against hostile files, then
// Qt's form loader) on arbitrary file contents, offscreen. A file it takes
// gives a top-level widget and no reason; a file the checks refuse gives no
// widget and a reason that names the line it stands on. Nothing it reads may
// crash it, however deep or strange.
#include "fuzz/fuzz_check.h"
#include "platform/panel_widgets.h"
#include "platform/ui_messages.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings about odd property values would drown libFuzzer's output.
    qInstallMessageHandler(dropMessage);
    // Never destroyed: libFuzzer ends with exit(), and a QApplication
    // destroyed among the other statics then, after Qt's icon-theme cache
    // that a form's themed icon fills, crashes in Qt's own clean-up. The
    // program itself ends its application before exit.
    static QApplication &app = *new QApplication(*argc, *argv);
    static_cast<void>(app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString why;
    const std::unique_ptr<QWidget> root = buildPanelWidgets(bytes, &why);
    fuzzRequire((root != nullptr) == why.isEmpty(), "a widget, or else a reason");
    // The checks refuse with the line; the loader itself refuses only what
    // they let through and it still cannot make a widget of.
    static const QString notBuilt =
        QString::fromUtf8(msg::ui::kPanelFileNotBuilt).section(u'%', 0, 0);
    fuzzRequire(root != nullptr || why.startsWith(QLatin1String("line ")) ||
                    why.startsWith(notBuilt),
                "a refusal names its line");
    return 0;
}
