#pragma once

#include "ui/tools/ListWidths.h"
#include "ui/tools/MenuBarRename.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>

class Instrument;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

// "Rename files / replace text in filenames": lists the distinct sample names
// of the zones in scope beside a live preview of the new names, and renames
// the sample files on disk with the zones' names, or the names only. Shown
// modal; closing it ends the instance, and the next one starts afresh.
class wndwRenameCurrentFilenames : public QDialog, public MenuBarRenameHolder {
    Q_OBJECT
public:
    // What the window asks of the main window; each may stay empty.
    struct Owner {
        std::function<void()> stopPreview; // stops a playing sample preview
    };

    wndwRenameCurrentFilenames(Instrument& instrument, Owner owner, QWidget* parent = nullptr);
    ~wndwRenameCurrentFilenames() override;

    // The area below the menu bar that holds the form at its coordinates.
    QWidget* form() const { return m_form; }

    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QTreeWidget* lstboxCurrentFilenames = nullptr;
    QFrame* Separator1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* edtfield_rplthis = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* edtfield_rplthat = nullptr;
    QLabel* StaticText4 = nullptr;
    QLineEdit* edtfield_srchmask = nullptr;
    QLabel* StaticText5 = nullptr;
    QListWidget* lstboxPreView = nullptr;
    QCheckBox* chkBoxAllGroups = nullptr;
    QCheckBox* noRenamingOfFiles = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText8 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;

    // ---- control handlers ----
    void GroupBox1_Open(QGroupBox* box);
    void lstboxCurrentFilenames_Change(QTreeWidget* list);
    void edtfield_rplthis_TextChange(QLineEdit* field);
    bool edtfield_rplthis_KeyDown(QLineEdit* field, const QString& key);
    void edtfield_rplthat_TextChange(QLineEdit* field);
    bool edtfield_rplthat_KeyDown(QLineEdit* field, const QString& key);
    void edtfield_srchmask_TextChange(QLineEdit* field);
    bool edtfield_srchmask_KeyDown(QLineEdit* field, const QString& key);
    void chkBoxAllGroups_Action(QCheckBox* box);
    void noRenamingOfFiles_Action(QCheckBox* box);
    // Asks, then renames; closes the window once something was done.
    void PushButton1_Action(QPushButton* button);
    void PushButton2_Action(QPushButton* button);

    // ---- the menu bar ----
    QAction* mnuPresets() const;
    QAction* PresetsSamplexLayerRootKey() const;
    QAction* PresetsSampleRootKeyName() const;
    QAction* UntitledMenu2() const;
    QAction* mnu_flac2wav() const;
    QAction* mnu_wav2flac() const;
    QAction* UntitledMenu3() const;
    QAction* PresetsResetfields() const;
    void AddMenuHandlers(wndwRenameCurrentFilenames* target);
    bool runMenuHandler(const QString& itemName) override;

    void Event_Open();

    // ---- presets: each sets the three fields and the box, then returns false ----
    bool _mnu_wav2flac_Action();
    bool _mnu_flac2wav_Action();
    bool _PresetsResetfields_Action();
    bool _PresetsSamplexLayerRootKey_Action();
    bool _PresetsSampleRootKeyName_Action();

    // ---- lists and caption ----
    // One row per distinct name (trimmed, case ignored) of the zones in scope,
    // under its first zone; with files renamed only zones whose file can be.
    void ListeFuellenMitFilenames();
    // The rule's non-empty new name for each listed row; with files renamed,
    // the name the file takes on disk.
    void UpdatePreViewList();
    QString rf_renamefile(qint64 zoneIndex, const QString& searchMask, const QString& replaceThis,
                          const QString& withThis) const;
    bool GibtEsDateiAufFestplatte(qint64 zoneIndex) const;
    void WieMussDerPushButton1Heissen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    void placeControls();
    // The current names' two columns: wide enough for their widest texts.
    void fitColumns();
    // The preview rows become these texts.
    void showPreview(const QStringList& names);
    // The zone index that column 0 of a current-file row holds.
    static qint64 zoneOfRow(const QString& column0);
    // A name as the list compares names: trimmed, letter case ignored.
    static QString listKey(const QString& name);
    void releaseMenuBar();

    Instrument& m_ins;
    Owner m_owner;
    QWidget* m_form = nullptr;
    QPointer<MenuBarRename> m_bar;
    QHash<QString, std::function<bool()>> m_menuHandlers;
    // The group shown when the window opened: the scope it lists and renames.
    qint64 m_group = 0;
    // The widths the widest number and the widest name ask for.
    int m_columnNeeds[2] = {0, 0};
    ListWidths::WidestRowDelegate* m_previewRows = nullptr;
};
