// The real Load dialog, offscreen: the folder it opens in when its default
// folder is not on this machine, and its empty file-name box.
#include "app/callbacks.h"
#include "app/laser_file.h"
#include "app/panel.h"
#include "tests/app/app_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

struct DialogSeen {
    bool shown = false;
    QString folder;
    QString nameBox;
    QStringList filters;
};

// Opens the Load dialog from the menu's procedure, notes what it shows,
// cancels it and answers the pop-up that follows.
DialogSeen openAndCancel() {
    DialogSeen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            seen.shown = true;
            seen.folder = dialog->directory().absolutePath();
            seen.filters = dialog->nameFilters();
            if (auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                seen.nameBox = box->text();
            else
                seen.nameBox = QStringLiteral("<no file-name box>");
            dialog->reject();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start();
    LSET_LOAD_CALLBACK(0, 0, nullptr, 0);
    return seen;
}

TEST_F(ProgramPanel, LoadDialogFallsBackToTheLastLaserFolderThenTheWorkingFolder) {
    QTemporaryDir work;
    QTemporaryDir lab;
    ASSERT_TRUE(work.isValid() && lab.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));

    const DialogSeen first = openAndCancel();
    EXPECT_TRUE(first.shown);
    // The 352-byte form first, the JSON form beside it, then any file.
    EXPECT_EQ(first.filters,
              (QStringList{QStringLiteral("*.laser (*.laser)"), QStringLiteral("*.json (*.json)"),
                           QStringLiteral("All files (*)")}));
    EXPECT_EQ(first.folder, QDir(work.path()).absolutePath());
    EXPECT_EQ(first.nameBox, QString());

    const QString file = lab.filePath(QStringLiteral("lab.laser"));
    writeFile(file, laserImage({"A", "B", "C", "D"}));
    LoadLaserData(file.toLocal8Bit().constData());
    ASSERT_EQ(controllerState, STATE_READY);

    const DialogSeen second = openAndCancel();
    EXPECT_TRUE(second.shown);
    EXPECT_EQ(second.folder, QDir(lab.path()).absolutePath());
    EXPECT_EQ(second.nameBox, QString());
    QDir::setCurrent(before);
}

// The dialog is asked for as ever (pattern "*.laser", an empty type list);
// the JSON form is offered beside it, for the Load dialog alone.
TEST_F(ProgramPanel, LoadDialogOffersTheJsonFormBesideTheLaserPattern) {
    PopupRecorder popups;
    LSET_LOAD_CALLBACK(0, 0, nullptr, 0);
    ASSERT_FALSE(popups.events.empty());
    const PopupEvent &load = popups.events[0];
    EXPECT_EQ(load.kind, PopupEvent::Kind::FileSelect);
    EXPECT_EQ(load.defaultFileSpec, "*.laser");
    EXPECT_EQ(load.fileTypeList, "");
    EXPECT_EQ(load.extraFileTypes, "*.json");

    popups.events.clear();
    LSET_SAVE_CALLBACK(0, 0, nullptr, 0);
    ASSERT_EQ(popups.events.size(), 1u);
    EXPECT_EQ(popups.events[0].extraFileTypes, "");
}

} // namespace
