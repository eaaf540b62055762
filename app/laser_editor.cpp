#include "app/laser_editor.h"

#include "app/core/controller_settings.h"
#include "app/core/cp1252.h"
#include "app/core/laser_checks.h"
#include "app/laser_editor_messages.h"
#include "app/laser_record_page.h"
#include "platform/userint.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Fields that hold a value a controller cannot use.
constexpr char FLAGGED_STYLE[] = "QLineEdit[flagged=\"true\"], QComboBox[flagged=\"true\"] "
                                 "{ background-color: #ffd5d5; }";

// Null when no window is active or the active one is hidden; the editor then opens as a top-level
// window without a parent.
QWidget *dialogParent() {
    QWidget *w = QApplication::activeWindow();
    return w != nullptr && w->isVisible() ? w : nullptr;
}

} // namespace

LaserEditorDialog::LaserEditorDialog(const LaserProperty (&table)[LASER_COUNT], QWidget *parent)
    : QDialog(parent), tabs_(new QTabWidget(this)), noteIcon_(new QLabel(this)),
      note_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QString::fromUtf8(msg::editor::kTitle));
    setStyleSheet(QString::fromLatin1(FLAGGED_STYLE));
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);
    noteIcon_->setObjectName(QStringLiteral("noteIcon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    noteIcon_->setPixmap(style()
                             ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                             .pixmap(iconSize, iconSize));
    noteIcon_->hide();
    const RefusalNote refused = [this](const std::string &why) {
        note_->setText(QString::fromStdString(why));
        noteIcon_->setVisible(!why.empty());
    };
    for (int i = 0; i < LASER_COUNT; ++i) {
        pages_[i] = new LaserRecordPage(i, table[i], refused, tabs_);
        tabs_->addTab(pages_[i], QString());
        // Set only once the page is built: the page flags its fields in its own constructor, and
        // showTabFlags would then walk over entries of pages_ that are not filled yet.
        pages_[i]->changed = [this] {
            note_->clear();
            noteIcon_->hide();
            showTabFlags();
        };
    }
    // The dialog has no layout yet, so this call sets labels and colours only; fitTabs follows
    // once the layout stands.
    showTabFlags();
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(noteIcon_, 0, Qt::AlignTop);
    noteRow->addWidget(note_, 1);
    auto *column = new QVBoxLayout(this);
    column->addWidget(tabs_);
    column->addLayout(noteRow);
    column->addWidget(buttons_);
    fitTabs();
    connect(buttons_, &QDialogButtonBox::accepted, this, &LaserEditorDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &LaserEditorDialog::reject);
}

void LaserEditorDialog::records(LaserProperty (&table)[LASER_COUNT]) const {
    for (int i = 0; i < LASER_COUNT; ++i)
        table[i] = pages_[i]->record();
}

std::vector<std::string> LaserEditorDialog::problems() const {
    std::vector<std::string> out;
    for (int i = 0; i < LASER_COUNT; ++i) {
        const std::string tab = tabs_->tabText(i).toStdString();
        for (const std::string &fault : pages_[i]->problems())
            out.push_back(msg::editor::onTab(tab, fault));
    }
    return out;
}

std::vector<std::string>
LaserEditorDialog::saveEndings(const LaserProperty (&table)[LASER_COUNT]) const {
    // What the file says is read for every laser before any is written, so
    // that two lasers on one controller compare with the same file.
    TcpEnding held[LASER_COUNT];
    for (int i = 0; i < LASER_COUNT; ++i)
        held[i] = deliveryEndingFor(laserText(table[i].host), table[i].port);
    std::vector<std::string> faults;
    for (int i = 0; i < LASER_COUNT; ++i) {
        const LaserProperty &r = table[i];
        const TcpEnding chosen = pages_[i]->ending();
        if (laserRecordUnused(r) || chosen == held[i])
            continue;
        const std::string why = saveDeliveryEnding(laserText(r.host), r.port, chosen);
        if (!why.empty())
            faults.push_back(msg::editor::endingNotSaved(
                tabs_->tabText(i).toStdString(),
                controllerKey(cp1252ToUtf8(laserText(r.host)), r.port), endingName(chosen), why));
    }
    return faults;
}

// Wide enough that the four tabs show whole, side by side, without the tab
// bar's scroll buttons.
void LaserEditorDialog::fitTabs() {
    const int wanted = tabs_->tabBar()->sizeHint().width(); // the tabs side by side, whole
    const QMargins margins = layout()->contentsMargins();
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int width = wanted + margins.left() + margins.right() + frame;
    // The minimum only grows: a longer name widens the dialog, and a shorter one afterwards does
    // not narrow it again.
    if (minimumWidth() < width)
        setMinimumWidth(width);
}

void LaserEditorDialog::accept() {
    const std::vector<std::string> faults = problems();
    if (faults.empty()) {
        QDialog::accept();
        return;
    }
    std::string text = msg::editor::kRefusedText;
    // kRefusedText ends with a line break, so one is added only before the second and later
    // faults.
    for (std::size_t i = 0; i < faults.size(); ++i)
        text += (i == 0 ? "" : "\n") + faults[i];
    WarningPopup(msg::editor::kRefusedTitle, text.c_str());
    for (int i = 0; i < LASER_COUNT; ++i)
        if (QWidget *field = pages_[i]->firstFlaggedField()) {
            tabs_->setCurrentIndex(i);
            field->setFocus();
            return;
        }
}

void LaserEditorDialog::showTabFlags() {
    // An invalid colour gives the tab back the tab bar's own.
    for (int i = 0; i < LASER_COUNT; ++i) {
        // The label follows the name as it is typed, and problems() reads it back to lead each
        // fault.
        tabs_->setTabText(i,
                          QString::fromStdString(msg::editor::tabLabel(i, pages_[i]->shownName())));
        tabs_->tabBar()->setTabTextColor(i, pages_[i]->flagged() ? QColor(Qt::red) : QColor());
    }
    if (layout() != nullptr)
        fitTabs();
}

bool editLaserTable(LaserProperty (&table)[LASER_COUNT]) {
    LaserEditorDialog dialog(table, dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.records(table);
    const std::vector<std::string> faults = dialog.saveEndings(table);
    if (!faults.empty()) {
        std::string text = msg::editor::kEndingNotSavedText;
        for (std::size_t i = 0; i < faults.size(); ++i)
            text += (i == 0 ? "" : "\n") + faults[i];
        MessagePopup(msg::editor::kEndingNotSavedTitle, text.c_str());
    }
    return true;
}
