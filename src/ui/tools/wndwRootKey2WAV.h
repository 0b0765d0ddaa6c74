#pragma once

#include "model/WavRootKeys.h"

#include <QDialog>

#include <functional>

class Instrument;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
struct Preferences;

// "Write root keys to wav files...": the writeable WAV files of the zones in
// scope with the zone's root key and the file's, the files it leaves out with
// the reason, and the command that writes the zones' root keys into the
// chosen files.
class wndwRootKey2WAV : public QDialog {
    Q_OBJECT
public:
    struct Owner {
        std::function<void()> stopPreview;
    };

    wndwRootKey2WAV(Instrument& ins, const Preferences& prefs, Owner owner, QWidget* parent = nullptr);

    QTreeWidget* ListBox1 = nullptr;
    QCheckBox* chkBoxOptimizeFileStructure = nullptr;
    QCheckBox* chkAllGroups = nullptr;
    QPushButton* PushButton1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    // Under the list, shown only while some file of the zones in scope is left out.
    QLabel* leftOutHeading = nullptr;
    QPlainTextEdit* leftOutList = nullptr;

    void chkAllGroups_Action(QCheckBox* box);
    // Writes the root keys of the selected rows' zones, or of every row's.
    void PushButton1_Action(QPushButton* button);
    void PushButton2_Action(QPushButton* button);
    void Event_Open();

    void ListeFuellen();

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void showLeftOut(const RootKeyFileList& list);

    Instrument& m_ins;
    const Preferences& m_prefs;
    Owner m_owner;
    qint64 m_group; // the group shown when the window opened
};
