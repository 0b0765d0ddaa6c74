#pragma once

#include <QDialog>

class Instrument;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// "Tune / Fine tune all zones": adds -24..24 semitones and -50..50 cents to
// the offsets of the shown group's zones, or of every zone, and closes.
class wndwTuneAllSamplesInGroup : public QDialog {
    Q_OBJECT
public:
    explicit wndwTuneAllSamplesInGroup(Instrument& instrument, QWidget* parent = nullptr);

    QSlider* Slider1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* EditField1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QCheckBox* chkBoxWorkOnallGroups = nullptr;
    QPushButton* PushButton2 = nullptr;
    QSlider* Slider2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditField2 = nullptr;

    void Slider1_ValueChanged(QSlider* slider);
    void PushButton1_Action(QPushButton* button);
    void PushButton2_Action(QPushButton* button);
    void Slider2_ValueChanged(QSlider* slider);
    void Event_Open();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    Instrument& m_ins;
};
