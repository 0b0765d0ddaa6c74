#include "ui/tools/OneShotConstantPitch.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

OneShotConstantPitch::OneShotConstantPitch(Instrument& instrument, QWidget* parent)
    : QDialog(parent), m_ins(instrument)
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void OneShotConstantPitch::Layout()
{
    setObjectName(QStringLiteral("OneShotConstantPitch"));
    setWindowTitle(QStringLiteral("Activate one shot / constant pitch for all zones"));
    ToolWindow::fixedDialogFrame(this, 466, 155);
}

void OneShotConstantPitch::CreateControls()
{
    _CreateControls0();
}

void OneShotConstantPitch::_CreateControls0()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Activate one shot / constant pitch for all zones"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(20, 14, 426, 100);
    ToolWindow::setFont(GroupBox1, 12);

    // The boxes inside the group box are placed in window coordinates.
    chkBoxOneShot = ToolWindow::checkBox(GroupBox1, "chkBoxOneShot", "Activate one shot mode", {36, 44, 220, 20});
    chkBoxConstantPitch =
        ToolWindow::checkBox(GroupBox1, "chkBoxConstantPitch", "Activate constant pitch", {36, 76, 234, 20});
    chkboxAllGroups = ToolWindow::checkBox(this, "chkboxAllGroups", "All groups", {36, 126, 128, 20});

    // Neither default nor cancel button: Return and Escape press nothing.
    PushButton1 = ToolWindow::pushButton(this, "PushButton1", "Do it!", {325, 125, 121, 22});
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    ToolWindow::chainTabOrder({chkBoxOneShot, chkBoxConstantPitch, chkboxAllGroups, PushButton1});
}

void OneShotConstantPitch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OneShotConstantPitch::PushButton1_Action(QPushButton*)
{
    App::runGuarded([this] {
        m_ins.activateOneShotConstantPitch(chkBoxOneShot->isChecked(), chkBoxConstantPitch->isChecked(),
                                           chkboxAllGroups->isChecked());
    });
    close();
}

void OneShotConstantPitch::Event_Open()
{
    App::keepBelowMenuBar(this);
}
