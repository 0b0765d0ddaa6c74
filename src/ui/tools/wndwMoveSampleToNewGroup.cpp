#include "ui/tools/wndwMoveSampleToNewGroup.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
constexpr int kWidth = 540;
constexpr int kHeight = 412;
// The group box's corner: its controls are given in window coordinates.
constexpr QPoint kBoxOrigin(20, 20);

template <class T>
T* named(T* control, const char* name, QRect windowRect, bool inBox)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(inBox ? windowRect.translated(-kBoxOrigin) : windowRect);
    return control;
}

} // namespace

wndwMoveSampleToNewGroup::wndwMoveSampleToNewGroup(Instrument& instrument, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_instrument(instrument)
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwMoveSampleToNewGroup::Layout()
{
    setObjectName(QStringLiteral("wndwMoveSampleToNewGroup"));
    setWindowTitle(QStringLiteral("Move zones to new group"));
    setFixedSize(kWidth, kHeight);
}

void wndwMoveSampleToNewGroup::CreateControls()
{
    _CreateControls0();
}

void wndwMoveSampleToNewGroup::_CreateControls0()
{
    GroupBox1 = named(new QGroupBox(QStringLiteral("Create a new group with zones that match the following criteria"),
                                    this),
                      "GroupBox1", {20, 20, 500, 341}, false);
    QWidget* box = GroupBox1;

    // The three radio buttons share the box and so exclude one another. A
    // button turned on, by a click or a preset, raises its action.
    rdbtn_MoveOnlySamplesWithText =
        named(new QRadioButton(QStringLiteral("Move only zones with the following text in the file name:"), box),
              "rdbtn_MoveOnlySamplesWithText", {40, 56, 460, 20}, true);
    rdbtn_MoveOnlySamplesWithText->setChecked(true);
    txtFieldTextInFileName = named(new QLineEdit(box), "txtFieldTextInFileName", {59, 88, 441, 22}, true);

    rdbtn_MoveOnlyWithNotes =
        named(new QRadioButton(QStringLiteral("Move only zones that have the following keys as root key:"), box),
              "rdbtn_MoveOnlyWithNotes", {40, 141, 460, 20}, true);
    txtFieldRootKey = named(new QLineEdit(box), "txtFieldRootKey", {59, 173, 441, 22}, true);

    BevelButton1 = named(new QToolButton(box), "BevelButton1", {40, 216, 165, 22}, true);
    BevelButton1->setText(QStringLiteral("Drums: Move hi-hats"));
    BevelButton2 = named(new QToolButton(box), "BevelButton2", {248, 216, 120, 22}, true);
    BevelButton2->setText(QStringLiteral("Stereo: -L"));
    BevelButton3 = named(new QToolButton(box), "BevelButton3", {380, 216, 120, 22}, true);
    BevelButton3->setText(QStringLiteral("Stereo: -R"));
    for (QToolButton* b : {BevelButton1, BevelButton2, BevelButton3})
        b->setFocusPolicy(Qt::StrongFocus);

    rdbtn_MoveOnlyWithVelocity =
        named(new QRadioButton(QStringLiteral("Move only zones triggered by the following velocity value:"), box),
              "rdbtn_MoveOnlyWithVelocity", {40, 274, 460, 20}, true);
    txtFieldVelocityZone = named(new QLineEdit(box), "txtFieldVelocityZone", {59, 306, 441, 22}, true);
    txtFieldVelocityZone->setMaxLength(3);
    txtFieldVelocityZone->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), txtFieldVelocityZone));

    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK", {440, 372, 80, 20}, false);
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel", {20, 372, 80, 20}, false);
    for (QPushButton* b : {btnOK, btnCancel})
        b->setAutoDefault(false);

    lblErgebnis = named(new QLabel(QStringLiteral("no zones match the criteria"), this), "lblErgebnis",
                        {212, 372, 216, 20}, false);
    lblErgebnis->setAlignment(Qt::AlignCenter);

    chkBoxAllGroups =
        named(new QCheckBox(QStringLiteral("All groups"), this), "chkBoxAllGroups", {112, 373, 88, 20}, false);
    ToolWindow::setFont(chkBoxAllGroups, 12);

    auto onTurnedOn = [this](QRadioButton* button, void (wndwMoveSampleToNewGroup::*handler)(QRadioButton*)) {
        connect(button, &QRadioButton::toggled, this, [this, button, handler](bool on) {
            if (on)
                (this->*handler)(button);
        });
    };
    auto onText = [this](QLineEdit* field, void (wndwMoveSampleToNewGroup::*handler)(QLineEdit*)) {
        connect(field, &QLineEdit::textChanged, this, [this, field, handler] { (this->*handler)(field); });
    };
    onTurnedOn(rdbtn_MoveOnlySamplesWithText, &wndwMoveSampleToNewGroup::rdbtn_MoveOnlySamplesWithText_Action);
    onText(txtFieldTextInFileName, &wndwMoveSampleToNewGroup::txtFieldTextInFileName_TextChange);
    onTurnedOn(rdbtn_MoveOnlyWithNotes, &wndwMoveSampleToNewGroup::rdbtn_MoveOnlyWithNotes_Action);
    onText(txtFieldRootKey, &wndwMoveSampleToNewGroup::txtFieldRootKey_TextChange);
    connect(BevelButton1, &QToolButton::clicked, this, [this] { BevelButton1_Action(BevelButton1); });
    connect(BevelButton2, &QToolButton::clicked, this, [this] { BevelButton2_Action(BevelButton2); });
    connect(BevelButton3, &QToolButton::clicked, this, [this] { BevelButton3_Action(BevelButton3); });
    onTurnedOn(rdbtn_MoveOnlyWithVelocity, &wndwMoveSampleToNewGroup::rdbtn_MoveOnlyWithVelocity_Action);
    onText(txtFieldVelocityZone, &wndwMoveSampleToNewGroup::txtFieldVelocityZone_TextChange);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Action(btnOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Action(btnCancel); });
    connect(chkBoxAllGroups, &QCheckBox::clicked, this, [this] { chkBoxAllGroups_Action(chkBoxAllGroups); });

    ToolWindow::chainTabOrder({rdbtn_MoveOnlySamplesWithText, txtFieldTextInFileName, rdbtn_MoveOnlyWithNotes,
                               txtFieldRootKey, BevelButton1, BevelButton2, BevelButton3, rdbtn_MoveOnlyWithVelocity,
                               txtFieldVelocityZone, btnOK, btnCancel, chkBoxAllGroups});
}

// ---- criterion controls and presets ----

void wndwMoveSampleToNewGroup::rdbtn_MoveOnlySamplesWithText_Action(QRadioButton*)
{
    AktualisiereOberflaecheDesFensters();
}

void wndwMoveSampleToNewGroup::txtFieldTextInFileName_TextChange(QLineEdit*)
{
    AktualisiereDieAnzahl();
}

void wndwMoveSampleToNewGroup::rdbtn_MoveOnlyWithNotes_Action(QRadioButton*)
{
    AktualisiereOberflaecheDesFensters();
}

void wndwMoveSampleToNewGroup::txtFieldRootKey_TextChange(QLineEdit*)
{
    AktualisiereDieAnzahl();
}

void wndwMoveSampleToNewGroup::rdbtn_MoveOnlyWithVelocity_Action(QRadioButton*)
{
    AktualisiereOberflaecheDesFensters();
}

void wndwMoveSampleToNewGroup::txtFieldVelocityZone_TextChange(QLineEdit*)
{
    AktualisiereDieAnzahl();
}

void wndwMoveSampleToNewGroup::BevelButton1_Action(QToolButton*)
{
    // The closed, pedal and open hi-hats of the General MIDI drum map.
    rdbtn_MoveOnlyWithNotes->setChecked(true);
    txtFieldTextInFileName->clear();
    txtFieldRootKey->setText(QStringLiteral("42 44 46"));
}

void wndwMoveSampleToNewGroup::setStereoPreset(const QString& text)
{
    rdbtn_MoveOnlySamplesWithText->setChecked(true);
    txtFieldTextInFileName->setText(text);
    txtFieldRootKey->clear();
}

void wndwMoveSampleToNewGroup::BevelButton2_Action(QToolButton*)
{
    setStereoPreset(QStringLiteral("-L"));
}

void wndwMoveSampleToNewGroup::BevelButton3_Action(QToolButton*)
{
    setStereoPreset(QStringLiteral("-R"));
}

// ---- OK, Cancel, All groups, opening ----

void wndwMoveSampleToNewGroup::btnOK_Action(QPushButton*)
{
    qint64 moved = -1;
    App::runGuarded([this, &moved] { moved = MoveZonesToNewGroup(m_instrument, criterion()); });
    // The list the message names stays for mending.
    if (moved == kUnreadableRootKeys) {
        txtFieldRootKey->setFocus();
        return;
    }
    close();
}

void wndwMoveSampleToNewGroup::btnCancel_Action(QPushButton*)
{
    close();
}

void wndwMoveSampleToNewGroup::chkBoxAllGroups_Action(QCheckBox*)
{
    AktualisiereDieAnzahl();
}

void wndwMoveSampleToNewGroup::Event_Open()
{
    App::keepBelowMenuBar(this);
    AktualisiereOberflaecheDesFensters();
    txtFieldTextInFileName->setFocus();
}

// ---- surface and count ----

MoveCriterion wndwMoveSampleToNewGroup::criterion() const
{
    MoveCriterion c;
    c.allGroups = chkBoxAllGroups->isChecked();
    if (rdbtn_MoveOnlySamplesWithText->isChecked()) {
        c.kind = MoveCriterion::Kind::FileName;
        c.text = txtFieldTextInFileName->text();
    } else if (rdbtn_MoveOnlyWithVelocity->isChecked()) {
        c.kind = MoveCriterion::Kind::Velocity;
        c.text = txtFieldVelocityZone->text();
    } else if (rdbtn_MoveOnlyWithNotes->isChecked()) {
        c.kind = MoveCriterion::Kind::RootKeys;
        c.text = txtFieldRootKey->text();
    }
    return c;
}

qint64 wndwMoveSampleToNewGroup::WievieleZonenSindBetroffen() const
{
    return ::WievieleZonenSindBetroffen(m_instrument, criterion());
}

void wndwMoveSampleToNewGroup::AktualisiereOberflaecheDesFensters()
{
    const std::pair<QRadioButton*, QLineEdit*> pairs[] = {
        {rdbtn_MoveOnlySamplesWithText, txtFieldTextInFileName},
        {rdbtn_MoveOnlyWithNotes, txtFieldRootKey},
        {rdbtn_MoveOnlyWithVelocity, txtFieldVelocityZone},
    };
    for (const auto& [button, field] : pairs) {
        field->setEnabled(button->isChecked());
        if (button->isChecked())
            field->setFocus();
    }
    AktualisiereDieAnzahl();
}

void wndwMoveSampleToNewGroup::AktualisiereDieAnzahl()
{
    const qint64 count = WievieleZonenSindBetroffen();
    const QString text = count == 0 ? QStringLiteral("no zones match the criteria")
        : count == 1                ? QStringLiteral("1 zone matches the criteria")
                                    : QString::number(count) + QLatin1String(" zones match the criteria");
    if (lblErgebnis->text() != text)
        lblErgebnis->setText(text);
}
