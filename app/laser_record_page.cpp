/*
 * Builds the form for one laser's record and turns its boxes back into a record on demand. Typed
 * values are not stored apart from the boxes: read() copies loaded_, overlays what the boxes
 * changed, and record(), problems() and showFlags() each work from such a fresh reading. A change
 * in a text box or charge pump choice runs showFlags(), which marks the faulty boxes and then
 * calls changed. The conversation ending stays outside the record and follows host and port
 * through followController() until the operator picks one. Each box is filled before its signals
 * are connected, because the slots read the whole form.
 */
#include "app/laser_record_page.h"

#include "app/core/controller_settings.h"
#include "app/core/cp1252.h"
#include "app/laser_editor_messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

namespace {

// Marks a box whose value is on show with the loaded value out of the accepted
// set; the value goes once the operator chooses an accepted one.
constexpr char HOLDS_OUT_OF_SET[] = "holdsOutOfSet";

// This order decides which flagged box takes the focus and how the checks' faults are listed. A
// field left out here would be neither marked nor reported.
constexpr std::array ALL_FIELDS = {LaserField::Name,     LaserField::Host,  LaserField::Port,
                                   LaserField::DdsClock, LaserField::Spare, LaserField::Cp1,
                                   LaserField::Cp2,      LaserField::Cp3};

// The endings in the order of their items on the page.
constexpr TcpEnding ENDINGS[] = {TcpEnding::Acknowledged, TcpEnding::Close, TcpEnding::Reset};
// Guards the count only: addEndings() pairs the two arrays by index, so a swapped order would
// still compile and put the wrong text on an ending.
static_assert(std::size(ENDINGS) == std::size(msg::editor::kEndingItems));

// Used both to fill a box and to test whether it still shows the loaded text, so the two
// conversions cannot drift apart.
std::string shownText(const char (&field)[LASER_TEXT_FIELD]) {
    return cp1252ToUtf8(laserText(field));
}

std::string textOf(const QLineEdit *box) {
    return box->text().toStdString();
}

// A name or host: the loaded bytes while the box shows them, else the typed
// text (the validator took only encodable text).
void readText(const QLineEdit *box, const char (&loaded)[LASER_TEXT_FIELD],
              char (&out)[LASER_TEXT_FIELD]) {
    const std::string text = textOf(box);
    // The early return relies on `out` already holding the loaded bytes, as read() arranges by
    // starting from a copy of loaded_.
    if (text == shownText(loaded))
        return;
    const Cp1252Text encoded = utf8ToCp1252(text);
    setLaserText(out, encoded.ok ? encoded.bytes : std::string());
}

void mark(QWidget *w, bool flagged, const std::string &why) {
    // showFlags() visits each field at every change, so an unchanged mark skips the restyling. A
    // widget never marked has no property, which reads as false.
    if (w->property("flagged").toBool() == flagged && w->toolTip().toStdString() == why)
        return;
    w->setProperty("flagged", flagged);
    w->setToolTip(QString::fromStdString(why));
    // A style sheet reads dynamic properties only when the widget is polished.
    w->style()->unpolish(w);
    w->style()->polish(w);
}

QLineEdit *numberBox(const std::string &shown, LaserNumberValidator::Kind kind, QWidget *parent) {
    auto *box = new QLineEdit(QString::fromStdString(shown), parent);
    // The box is the validator's parent and deletes it.
    box->setValidator(new LaserNumberValidator(kind, box));
    return box;
}

} // namespace

LaserRecordPage::LaserRecordPage(int laser, const LaserProperty &loaded, RefusalNote note,
                                 QWidget *parent)
    : QWidget(parent), laser_(laser), loaded_(loaded) {
    using Kind = LaserNumberValidator::Kind;
    setObjectName(QStringLiteral("laser%1").arg(laser));
    name_ = new QLineEdit(QString::fromStdString(shownText(loaded.name)), this);
    name_->setValidator(new LaserTextValidator(msg::editor::kNameLabel, note, name_));
    host_ = new QLineEdit(QString::fromStdString(shownText(loaded.host)), this);
    host_->setValidator(new LaserTextValidator(msg::editor::kHostLabel, note, host_));
    port_ = numberBox(std::to_string(loaded.port), Kind::Whole, this);
    clock_ = numberBox(laserNumberText(loaded.ddsClock), Kind::Real, this);
    spare_ = numberBox(laserNumberText(loaded.spare), Kind::Real, this);
    cp1_ = new QComboBox(this);
    cp2_ = new QComboBox(this);
    cp3_ = new QComboBox(this);
    ending_ = new QComboBox(this);
    addEndings();
    addChoices(cp1_, kCpSetting1Choices, std::size(kCpSetting1Choices), loaded.cpSetting1);
    addChoices(cp2_, kCpSetting2Choices, std::size(kCpSetting2Choices), loaded.cpSetting2);
    addChoices(cp3_, kCpSetting3Choices, std::size(kCpSetting3Choices), loaded.cpSetting3);
    unusedNote_ = new QLabel(QString::fromUtf8(msg::editor::kUnusedNote), this);
    unusedNote_->setObjectName(QStringLiteral("unusedNote"));

    namespace m = msg::editor;
    auto *form = new QFormLayout;
    const std::pair<const char *, QWidget *> rows[] = {
        {m::kNameLabel, name_},     {m::kHostLabel, host_},   {m::kPortLabel, port_},
        {m::kEndingLabel, ending_}, {m::kClockLabel, clock_}, {m::kSpareLabel, spare_},
        {m::kCp1Label, cp1_},       {m::kCp2Label, cp2_},     {m::kCp3Label, cp3_}};
    for (const auto &[label, field] : rows)
        form->addRow(QString::fromUtf8(label), field);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(unusedNote_);
    column->addStretch();

    name_->setObjectName(QStringLiteral("name"));
    host_->setObjectName(QStringLiteral("host"));
    port_->setObjectName(QStringLiteral("port"));
    clock_->setObjectName(QStringLiteral("ddsClock"));
    spare_->setObjectName(QStringLiteral("spare"));
    cp1_->setObjectName(QStringLiteral("cp1"));
    cp2_->setObjectName(QStringLiteral("cp2"));
    cp3_->setObjectName(QStringLiteral("cp3"));
    ending_->setObjectName(QStringLiteral("ending"));
    // For host and port this connection comes before followController's, and Qt calls slots in the
    // order of connection: flags first, then the ending.
    for (QLineEdit *box : {name_, host_, port_, clock_, spare_})
        connect(box, &QLineEdit::textChanged, this, [this, note, box] {
            showFlags();
            // A cut is told once the field shows what it holds, after the
            // change that cleared the previous note.
            const auto *text = dynamic_cast<const LaserTextValidator *>(box->validator());
            // Number boxes carry another validator type, so the cast gives null and there is no
            // cut to tell.
            const std::string cut = text != nullptr ? text->takeCutNote(box->text()) : "";
            if (!cut.empty() && note)
                note(cut);
        });
    for (QLineEdit *box : {host_, port_})
        connect(box, &QLineEdit::textChanged, this, &LaserRecordPage::followController);
    // Marks faults the record was loaded with. `changed` is still empty at this point, so nobody
    // is called.
    showFlags();
}

std::string LaserRecordPage::shownName() const {
    return name_->text().toStdString();
}

void LaserRecordPage::addEndings() {
    for (std::size_t i = 0; i < std::size(ENDINGS); ++i) {
        const msg::editor::EndingItem &item = msg::editor::kEndingItems[i];
        ending_->addItem(QString::fromUtf8(item.text), static_cast<int>(ENDINGS[i]));
        ending_->setItemData(static_cast<int>(i), QString::fromUtf8(item.tip), Qt::ToolTipRole);
    }
    // The box itself tells what the ending on show takes as delivered.
    const auto showTip = [this] {
        ending_->setToolTip(ending_->currentData(Qt::ToolTipRole).toString());
    };
    connect(ending_, &QComboBox::currentIndexChanged, this, showTip);
    // The first ending is set before the picking slot below is connected; otherwise showing the
    // file's value could count as the operator's pick.
    showFileEnding(loaded_); // what controllers.json holds for the loaded record
    showTip();
    // Once true, endingPicked_ stays true. Changes made while following_ is set come from
    // followController() and do not count.
    connect(ending_, &QComboBox::currentIndexChanged, this,
            [this] { endingPicked_ = endingPicked_ || !following_; });
}

// A host or port typed names another controller: unless the operator picked
// an ending here, the box shows the one the file holds for it, so that OK
// never writes over that controller's setting unasked.
void LaserRecordPage::followController() {
    if (endingPicked_)
        return;
    // setCurrentIndex emits its signal before it returns, so the flag covers just this change.
    following_ = true;
    // While the port's text is no number, the lookup uses the loaded port: with 50101 loaded and
    // "-" typed, it asks for the typed host at 50101.
    showFileEnding(read().record);
    following_ = false;
}

void LaserRecordPage::showFileEnding(const LaserProperty &r) {
    const TcpEnding held = deliveryEndingFor(laserText(r.host), r.port);
    ending_->setCurrentIndex(ending_->findData(static_cast<int>(held)));
}

TcpEnding LaserRecordPage::ending() const {
    return static_cast<TcpEnding>(ending_->currentData().toInt());
}

void LaserRecordPage::addChoices(QComboBox *box, const int *choices, std::size_t count,
                                 int loaded) {
    // A loaded value outside the choices becomes item 0. With choices 0, 20, 40, 60 and 30 loaded,
    // the items are 30, 0, 20, 40, 60; choosing 20 removes the 30 and leaves 20 at index 1.
    const bool accepted = std::find(choices, choices + count, loaded) != choices + count;
    if (!accepted)
        box->addItem(QString::number(loaded), loaded); // shown as it is, flagged
    for (std::size_t i = 0; i < count; ++i)
        box->addItem(QString::number(choices[i]), choices[i]);
    box->setCurrentIndex(box->findData(loaded));
    box->setProperty(HOLDS_OUT_OF_SET, !accepted);
    // `activated` fires only for the operator's own choice, not for setCurrentIndex. Choosing item
    // 0 again keeps the loaded value.
    connect(box, &QComboBox::activated, this, [box] {
        if (box->property(HOLDS_OUT_OF_SET).toBool() && box->currentIndex() != 0) {
            box->setProperty(HOLDS_OUT_OF_SET, false);
            box->removeItem(0);
        }
    });
    // Connected last: filling the box also changes its index, and showFlags() would then use
    // unusedNote_ before the constructor has created it.
    connect(box, &QComboBox::currentIndexChanged, this, [this] { showFlags(); });
}

LaserRecordPage::Reading LaserRecordPage::read() const {
    Reading r{loaded_, {}};
    readText(name_, loaded_.name, r.record.name);
    readText(host_, loaded_.host, r.record.host);
    // The text is compared before it is parsed, so only an altered box is parsed. A failed parse
    // leaves the loaded port in the record and reports the field as unreadable; an emptied box
    // gives 0.
    if (textOf(port_) != std::to_string(loaded_.port) &&
        !parseWholeText(textOf(port_), r.record.port))
        r.unreadable.add(LaserField::Port);
    const std::pair<QLineEdit *, double LaserProperty::*> reals[] = {
        {clock_, &LaserProperty::ddsClock}, {spare_, &LaserProperty::spare}};
    // Comparing the shown text rather than the value keeps the exact loaded double, even where its
    // text would not parse back to the same bits.
    for (const auto &[box, member] : reals)
        if (textOf(box) != laserNumberText(loaded_.*member) &&
            !parseRealText(textOf(box), r.record.*member))
            r.unreadable.add(box == clock_ ? LaserField::DdsClock : LaserField::Spare);
    // The item data carries an out-of-set loaded value too, so it comes back unchanged until
    // another is chosen.
    r.record.cpSetting1 = cp1_->currentData().toInt();
    r.record.cpSetting2 = cp2_->currentData().toInt();
    r.record.cpSetting3 = cp3_->currentData().toInt();
    return r;
}

// A number box that cannot be read yields its loaded value here without any sign of it; problems()
// is what tells.
LaserProperty LaserRecordPage::record() const {
    return read().record;
}

std::string LaserRecordPage::unreadableProblem(LaserField f) const {
    namespace m = msg::editor;
    if (f == LaserField::Port)
        return m::mustBeNumber(m::kPortLabel, m::kPortRule, textOf(port_));
    if (f == LaserField::DdsClock)
        return m::mustBeNumber(m::kClockLabel, m::kClockRule, textOf(clock_));
    // The remaining case is Spare, since read() adds only Port, DdsClock and Spare to the
    // unreadable set.
    return m::mustBeNumber(m::kSpareLabel, m::kSpareRule, textOf(spare_));
}

// A flagged field's fault, in the dialog's labels, with what it holds.
std::string LaserRecordPage::fieldProblem(LaserField f, const LaserProperty &r) const {
    namespace m = msg::editor;
    const auto text = [](const char(&field)[LASER_TEXT_FIELD]) {
        const std::string bytes = laserText(field);
        // Windows-1252 has one byte per character, so the count is taken before the conversion; in
        // UTF-8 an "é" would count as two.
        return m::heldText(cp1252ToUtf8(bytes), bytes.size());
    };
    switch (f) {
    case LaserField::Name:
        return m::mustBe(m::kNameLabel, m::kTextRule, text(r.name));
    case LaserField::Host:
        return m::mustBe(m::kHostLabel, m::kTextRule, text(r.host));
    case LaserField::Port:
        return m::mustBe(m::kPortLabel, m::kPortRule, std::to_string(r.port));
    case LaserField::DdsClock:
        return m::mustBe(m::kClockLabel, m::kClockRule, laserNumberText(r.ddsClock));
    case LaserField::Spare:
        return m::mustBe(m::kSpareLabel, m::kSpareRule, laserNumberText(r.spare));
    case LaserField::Cp1:
        return m::mustBe(m::kCp1Label, m::kCp1Rule, std::to_string(r.cpSetting1));
    case LaserField::Cp2:
        return m::mustBe(m::kCp2Label, m::kCp2Rule, std::to_string(r.cpSetting2));
    case LaserField::Cp3:
        return m::mustBe(m::kCp3Label, m::kCp3Rule, std::to_string(r.cpSetting3));
    }
    return {};
}

// The faults of one field: its text is no number, or the checks flag it.
std::vector<std::string> LaserRecordPage::fieldProblems(LaserField f, const Reading &r) const {
    // Tested before the checks, because the record holds the loaded value for such a field and
    // they would judge a number that is not on show.
    if (r.unreadable.has(f))
        return {unreadableProblem(f)};
    if (!flaggedLaserFields(r.record).has(f))
        return {};
    return {fieldProblem(f, r.record)};
}

std::vector<std::string> LaserRecordPage::problems() const {
    const Reading r = read();
    std::vector<std::string> out;
    // Unreadable numbers lead the list: a port of "-" comes before an overlong name, although Name
    // precedes Port in ALL_FIELDS. The second loop skips these fields so that none is told twice.
    for (LaserField f : {LaserField::Port, LaserField::DdsClock, LaserField::Spare})
        if (r.unreadable.has(f))
            out.push_back(unreadableProblem(f));
    for (LaserField f : ALL_FIELDS)
        if (!r.unreadable.has(f))
            for (std::string &fault : fieldProblems(f, r))
                out.push_back(std::move(fault));
    return out;
}

// Callers use the result without a null test, so a field added to ALL_FIELDS needs its case here.
QWidget *LaserRecordPage::fieldWidget(LaserField f) const {
    switch (f) {
    case LaserField::Name:
        return name_;
    case LaserField::Host:
        return host_;
    case LaserField::Port:
        return port_;
    case LaserField::DdsClock:
        return clock_;
    case LaserField::Spare:
        return spare_;
    case LaserField::Cp1:
        return cp1_;
    case LaserField::Cp2:
        return cp2_;
    case LaserField::Cp3:
        return cp3_;
    }
    return nullptr;
}

// Goes by the marks showFlags() last set instead of reading the form again, and by ALL_FIELDS
// order, so the box found need not belong to the first entry of problems().
QWidget *LaserRecordPage::firstFlaggedField() const {
    for (LaserField f : ALL_FIELDS)
        if (fieldWidget(f)->property("flagged").toBool())
            return fieldWidget(f);
    return nullptr;
}

void LaserRecordPage::showFlags() {
    const Reading r = read();
    for (LaserField f : ALL_FIELDS) {
        const std::vector<std::string> why = fieldProblems(f, r);
        mark(fieldWidget(f), !why.empty(), why.empty() ? std::string() : why.front());
    }
    // The flags and this note are settled before `changed` runs, so its receiver can query the
    // page in its new state.
    unusedNote_->setVisible(laserRecordUnused(r.record));
    if (changed)
        changed();
}
