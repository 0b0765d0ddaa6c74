#pragma once

#include "model/Instrument.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// "Remove information from sfz mapping": forgets the ticked sample and loop
// points, flags, loop tune and fine tune of the shown group's zones, of all
// zones, or of the selected zones. Every button closes it.
class wndwRemoveLoopInfo : public QDialog {
    Q_OBJECT
public:
    // stopPreview ends a running sample preview when the window opens.
    wndwRemoveLoopInfo(Instrument& instrument, std::function<void()> stopPreview, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkbSampleEnd = nullptr;
    QCheckBox* chkbLoopStart = nullptr;
    QCheckBox* chkbLoopEnd = nullptr;
    QCheckBox* chkbSampleStart = nullptr;
    QCheckBox* chkBoxOneShot = nullptr;
    QCheckBox* chkRemoveConstantPitch = nullptr;
    QLabel* StaticText1 = nullptr;
    QCheckBox* chkRemoveInternalLooptune = nullptr;
    QCheckBox* chkRemoveFineTune = nullptr;
    QCheckBox* chkBoxAllGroups = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;

    void StaticText1_Open(QLabel* label);
    void chkBoxAllGroups_Action(QCheckBox* box);
    void PushButton1_Action(QPushButton* button);
    void PushButton2_Action(QPushButton* button);
    void PushButton3_Action(QPushButton* button);
    void Event_Open();

    const QString& tempTextFromButton() const { return TempTextFromtButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // The group button's caption at opening, given back when "All groups" is unticked.
    QString TempTextFromtButton;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    // Removes what the boxes tick from the zones of the scope, then closes.
    void removeFrom(Instrument::ZoneScope scope);
    bool anyZoneSelected() const;

    Instrument& m_ins;
    std::function<void()> m_stopPreview;
};
