/*
 * Builds the window that shifts zones by a number of semitones. The slider writes its value into
 * the text field, and "Do it!" reads only the field, so a number typed there counts even if the
 * slider stands elsewhere. The check box decides whether the shift goes to the current group or to
 * all groups. Nothing flows back from the field to the slider.
 */
#include "ui/tools/wndwTransposeAllSamplesInGroup.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

wndwTransposeAllSamplesInGroup::wndwTransposeAllSamplesInGroup(Instrument& instrument, QWidget* parent)
    : QDialog(parent), m_ins(instrument)
{
    // The frame gets its fixed size before the centring, which then works with the final size.
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwTransposeAllSamplesInGroup::Layout()
{
    setObjectName(QStringLiteral("wndwTransposeAllSamplesInGroup"));
    setWindowTitle(QStringLiteral("Transpose all zones"));
    ToolWindow::fixedDialogFrame(this, 497, 123);
}

void wndwTransposeAllSamplesInGroup::CreateControls()
{
    _CreateControls0();
}

void wndwTransposeAllSamplesInGroup::_CreateControls0()
{
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setGeometry(20, 46, 457, 25);
    Slider1->setRange(-24, 24);
    Slider1->setValue(0);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(4);
    Slider1->setTracking(true);
    // Connected after the range and start value are set. The handler writes to EditField1, which
    // is made only further down, so nothing may move the slider before that.
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(Slider1); });

    StaticText1 = new QLabel(QStringLiteral("Transpose all zones / samples (semitones) in current group"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 14, 358, 20);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ToolWindow::setFont(StaticText1, 12);

    EditField1 = new QLineEdit(QStringLiteral("0"), this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(398, 14, 79, 22);
    EditField1->setAlignment(Qt::AlignCenter);
    ToolWindow::setFont(EditField1, 12);

    PushButton1 = new QPushButton(QStringLiteral("Do it!"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(398, 78, 79, 22);
    // Enter presses this button, also from the text field. "Cancel" has auto-default switched off
    // below, so it does not take Enter over when it gets the focus.
    PushButton1->setDefault(true);
    ToolWindow::setFont(PushButton1, 12, true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    chkBoxWorkOnallGroups = new QCheckBox(QStringLiteral("Transpose all groups / all zones"), this);
    chkBoxWorkOnallGroups->setObjectName(QStringLiteral("chkBoxWorkOnallGroups"));
    chkBoxWorkOnallGroups->setGeometry(20, 82, 279, 20);
    ToolWindow::setFont(chkBoxWorkOnallGroups, 12);

    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(307, 78, 79, 22);
    PushButton2->setAutoDefault(false);
    ToolWindow::setFont(PushButton2, 12);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

    // Each call places its second widget right after its first, so the pairs have to be given in
    // chain order.
    setTabOrder(Slider1, EditField1);
    setTabOrder(EditField1, PushButton1);
    setTabOrder(PushButton1, chkBoxWorkOnallGroups);
    setTabOrder(chkBoxWorkOnallGroups, PushButton2);
}

void wndwTransposeAllSamplesInGroup::keyPressEvent(QKeyEvent* event)
{
    // Escape is "Cancel", which closes the window like its close box.
    if (event->key() == Qt::Key_Escape) {
        PushButton2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void wndwTransposeAllSamplesInGroup::Slider1_ValueChanged(QSlider* slider)
{
    // Tracking is on, so this runs during a drag and the field follows live. It overwrites typed
    // text: with 7 typed and the slider at 0, one step to the right leaves 1 in the field.
    EditField1->setText(QString::number(slider->value()));
}

void wndwTransposeAllSamplesInGroup::PushButton1_Action(QPushButton*)
{
    App::runGuarded([this] {
        // The limits match the slider's range. The number read is written back before it is used,
        // so the field shows exactly what the zones are shifted by. The field keeps it afterwards,
        // and a second press sends the same shift again: 2 pressed twice asks for 2 and then 2
        // more.
        const qint64 shift = ToolWindow::wholeNumberWithin(EditField1->text(), -24, 24);
        EditField1->setText(QString::number(shift));
        m_ins.transposeZones(shift, chkBoxWorkOnallGroups->isChecked());
    });
}

void wndwTransposeAllSamplesInGroup::PushButton2_Action(QPushButton*)
{
    close();
}

void wndwTransposeAllSamplesInGroup::Event_Open()
{
    App::keepBelowMenuBar(this);
}
