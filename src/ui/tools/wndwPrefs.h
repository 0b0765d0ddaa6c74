#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QPushButton;
struct Preferences;

// "Preferences / Settings": the program's switches as check boxes and three
// popups. The controls are not the settings: only "OK!" copies them into the
// settings, writes them and lets the main window follow; closing the window
// any other way keeps every setting as it was.
class wndwPrefs : public QDialog {
    Q_OBJECT
public:
    // What the window needs of the program; prefs must outlive the window.
    struct Owner {
        Preferences* prefs = nullptr;
        // Writes the settings to the store.
        std::function<void()> writeRegistry;
        // The main window's compatibility-mode layout.
        std::function<void()> AendereOberflaeche;
    };

    explicit wndwPrefs(Owner owner, QWidget* parent = nullptr);

    // ---- the controls, in creation order ----
    QPushButton* btnOK = nullptr;
    QCheckBox* chkenablemouse = nullptr;
    QFrame* Separator1 = nullptr;
    QFrame* Separator2 = nullptr;
    QFrame* Separator4 = nullptr;
    QCheckBox* chkReadFineTune = nullptr;
    QComboBox* popMenuFineTuneSMPLorINST = nullptr;
    QCheckBox* chkReadLoopInfo = nullptr;
    QCheckBox* chkdistributeEvenly = nullptr;
    QCheckBox* chkWriteSMPLINSTBeforeDATA = nullptr;
    QComboBox* popMenuKeyRangeOption = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* chkAlwysIgnoreKey = nullptr;
    QCheckBox* chkAlwysWritePitchKeycenter = nullptr;
    QCheckBox* chkAlwysWriteHiLoKey = nullptr;
    QCheckBox* chkNoteNumbersNotNames = nullptr;
    QCheckBox* chkDeleteLoopInfo = nullptr;
    QCheckBox* chkEliminateExtParams = nullptr;
    QCheckBox* chkSortFilesBeforeSave = nullptr;
    QCheckBox* chkPluginGuruMode = nullptr;
    QCheckBox* chkNoWarningFileNew = nullptr;
    QCheckBox* chkAlwaysUpdateFromFile = nullptr;
    QCheckBox* chkAlwaysUpdateLoopFromFile = nullptr;
    QComboBox* popMenuC360OrC460 = nullptr;

    // ---- handlers; a check box's runs on every change of its value ----
    void btnOK_Action(QPushButton* button);
    void chkenablemouse_Action(QCheckBox* box);
    void chkReadFineTune_Action(QCheckBox* box);
    void chkReadLoopInfo_Action(QCheckBox* box);
    void chkdistributeEvenly_Action(QCheckBox* box);
    void chkWriteSMPLINSTBeforeDATA_Action(QCheckBox* box);
    void chkAlwysIgnoreKey_Action(QCheckBox* box);
    void chkAlwysWritePitchKeycenter_Action(QCheckBox* box);
    void chkAlwysWriteHiLoKey_Action(QCheckBox* box);
    void chkNoteNumbersNotNames_Action(QCheckBox* box);
    void chkPluginGuruMode_Action(QCheckBox* box);
    void chkNoWarningFileNew_Action(QCheckBox* box);
    void chkAlwaysUpdateFromFile_Action(QCheckBox* box);
    void chkAlwaysUpdateLoopFromFile_Action(QCheckBox* box);
    // Fills the controls from the settings; runs once, when the window is built.
    void Event_Open();
    // Checks and locks the boxes that a checked option implies, and unlocks
    // (still checked) those that nothing implies any more.
    void CheckTheButtons();

    // The key-range popup's rows stand for these setting values, row 0 first.
    static qint64 keyRangeValueOfRow(int row);
    // The row that shows a key-range value; -1 for 0 and values outside 1..6.
    static int keyRangeRowOfValue(qint64 value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    Owner m_owner;
};
