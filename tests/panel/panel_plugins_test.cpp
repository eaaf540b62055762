// The panel loader builds the panel from Qt's own widget classes and the
// layer's two, and loads no Designer plugin (with them come Qt Quick and
// QML); the library paths are the same afterwards, for the plugins that the
// program does load later.
#include "platform/userint.h"
#include "tests/panel/platform_panel_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUiLoader>
#include <gtest/gtest.h>

namespace {

// Designer plugins that a QUiLoader would find under the library paths.
QStringList designerPluginsOnDisk() {
    QStringList plugins;
    for (const QString &path : QCoreApplication::libraryPaths()) {
        const QDir dir(path + QStringLiteral("/designer"));
        for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files))
            plugins << f.canonicalFilePath();
    }
    return plugins;
}

// Files mapped into this process, as /proc lists them.
QStringList mappedFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList files;
    // A process maps a few thousand regions at most; the bound is far above.
    const QList<QByteArray> lines = maps.read(16 * 1024 * 1024).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0)
            files << QString::fromLocal8Bit(line.mid(slash));
    }
    return files;
}

int countMapped(const QStringList &plugins) {
    const QStringList mapped = mappedFiles();
    int n = 0;
    for (const QString &plugin : plugins)
        n += mapped.contains(plugin) ? 1 : 0;
    return n;
}

TEST(PanelLoaderPlugins, LoadsNoDesignerPluginAndRestoresTheLibraryPaths) {
    const QStringList plugins = designerPluginsOnDisk();
    ASSERT_FALSE(plugins.isEmpty())
        << "no Designer plugin is installed, so none could be loaded (scripts/install-deps "
           "installs designer-qt6)";
    const QStringList paths = QCoreApplication::libraryPaths();
    ASSERT_EQ(countMapped(plugins), 0) << "loaded before the panel";

    const int panel = LoadPanel(0, paneltest::sourcePanelPath().toLocal8Bit().constData(), 1);
    ASSERT_GE(panel, 0);
    EXPECT_EQ(countMapped(plugins), 0) << plugins.join(' ').toStdString();
    EXPECT_EQ(QCoreApplication::libraryPaths(), paths);
    // Plugins of other kinds are still found through the restored paths.
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("ico"));
    DiscardPanel(panel);

    // The check sees a plugin once one is loaded: a loader made with the
    // library paths in place maps them.
    { const QUiLoader plain; }
    EXPECT_GT(countMapped(plugins), 0);
}

} // namespace
