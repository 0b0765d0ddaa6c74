/*
 * Builds the window that changes the tuning of zones by semitones and cents. It has two rows of
 * the same make, each a caption, a text field and a slider that writes into its field. "Do it!"
 * reads both fields, not the sliders, and passes the two numbers to the instrument in one call
 * together with the state of the check box. The window closes itself only when that call reports
 * success.
 */
#include "ui/tools/wndwTuneAllSamplesInGroup.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// Makes a slider running from -range to range and resting at 0; a range of 50 gives -50..50. The
// caller connects valueChanged afterwards, so setting it up here triggers no handler.
QSlider* offsetSlider(QWidget* parent, const char* name, int top, int range)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setGeometry(20, top, 457, 25);
    slider->setRange(-range, range);
    slider->setValue(0);
    slider->setSingleStep(1);
    slider->setPageStep(4);
    slider->setTracking(true);
    return slider;
}

// The caption ends at 20 + 358 = 378, which leaves 20 pixels before the field of the same row at
// 398.
QLabel* rowCaption(QWidget* parent, const char* name, int top, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(20, top, 358, 20);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ToolWindow::setFont(label, 12);
    return label;
}

// The field starts at "0" like its slider, so an untouched row adds nothing. Its right edge, 398 +
// 79 = 477, lines up with the slider's, 20 + 457.
QLineEdit* rowField(QWidget* parent, const char* name, int top)
{
    auto* field = new QLineEdit(QStringLiteral("0"), parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(398, top, 79, 22);
    field->setAlignment(Qt::AlignCenter);
    ToolWindow::setFont(field, 12);
    return field;
}

} // namespace

wndwTuneAllSamplesInGroup::wndwTuneAllSamplesInGroup(Instrument& instrument, QWidget* parent)
    : QDialog(parent), m_ins(instrument)
{
    // The size is fixed before the centring, and Event_Open comes last because it works on the
    // window's place on the screen.
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwTuneAllSamplesInGroup::Layout()
{
    setObjectName(QStringLiteral("wndwTuneAllSamplesInGroup"));
    setWindowTitle(QStringLiteral("Tune / Fine tune all zones"));
    ToolWindow::fixedDialogFrame(this, 497, 197);
}

void wndwTuneAllSamplesInGroup::CreateControls()
{
    _CreateControls0();
}

void wndwTuneAllSamplesInGroup::_CreateControls0()
{
    Slider1 = offsetSlider(this, "Slider1", 46, 24);
    // The handler writes to EditField1, which is created two statements later, so the slider must
    // not be moved in between. The cent row below follows the same order.
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(Slider1); });
    StaticText1 = rowCaption(this, "StaticText1", 14, "Tune all zones / samples (semitones) in current group");
    EditField1 = rowField(this, "EditField1", 14);

    PushButton1 = new QPushButton(QStringLiteral("Do it!"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(398, 152, 79, 22);
    PushButton1->setDefault(true);
    ToolWindow::setFont(PushButton1, 12, true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    chkBoxWorkOnallGroups = new QCheckBox(QStringLiteral("Tune / Fine tune all groups / all zones"), this);
    chkBoxWorkOnallGroups->setObjectName(QStringLiteral("chkBoxWorkOnallGroups"));
    chkBoxWorkOnallGroups->setGeometry(20, 156, 279, 20);
    ToolWindow::setFont(chkBoxWorkOnallGroups, 12);

    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(307, 152, 79, 22);
    PushButton2->setAutoDefault(false);
    ToolWindow::setFont(PushButton2, 12);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

    // The cent row repeats the semitone row 69 pixels lower: the slider moves from 46 to 115,
    // caption and field from 14 to 83. Its limits have to match those used for EditField2 in
    // PushButton1_Action.
    Slider2 = offsetSlider(this, "Slider2", 115, 50);
    connect(Slider2, &QSlider::valueChanged, this, [this] { Slider2_ValueChanged(Slider2); });
    Label1 = rowCaption(this, "Label1", 83, "Fine tune all zones / samples (cents) in current group");
    EditField2 = rowField(this, "EditField2", 83);

    // The cent row follows the buttons in the tab order, as it was made.
    setTabOrder(Slider1, EditField1);
    setTabOrder(EditField1, PushButton1);
    setTabOrder(PushButton1, chkBoxWorkOnallGroups);
    setTabOrder(chkBoxWorkOnallGroups, PushButton2);
    setTabOrder(PushButton2, Slider2);
    setTabOrder(Slider2, EditField2);
}

void wndwTuneAllSamplesInGroup::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through the "Cancel" button instead of QDialog's reject(), and the return keeps
    // the base class from acting on it too.
    if (event->key() == Qt::Key_Escape) {
        PushButton2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void wndwTuneAllSamplesInGroup::Slider1_ValueChanged(QSlider* slider)
{
    // One way only: typing in the field does not move the slider, and the next slider move
    // replaces what was typed.
    EditField1->setText(QString::number(slider->value()));
}

void wndwTuneAllSamplesInGroup::Slider2_ValueChanged(QSlider* slider)
{
    EditField2->setText(QString::number(slider->value()));
}

void wndwTuneAllSamplesInGroup::PushButton1_Action(QPushButton*)
{
    App::runGuarded([this] {
        // Both fields are read before either is rewritten or the instrument is called. The numbers
        // stay separate: 2 and -30 are passed as 2 semitones and -30 cents, not as 170 cents. If
        // tuneZones returns false, the window stays open with the numbers that were used.
        const qint64 semitones = ToolWindow::wholeNumberWithin(EditField1->text(), -24, 24);
        const qint64 cents = ToolWindow::wholeNumberWithin(EditField2->text(), -50, 50);
        EditField1->setText(QString::number(semitones));
        EditField2->setText(QString::number(cents));
        if (m_ins.tuneZones(semitones, cents, chkBoxWorkOnallGroups->isChecked()))
            close();
    });
}

void wndwTuneAllSamplesInGroup::PushButton2_Action(QPushButton*)
{
    close();
}

void wndwTuneAllSamplesInGroup::Event_Open()
{
    App::keepBelowMenuBar(this);
}
