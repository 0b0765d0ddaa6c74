#include "ui/tools/wndwTuneAllSamplesInGroup.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/OffsetRows.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

wndwTuneAllSamplesInGroup::wndwTuneAllSamplesInGroup(Instrument& instrument, QWidget* parent)
    : QDialog(parent), m_ins(instrument)
{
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
    Slider1 = OffsetRows::slider(this, "Slider1", 46, 24);
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(Slider1); });
    StaticText1 = OffsetRows::caption(this, "StaticText1", 14, "Tune all zones / samples (semitones) in current group");
    EditField1 = OffsetRows::field(this, "EditField1", 14);

    PushButton1 = new QPushButton(QStringLiteral("Do it!"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(398, 152, 79, 22);
    PushButton1->setDefault(true);
    ToolWindow::setFont(PushButton1, 12, true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    chkBoxWorkOnallGroups = ToolWindow::checkBox(this, "chkBoxWorkOnallGroups",
                                                 "Tune / Fine tune all groups / all zones", {20, 156, 279, 20});

    PushButton2 = ToolWindow::pushButton(this, "PushButton2", "Cancel", {307, 152, 79, 22});
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

    Slider2 = OffsetRows::slider(this, "Slider2", 115, 50);
    connect(Slider2, &QSlider::valueChanged, this, [this] { Slider2_ValueChanged(Slider2); });
    Label1 = OffsetRows::caption(this, "Label1", 83, "Fine tune all zones / samples (cents) in current group");
    EditField2 = OffsetRows::field(this, "EditField2", 83);

    // The cent row follows the buttons in the tab order, as it was made.
    ToolWindow::chainTabOrder(
        {Slider1, EditField1, PushButton1, chkBoxWorkOnallGroups, PushButton2, Slider2, EditField2});
}

void wndwTuneAllSamplesInGroup::keyPressEvent(QKeyEvent* event)
{
    if (!ToolWindow::clickOnEscape(event, PushButton2))
        QDialog::keyPressEvent(event);
}

void wndwTuneAllSamplesInGroup::Slider1_ValueChanged(QSlider* slider)
{
    EditField1->setText(QString::number(slider->value()));
}

void wndwTuneAllSamplesInGroup::Slider2_ValueChanged(QSlider* slider)
{
    EditField2->setText(QString::number(slider->value()));
}

void wndwTuneAllSamplesInGroup::PushButton1_Action(QPushButton*)
{
    App::runGuarded([this] {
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
