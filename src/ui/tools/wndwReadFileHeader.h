#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class Instrument;
class QCheckBox;
class QGroupBox;
class QPushButton;
struct HeaderReadChoice;
struct HeaderReadFailure;
struct Preferences;

// "Read start/end/loop/tune from wav header": which values the zones take
// from their WAV headers, for the zones of the shown group (or all groups)
// or for the selected zones.
class wndwReadFileHeader : public QDialog {
    Q_OBJECT
public:
    struct Owner {
        std::function<void()> stopPreview;
    };

    wndwReadFileHeader(Instrument& ins, const Preferences& prefs, Owner owner, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkbRootKey = nullptr;
    QCheckBox* chkbTune = nullptr;
    QCheckBox* chkbSampleEnd = nullptr;
    QCheckBox* chkbLoopStart = nullptr;
    QCheckBox* chkbLoopEnd = nullptr;
    QCheckBox* chkbSampleStart = nullptr;
    QCheckBox* chk_UpdateAllGroups = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* btncurrentzone = nullptr;
    QPushButton* btncurrentzone1 = nullptr;

    void chk_UpdateAllGroups_Action(QCheckBox* box);
    // "Update all files in group".
    void PushButton1_Action(QPushButton* button);
    // "Update current zone": the selected zones of every group.
    void btncurrentzone_Action(QPushButton* button);
    // "Cancel".
    void btncurrentzone1_Action(QPushButton* button);
    void Event_Open();

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    // Enabled exactly while some zone of any group is selected.
    void enableCurrentZoneButton();
    HeaderReadChoice choice() const;
    // Names the zones whose files gave nothing, while this window is still
    // there to be the box's parent.
    void reportFailures(const std::vector<HeaderReadFailure>& failures);

    Instrument& m_ins;
    const Preferences& m_prefs;
    Owner m_owner;
    qint64 m_group; // the group shown when the window opened
};
