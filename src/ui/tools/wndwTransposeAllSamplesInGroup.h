#pragma once

#include <QDialog>

class Instrument;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// "Transpose all zones": moves root key and key range of the shown group's
// zones, or of every zone, by -24..24 semitones. Stays open after a
// transpose, so "Do it!" can shift again.
class wndwTransposeAllSamplesInGroup : public QDialog {
    Q_OBJECT
public:
    explicit wndwTransposeAllSamplesInGroup(Instrument& instrument, QWidget* parent = nullptr);

    QSlider* Slider1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* EditField1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QCheckBox* chkBoxWorkOnallGroups = nullptr;
    QPushButton* PushButton2 = nullptr;

    void Slider1_ValueChanged(QSlider* slider);
    void PushButton1_Action(QPushButton* button);
    void PushButton2_Action(QPushButton* button);
    void Event_Open();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    Instrument& m_ins;
};
