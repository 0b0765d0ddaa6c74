#include "ui/tools/wndwTransposeAllSamplesInGroup.h"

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

wndwTransposeAllSamplesInGroup::wndwTransposeAllSamplesInGroup(Instrument& instrument, QWidget* parent)
    : QDialog(parent), m_ins(instrument)
{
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
    Slider1 = OffsetRows::slider(this, "Slider1", 46, 24);
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(Slider1); });
    StaticText1 =
        OffsetRows::caption(this, "StaticText1", 14, "Transpose all zones / samples (semitones) in current group");
    EditField1 = OffsetRows::field(this, "EditField1", 14);

    PushButton1 = new QPushButton(QStringLiteral("Do it!"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(398, 78, 79, 22);
    PushButton1->setDefault(true);
    ToolWindow::setFont(PushButton1, 12, true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    chkBoxWorkOnallGroups = ToolWindow::checkBox(this, "chkBoxWorkOnallGroups", "Transpose all groups / all zones",
                                                 {20, 82, 279, 20});

    PushButton2 = ToolWindow::pushButton(this, "PushButton2", "Cancel", {307, 78, 79, 22});
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

    ToolWindow::chainTabOrder({Slider1, EditField1, PushButton1, chkBoxWorkOnallGroups, PushButton2});
}

void wndwTransposeAllSamplesInGroup::keyPressEvent(QKeyEvent* event)
{
    // Escape is "Cancel", which closes the window like its close box.
    if (!ToolWindow::clickOnEscape(event, PushButton2))
        QDialog::keyPressEvent(event);
}

void wndwTransposeAllSamplesInGroup::Slider1_ValueChanged(QSlider* slider)
{
    EditField1->setText(QString::number(slider->value()));
}

void wndwTransposeAllSamplesInGroup::PushButton1_Action(QPushButton*)
{
    App::runGuarded([this] {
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
