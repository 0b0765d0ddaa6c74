/*
 * Puts up a small dialog with two flag boxes, a group choice and one button, and hands their
 * states to the instrument in a single call. The constructor sets the frame, builds the controls,
 * then centres and opens the window. The boxes do nothing when clicked; their states are read only
 * when the button is pressed, after which the window closes.
 */
#include "ui/tools/OneShotConstantPitch.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

// The instrument is held by reference, so it must outlive the dialog.
OneShotConstantPitch::OneShotConstantPitch(Instrument& instrument, QWidget* parent)
    : QDialog(parent), m_ins(instrument)
{
    Layout();
    CreateControls();
    // Centring uses the window's current size, so the frame must already be fixed.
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
    chkBoxOneShot = new QCheckBox(QStringLiteral("Activate one shot mode"), GroupBox1);
    chkBoxOneShot->setObjectName(QStringLiteral("chkBoxOneShot"));
    // The group box sits at (20, 14), so (36, 44) in the window becomes (16, 30) inside it.
    chkBoxOneShot->setGeometry(QRect(36, 44, 220, 20).translated(-GroupBox1->pos()));
    ToolWindow::setFont(chkBoxOneShot, 12);

    chkBoxConstantPitch = new QCheckBox(QStringLiteral("Activate constant pitch"), GroupBox1);
    chkBoxConstantPitch->setObjectName(QStringLiteral("chkBoxConstantPitch"));
    chkBoxConstantPitch->setGeometry(QRect(36, 76, 234, 20).translated(-GroupBox1->pos()));
    ToolWindow::setFont(chkBoxConstantPitch, 12);

    chkboxAllGroups = new QCheckBox(QStringLiteral("All groups"), this);
    chkboxAllGroups->setObjectName(QStringLiteral("chkboxAllGroups"));
    chkboxAllGroups->setGeometry(36, 126, 128, 20);
    ToolWindow::setFont(chkboxAllGroups, 12);

    PushButton1 = new QPushButton(QStringLiteral("Do it!"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(325, 125, 121, 22);
    // Neither default nor cancel button: Return and Escape press nothing.
    PushButton1->setAutoDefault(false);
    ToolWindow::setFont(PushButton1, 12);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    setTabOrder(chkBoxOneShot, chkBoxConstantPitch);
    setTabOrder(chkBoxConstantPitch, chkboxAllGroups);
    setTabOrder(chkboxAllGroups, PushButton1);
}

void OneShotConstantPitch::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject the dialog on Escape; ignoring the key here keeps it open.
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
    // Closes even when no box was ticked; the call above is made then too, with both flags false.
    close();
}

void OneShotConstantPitch::Event_Open()
{
    App::keepBelowMenuBar(this);
}
