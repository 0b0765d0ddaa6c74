#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Instrument;
struct Preferences;
namespace SampleImport {
struct FolderListing;
}
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;

// "New zone / sample": lists the WAV and FLAC files of one folder with the
// root key each would get, and imports the chosen ones (the selected rows,
// or every row when none is selected) as zones of the shown group or of a
// new group. Reaches the model through the instrument, the user through its
// Host, and the main window through the owner's callbacks.
class wndwNewZone : public QDialog {
    Q_OBJECT
public:
    struct Owner {
        // The sample preview; each may stay empty.
        std::function<void(const QString& path)> play;
        std::function<void()> stop;
        // The main window's names handed over for preselection.
        QStringList* handOverNames = nullptr;
        // The import settings, read on opening and written on closing.
        Preferences* prefs = nullptr;
    };

    wndwNewZone(Instrument& instrument, Owner owner, QWidget* parent = nullptr);
    ~wndwNewZone() override;

    // ---- properties ----
    QString folderFolderitem;       // the listed folder; empty = none
    qint64 ZaehlAufwaerts = 0;      // counter of the start-and-step keys
    QString selectedopensamplename; // a handed-over file to preselect
    bool ListeWirdGeladen = false;  // the program fills the list or changes its selection
    bool manuell_editiert = false;  // the name mask was typed by hand

    // ---- controls, in creation order ----
    QPushButton* pshButtonLoadSample = nullptr;
    QTreeWidget* ListBox1 = nullptr;
    QRadioButton* rdbtn_RootKeyFromFile = nullptr;
    QRadioButton* rdbtn_RootKeyFromFilename = nullptr;
    QLineEdit* edtFldRootKeyFilenameMask = nullptr;
    QPushButton* pshBtnImportDoIt = nullptr;
    QRadioButton* rdbtn_StartStep = nullptr;
    QLineEdit* edtStartFeld = nullptr;
    QLineEdit* edtStepFeld = nullptr;
    QLabel* StaticText1 = nullptr;
    QFrame* Separator1 = nullptr;
    QFrame* Separator2 = nullptr;
    QCheckBox* chkBoxUnusedFilename = nullptr;
    QFrame* Separator3 = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QCheckBox* chkbox_Drummode = nullptr;
    QLineEdit* edtVelocLow = nullptr;
    QLineEdit* edtVelocHigh = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* txtSearchField = nullptr;
    QFrame* Separator4 = nullptr;
    QFrame* Separator5 = nullptr;
    QCheckBox* chkboxImportToBewGroup = nullptr;
    QToolButton* BevelButton2 = nullptr;
    QProgressBar* ChasingArrows1 = nullptr;
    QCheckBox* chkBoxAutoPlay = nullptr;
    QFrame* Separator6 = nullptr;
    QToolButton* btnListPlay = nullptr;
    QToolButton* btnListStop = nullptr;
    QRadioButton* rdbtn_RootKeyFromEndOfFilename = nullptr;

    // ---- control event handlers ----
    void pshButtonLoadSample_Action();
    bool ListBox1_CellClick(int row, int column);
    void ListBox1_GotFocus();
    void ListBox1_Change();
    void rdbtn_RootKeyFromFile_Action();
    void rdbtn_RootKeyFromFilename_Action();
    void edtFldRootKeyFilenameMask_TextChange();
    bool edtFldRootKeyFilenameMask_KeyDown(const QString& key);
    void pshBtnImportDoIt_Action();
    void rdbtn_StartStep_Action();
    void edtStartFeld_TextChange();
    bool edtStartFeld_KeyDown(int key, const QString& text);
    void edtStepFeld_TextChange();
    bool edtStepFeld_KeyDown(int key, const QString& text);
    void chkBoxUnusedFilename_Action();
    void PushButton3_Action();
    void CheckBox3_Action();
    void txtSearchField_TextChange();
    void BevelButton2_Action();
    void btnListPlay_Action();
    void btnListStop_Action();
    void rdbtn_RootKeyFromEndOfFilename_Action();

    // ---- window events ----
    void Event_Open();
    void Event_Close();

    // ---- own methods ----
    void FuelleDateiListe(const QString& folder);
    qint64 GetRK(const QString& path);
    // Leading characters shared by the names of the chosen rows.
    qint64 PfadIstBisWohinGleich() const;
    void AktualisiereListe();
    void AktualisiereNurRootKeys();
    // The root-key column in the naming of the octaves now in force: keys
    // from the files named anew, any other read again.
    void showNoteNames();
    qint64 GetRootKeyStartStep();
    // Asks for sample files and lists their folder with them selected.
    void LoadAction();
    // Lists a folder, or the folder of a file with that file selected; an
    // empty path keeps what is listed. `listed`: that folder's entries when
    // the caller has just read them.
    void LoadActionWithFolderitem(const QString& path, const SampleImport::FolderListing* listed = nullptr);
    // The main window's new-zone command: lists the folder (or asks for
    // files when it is empty) and presets "Import to new group".
    void openOnFolder(const QString& folder, bool importToNewGroup);

    // The rows an import takes: the selected ones, or all when none is.
    QList<int> chosenRows() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    // Places a control at its design rectangle; bottom-locked controls ride
    // the bottom edge, the list grows with the height.
    enum class Lock { Top, Bottom, Grow };
    template <class T>
    T* place(T* control, const char* name, QRect rect, Lock lock, int tabIndex);
    void setDefaultToImport();
    QString rowName(int row) const;

    // One command's fill: FillContext (wndwNewZoneFill.h) goes down through
    // the listing and every pass over the key column of the command.
    struct FillContext;
    void FuelleDateiListe(const QString& folder, FillContext& fill);
    void AktualisiereListe(FillContext& fill);
    void AktualisiereNurRootKeys(FillContext& fill);
    // The list again after a filter changed, the choice kept.
    void refill();
    // The root-key sources' steps, within a command; keys from the files
    // and by start and step both take no mask.
    void useKeysWithoutMask(FillContext& fill);
    void useRootKeyFromFilename(FillContext& fill);
    void useRootKeyFromEndOfFilename(FillContext& fill);
    // Sets the name mask without its change handler: the caller fills the
    // key column itself.
    void setMask(const QString& mask);

    Instrument& m_instrument;
    Owner m_owner;
    bool m_flacRulePending = false; // the next fill may switch a handed-over FLAC file to "End of name"
    struct Placed {
        QWidget* control;
        QRect rect;
        Lock lock;
    };
    std::vector<Placed> m_placed;
};
