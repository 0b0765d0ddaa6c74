#pragma once

#include <QDialog>

class Instrument;
class QCheckBox;
class QGroupBox;
class QPushButton;

// "Activate one shot / constant pitch for all zones": switches the ticked
// flags on for the shown group's zones, or for every zone. Shown modal.
class OneShotConstantPitch : public QDialog {
    Q_OBJECT
public:
    explicit OneShotConstantPitch(Instrument& instrument, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkBoxOneShot = nullptr;
    QCheckBox* chkBoxConstantPitch = nullptr;
    QCheckBox* chkboxAllGroups = nullptr;
    QPushButton* PushButton1 = nullptr;

    void PushButton1_Action(QPushButton* button);
    void Event_Open();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    Instrument& m_ins;
};
