#pragma once

#include <QDialog>

#include <functional>

class Instrument;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// "Set global multisample file path": one sample folder for every zone, the
// offset path emptied; also lists the sample files that are missing now.
class wndwSetSampleFilePath : public QDialog {
    Q_OBJECT
public:
    // stopPreview ends a running sample preview when the window opens.
    wndwSetSampleFilePath(Instrument& instrument, std::function<void()> stopPreview, QWidget* parent = nullptr);

    QLineEdit* edtMultisampleFilePath = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QFrame* Separator1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;

    void PushButton1_Action(QPushButton* button);
    void PushButton2_Action(QPushButton* button);
    void PushButton3_Action(QPushButton* button);
    void PushButton4_Action(QPushButton* button);
    void Event_Open();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    Instrument& m_ins;
    std::function<void()> m_stopPreview;
};
