#include "platform/panel_widgets.h"

#include "platform/exact_spinbox.h"
#include "platform/lamp_widget.h"
#include "platform/panel_file_guard.h"
#include "platform/plan_plot.h"
#include "platform/ui_messages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QUiLoader>

namespace {

// QUiLoader looks for Designer plugins under every library path while it is
// constructed. The panel needs none (with them come Qt Quick and QML), so the
// paths are empty for that moment and restored at once: style and
// image-format plugins still load later.
class NoLibraryPaths {
  public:
    NoLibraryPaths() : saved_(QCoreApplication::libraryPaths()) {
        QCoreApplication::setLibraryPaths({});
    }
    ~NoLibraryPaths() { QCoreApplication::setLibraryPaths(saved_); }
    NoLibraryPaths(const NoLibraryPaths &) = delete;
    NoLibraryPaths &operator=(const NoLibraryPaths &) = delete;

  private:
    QStringList saved_;
};

// Double fields hold the program's values exactly, so QDoubleSpinBox is made
// as the layer's own field.
class PanelUiLoader : public QUiLoader {
  public:
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override {
        QWidget *w = nullptr;
        if (className == QLatin1String("LampWidget"))
            w = new LampWidget(parent);
        else if (className == QLatin1String("QDoubleSpinBox"))
            w = new ExactDoubleSpinBox(parent);
        else if (className == QLatin1String("PlanPlot"))
            w = new PlanPlot(parent);
        else
            return QUiLoader::createWidget(className, parent, name);
        w->setObjectName(name);
        return w;
    }

    // The classes the loader makes; Designer's "Line" is a QFrame it makes
    // without listing it.
    QStringList widgetClasses() const {
        QStringList classes = availableWidgets();
        classes << QStringLiteral("Line") << QStringLiteral("LampWidget")
                << QStringLiteral("PlanPlot");
        return classes;
    }
};

std::unique_ptr<PanelUiLoader> makeLoader() {
    const NoLibraryPaths noPlugins;
    return std::make_unique<PanelUiLoader>();
}

} // namespace

std::unique_ptr<QWidget> buildPanelWidgets(const QByteArray &bytes, QString *error) {
    const std::unique_ptr<PanelUiLoader> loader = makeLoader();
    if (const QString fault = panelFileFault(bytes, loader->widgetClasses()); !fault.isEmpty()) {
        if (error != nullptr)
            *error = fault;
        return nullptr;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> root(loader->load(&buffer));
    if (!root && error != nullptr)
        *error = QString::fromUtf8(msg::ui::kPanelFileNotBuilt).arg(loader->errorString());
    return root;
}
