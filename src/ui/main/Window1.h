#pragma once

#include "app/DialogHost.h"
#include "app/MainWindowPort.h"
#include "model/Host.h"
#include "model/Instrument.h"
#include "model/InstrumentSnapshot.h"
#include "ui/main/FormAnchors.h"
#include "ui/main/FormControls.h"
#include "ui/main/MenuBar1.h"
#include "ui/main/StatusLineCount.h"
#include "ui/main/UpDownArrows.h"
#include "ui/main/ZoneMapCanvas.h"
#include "ui/main/ZoneMapPictureCache.h"
#include "ui/tools/ImplicitInstance.h"

#include <QImage>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class SamplePreview;
struct Preferences;
class OneShotConstantPitch;
class wndwAboutBox;
class wndwChangeSample;
class wndwDeleteGroup;
class wndwErgebnis;
class wndwExtraParameter;
class wndwGlobalZones;
class wndwMissingFiles;
class wndwMoveSampleToNewGroup;
class wndwNewGroup;
class wndwNewZone;
class wndwPrefs;
class wndwReadFileHeader;
class wndwReArrangeVeloSplits;
class wndwRemoveLoopInfo;
class wndwRenameCurrentFilenames;
class wndwRootKey2WAV;
class wndwSetSampleFilePath;
class wndwTransposeAllSamplesInGroup;
class wndwTuneAllSamplesInGroup;
class wndwUpdateMe;
class wndwViewOriginalSFZFile;

// The main window: the zone map, the field panel below it, and the one
// instrument being edited. Its methods are split by subsystem over the files
// Window1*.cpp; each control batch of the form has a file of its own.
class Window1 : public QMainWindow, public DialogHost, public MainWindowPort, public MenuHandlerRegistry {
    Q_OBJECT
public:
    explicit Window1(QWidget* parent = nullptr);
    ~Window1() override;

    // The instrument: zones, groups, the shown group and the opened file.
    Instrument instrument;

    // Where the sample preview plays; none: the play buttons do nothing.
    void setSamplePreview(SamplePreview* preview) { m_preview = preview; }
    SamplePreview* samplePreview() const { return m_preview; }

    // The widget that holds every control at the form's coordinates.
    QWidget* form() const { return m_form; }
    FormAnchors& anchors() { return *m_anchors; }

    // ---- properties ----
    QImage picOfflineBuffer;          // the zone-map picture
    QImage picOfflineBufferCanvas2;   // the stacked-overview picture
    bool TriggerParamWerdenAktualisiert = false;
    qint64 StatusZeileFilesToCheck = 0;
    qint64 status_missingfiles = 0;
    qint64 status_filelengthall = 0;
    bool SFZPreviewSichtbar = false;
    QString PreviewSFZTempText;
    QStringList mehreredateienalsuebergabe;
    QImage offscreenCanvas1;          // a bitmap of the zone map's size

    // ---- the controls, in creation order ----
    // First batch: the top strip and the zone page's first fields.
    Rectangle* Rectangle1 = nullptr;
    TextField* blankEditField = nullptr;
    BevelButton* btnZone = nullptr;
    BevelButton* btnGroup = nullptr;
    BevelButton* btnInstrument = nullptr;
    BevelButton* BevelButton3 = nullptr;
    BevelButton* Button_btnPlay = nullptr;
    BevelButton* Button_btnStop = nullptr;
    CheckBox* chkBoxAutoPlay = nullptr;
    ZoneMapCanvas* Canvas1 = nullptr;
    Rectangle* Rectangle2 = nullptr;
    PagePanel* PagePanel1 = nullptr;
    TextField* edtFieldSampleName = nullptr;
    PopupMenu* ZoneGroupZuordnung = nullptr;
    TextField* editFieldRootkey = nullptr;
    TextField* editFieldTune = nullptr;
    TextField* editFieldSemi = nullptr;
    TextField* editFieldVolume = nullptr;
    TextField* editFieldKeyLow = nullptr;
    TextField* editFieldKeyHigh = nullptr;
    TextField* editFieldPan = nullptr;
    TextField* editFieldVeloLow = nullptr;
    TextField* editFieldVeloHigh = nullptr;
    CheckBox* chkOneShot = nullptr;
    CheckBox* chkConstantPitch = nullptr;
    TextField* edtSampleStart = nullptr;
    TextField* edtSampleEnd = nullptr;
    TextField* edtLoopStart = nullptr;
    TextField* edtLoopEnd = nullptr;
    Label* StaticText1 = nullptr;

    // Second batch: zone page captions, step arrows, zone list and sample
    // buttons; group page name, volume and pan.
    BevelButton* bvlbtn_ChangeSample = nullptr;
    Label* StaticText2 = nullptr;
    Label* StaticText3 = nullptr;
    UpDownArrows* LittleArrows1 = nullptr;
    Label* StaticText4 = nullptr;
    UpDownArrows* LittleArrows2 = nullptr;
    UpDownArrows* LittleArrows3 = nullptr;
    Label* StaticText5 = nullptr;
    UpDownArrows* LittleArrows4 = nullptr;
    UpDownArrows* LittleArrows5 = nullptr;
    Label* StaticText6 = nullptr;
    UpDownArrows* LittleArrows6 = nullptr;
    UpDownArrows* LittleArrows7 = nullptr;
    Label* StaticText7 = nullptr;
    UpDownArrows* LittleArrows8 = nullptr;
    Label* StaticText8 = nullptr;
    UpDownArrows* LittleArrows9 = nullptr;
    Label* StaticText9 = nullptr;
    Label* StaticText10 = nullptr;
    ListBox* listBoxSampleNames = nullptr;
    BevelButton* BevelButton2 = nullptr;
    Label* StaticText11 = nullptr;
    Label* StaticText12 = nullptr;
    TextField* edtGroupName = nullptr;
    Label* StaticText13 = nullptr;
    TextField* edtGroupVolume = nullptr;
    UpDownArrows* LittleArrows10 = nullptr;
    Label* statictextPan = nullptr;
    TextField* edtGroupPan = nullptr;
    UpDownArrows* LittleArrows11 = nullptr;

    // Third batch: group velocity, voices, release and trigger controls; the
    // instrument page; the zone page's sample-path label.
    Label* StaticText14 = nullptr;
    TextField* edtGroupVeloLo = nullptr;
    UpDownArrows* LittleArrows12 = nullptr;
    TextField* edtGroupVeloHi = nullptr;
    UpDownArrows* LittleArrows13 = nullptr;
    Label* StaticText15 = nullptr;
    TextField* edtGroupVoices = nullptr;
    UpDownArrows* LittleArrows14 = nullptr;
    CheckBox* chkGroupReleaseGroup = nullptr;
    Label* StaticText16 = nullptr;
    TextField* edtInstrumentOffsetPath = nullptr;
    Label* edtFieldFullPath = nullptr;
    TextField* edtFieldInstrumentName = nullptr;
    Label* StaticText17 = nullptr;
    TextField* edtTriggerByNoteNr = nullptr;
    Label* StaticText19 = nullptr;
    UpDownArrows* LittleArrows15 = nullptr;
    TextField* edtTriggerByControllerNr = nullptr;
    Label* StaticText20 = nullptr;
    UpDownArrows* LittleArrows16 = nullptr;
    TextField* edtLoRangeSelectBy = nullptr;
    Label* StaticText21 = nullptr;
    UpDownArrows* LittleArrows17 = nullptr;
    TextField* edtHiRangeSelectBy = nullptr;
    Label* StaticText22 = nullptr;
    UpDownArrows* LittleArrows18 = nullptr;
    RadioButton* TrggerByNone = nullptr;
    RadioButton* triggbymidinotenr = nullptr;
    RadioButton* triggerbycontroller = nullptr;
    Label* stTxt_GroupNoteNr = nullptr;

    // Made by the fourth batch: the note-name labels beside the root key and
    // key range fields.
    Label* statTxt_RootKey = nullptr;
    Label* edtKeyRangeLow = nullptr;
    Label* edtKeyRangeHi = nullptr;

    // ---- building ----
    void Layout();
    void CreateControls();

    // ---- window events ----
    void Event_Moved();

    // ---- control event handlers: top strip ----
    bool blankEditField_KeyDown(TextField* field, const QString& key);
    void btnZone_Action(BevelButton* button);
    void btnGroup_Action(BevelButton* button);
    void btnInstrument_Action(BevelButton* button);
    void BevelButton3_Action(BevelButton* button);
    void Button_btnPlay_Action(BevelButton* button);
    void Button_btnStop_Action(BevelButton* button);
    void Canvas1_MouseExit(ZoneMapCanvas* canvas);
    void Canvas1_MouseUp(ZoneMapCanvas* canvas, int x, int y);
    void Canvas1_MouseMove(ZoneMapCanvas* canvas, int x, int y);
    void Canvas1_DropObject(ZoneMapCanvas* canvas, const QStringList& paths, int action);
    bool Canvas1_KeyDown(ZoneMapCanvas* canvas, const QString& key);
    void Canvas1_LostFocus(ZoneMapCanvas* canvas);
    void Canvas1_MouseDrag(ZoneMapCanvas* canvas, int x, int y);
    bool Canvas1_MouseDown(ZoneMapCanvas* canvas, int x, int y);
    void Canvas1_Paint(ZoneMapCanvas* canvas, QPainter& g);
    void PagePanel1_Change(PagePanel* panel);

    // ---- control event handlers: zone page ----
    void edtFieldSampleName_TextChange(TextField* field);
    bool edtFieldSampleName_KeyDown(TextField* field, const QString& key);
    void ZoneGroupZuordnung_Change(PopupMenu* menu);
    void editFieldRootkey_MouseEnter(TextField* field);
    void editFieldRootkey_TextChange(TextField* field);
    bool editFieldRootkey_MouseDown(TextField* field, int x, int y);
    bool editFieldRootkey_KeyDown(TextField* field, const QString& key);
    bool editFieldTune_MouseDown(TextField* field, int x, int y);
    bool editFieldTune_KeyDown(TextField* field, const QString& key);
    bool editFieldSemi_MouseDown(TextField* field, int x, int y);
    bool editFieldSemi_KeyDown(TextField* field, const QString& key);
    bool editFieldVolume_MouseDown(TextField* field, int x, int y);
    bool editFieldVolume_KeyDown(TextField* field, const QString& key);
    void editFieldKeyLow_TextChange(TextField* field);
    void editFieldKeyLow_MouseEnter(TextField* field);
    bool editFieldKeyLow_MouseDown(TextField* field, int x, int y);
    bool editFieldKeyLow_KeyDown(TextField* field, const QString& key);
    void editFieldKeyHigh_TextChange(TextField* field);
    bool editFieldKeyHigh_MouseDown(TextField* field, int x, int y);
    bool editFieldKeyHigh_KeyDown(TextField* field, const QString& key);
    bool editFieldPan_MouseDown(TextField* field, int x, int y);
    bool editFieldPan_KeyDown(TextField* field, const QString& key);
    bool editFieldVeloLow_MouseDown(TextField* field, int x, int y);
    bool editFieldVeloLow_KeyDown(TextField* field, const QString& key);
    bool editFieldVeloHigh_MouseDown(TextField* field, int x, int y);
    bool editFieldVeloHigh_KeyDown(TextField* field, const QString& key);
    bool edtSampleStart_KeyDown(TextField* field, const QString& key);
    void bvlbtn_ChangeSample_Action(BevelButton* button);
    void LittleArrows1_Up(UpDownArrows* arrows);
    void LittleArrows1_Down(UpDownArrows* arrows);
    void LittleArrows2_Up(UpDownArrows* arrows);
    void LittleArrows2_Down(UpDownArrows* arrows);
    void LittleArrows3_Up(UpDownArrows* arrows);
    void LittleArrows3_Down(UpDownArrows* arrows);
    void LittleArrows4_Up(UpDownArrows* arrows);
    void LittleArrows4_Down(UpDownArrows* arrows);
    void LittleArrows5_Up(UpDownArrows* arrows);
    void LittleArrows5_Down(UpDownArrows* arrows);
    void LittleArrows6_Up(UpDownArrows* arrows);
    void LittleArrows6_Down(UpDownArrows* arrows);
    void LittleArrows7_Up(UpDownArrows* arrows);
    void LittleArrows7_Down(UpDownArrows* arrows);
    void LittleArrows8_Up(UpDownArrows* arrows);
    void LittleArrows8_Down(UpDownArrows* arrows);
    bool StaticText8_MouseDown(Label* label, int x, int y);
    void LittleArrows9_Up(UpDownArrows* arrows);
    void LittleArrows9_Down(UpDownArrows* arrows);
    void listBoxSampleNames_DoubleClick(ListBox* list);
    bool listBoxSampleNames_CellClick(ListBox* list, int row, int column, int x, int y);
    void BevelButton2_Action(BevelButton* button);

    // ---- control event handlers: group page ----
    bool edtGroupVolume_MouseDown(TextField* field, int x, int y);
    bool edtGroupVolume_KeyDown(TextField* field, const QString& key);
    void LittleArrows10_Up(UpDownArrows* arrows);
    void LittleArrows10_Down(UpDownArrows* arrows);
    bool edtGroupPan_MouseDown(TextField* field, int x, int y);
    bool edtGroupPan_KeyDown(TextField* field, const QString& key);
    void LittleArrows11_Up(UpDownArrows* arrows);
    void LittleArrows11_Down(UpDownArrows* arrows);
    bool edtGroupVeloLo_MouseDown(TextField* field, int x, int y);
    bool edtGroupVeloLo_KeyDown(TextField* field, const QString& key);
    void LittleArrows12_Up(UpDownArrows* arrows);
    void LittleArrows12_Down(UpDownArrows* arrows);
    bool edtGroupVeloHi_MouseDown(TextField* field, int x, int y);
    bool edtGroupVeloHi_KeyDown(TextField* field, const QString& key);
    void LittleArrows13_Up(UpDownArrows* arrows);
    void LittleArrows13_Down(UpDownArrows* arrows);
    bool edtGroupVoices_MouseDown(TextField* field, int x, int y);
    bool edtGroupVoices_KeyDown(TextField* field, const QString& key);
    void LittleArrows14_Up(UpDownArrows* arrows);
    void LittleArrows14_Down(UpDownArrows* arrows);
    void edtInstrumentOffsetPath_TextChange(TextField* field);
    void edtFieldFullPath_Open(Label* label);
    bool edtFieldFullPath_MouseDown(Label* label, int x, int y);
    void edtTriggerByNoteNr_TextChange(TextField* field);
    bool edtTriggerByNoteNr_MouseDown(TextField* field, int x, int y);
    bool edtTriggerByNoteNr_KeyDown(TextField* field, const QString& key);
    void LittleArrows15_Up(UpDownArrows* arrows);
    void LittleArrows15_Down(UpDownArrows* arrows);
    void edtTriggerByControllerNr_TextChange(TextField* field);
    bool edtTriggerByControllerNr_MouseDown(TextField* field, int x, int y);
    bool edtTriggerByControllerNr_KeyDown(TextField* field, const QString& key);
    void LittleArrows16_Up(UpDownArrows* arrows);
    void LittleArrows16_Down(UpDownArrows* arrows);
    void edtLoRangeSelectBy_TextChange(TextField* field);
    bool edtLoRangeSelectBy_MouseDown(TextField* field, int x, int y);
    bool edtLoRangeSelectBy_KeyDown(TextField* field, const QString& key);
    void LittleArrows17_Up(UpDownArrows* arrows);
    void LittleArrows17_Down(UpDownArrows* arrows);
    void edtHiRangeSelectBy_TextChange(TextField* field);
    bool edtHiRangeSelectBy_MouseDown(TextField* field, int x, int y);
    bool edtHiRangeSelectBy_KeyDown(TextField* field, const QString& key);
    void LittleArrows18_Up(UpDownArrows* arrows);
    void LittleArrows18_Down(UpDownArrows* arrows);
    void TrggerByNone_Action(RadioButton* button);
    void triggbymidinotenr_Action(RadioButton* button);
    void triggerbycontroller_Action(RadioButton* button);

    // ---- operations used by the handlers ----
    // Page buttons: the first pressed one chooses the page.
    void DreiKnoepfeAuslesenUndAnpassen();
    // Group trigger mode from the radio buttons: enables the mode's fields.
    void SelectByDeaktieren();
    // Fills the group trigger controls from the shown group.
    void LeseTriggerParamAusUndSetzeUm();
    // The sample-path label for a zone (-1: no zone): its path in grey when
    // the file exists, else in red with a warning.
    void showSamplePath(qint64 zoneIndex);
    // The zone number at the start of a zone list row ("12: name"); a text
    // without a leading number gives 0.
    static qint64 zoneNumberOfListRow(const QString& rowText);

    // Field editing (the commit and the stepping of fields).
    void UpdateControlDuringMouseMove(TextField* field, qint64 lowest, qint64 highest);
    void UpdateDoubleControlDuringMouseMove(TextField* field, qint64 lowest, qint64 highest);
    void UpdateControlDuringKeyPress(TextField* field, const QString& key, qint64 lowest, qint64 highest);
    void UpdateDoubleControlDuringKeyPress(TextField* field, const QString& key, qint64 lowest,
                                           qint64 highest);
    void EinenHochOderRunter(TextField* field, bool up);
    void EinenDoubleHochOderRunter(TextField* field, bool up);
    void ZeigeNotenBezeichnung(TextField* field, Label* label);
    void DeaktiviereAlleTextFelder();
    // A field of the zone or group page that the user typed in and left
    // (or pressed Return in): its text is committed, then it shows the model.
    void panelFieldLeft(TextField* field);
    // Every committed field of the zone and group pages reports its leaving.
    void watchPanelFieldsLeft();
    // The keys typed since the last tick reach the model before a command
    // (a menu item, its shortcut, a tool bar button, a hand-over) acts on it.
    void commitBeforeCommand() override;

    // Zone map and selection.
    void ZeichneNeu();
    // Everything the zone map and the overview picture are drawn from.
    ZoneMapPictureCache::Inputs zoneMapInputs();
    ZoneMapPictureCache::Inputs overviewInputs();
    // Drops both kept pictures: the next redraw draws them anew.
    void forgetDrawnPictures();
    void SelectSingleSampleByNumber(qint64 zoneIndex);
    void KeyPressedMethod(const QString& key);
    void FolderItemDropOnWindow(const QStringList& paths);
    void ActionExtendedParams();

    // ---- the redisplay chain ----
    // Both group popups refilled, the shown group clamped and re-selected.
    void CheckGroupsUndPasseFelderAn() override; // Window1PanelDisplay.cpp
    // The model into every field of the panel; idle while the update flag is
    // set. The field being typed in keeps its text unless another group or
    // zone is shown.
    void FillWerteinZoneTab(); // Window1PanelDisplay.cpp
    // Zone map, panel, overview, status line and a visible SFZ preview.
    void RefreshZoneImage() override; // Window1Redisplay.cpp
    // The field panel into the model.
    void UpdateAllFelder() override; // Window1Commit.cpp

    // ---- window events (the application shell) ----
    // Runs once after the form is built, before the window is first shown.
    void Event_Open();
    void Event_Resizing();
    void Event_Resized();
    void Event_MouseExit();
    void Event_MouseUp(int x, int y);
    void Event_DropObject(const QStringList& paths, int action);
    bool Event_KeyDown(const QString& key);
    void Event_Close();
    // Hands a folder to the sample import window with its items preselected.
    void OpenDirectory(const QString& path);

    // ---- MainWindowPort ----
    void Show() override;
    Host& host() override { return *this; }
    void OpenSFZFile(const QString& path) override;
    void OpenEXSFileEndian(const QString& path) override;
    void showSampleImport() override;
    void LoadActionWithFolderitem(const QString& path) override;
    void LoadActionWithListedFolder(const QString& path, const SampleImport::FolderListing& listed) override;
    QStringList& handOverNames() override { return mehreredateienalsuebergabe; }

    // ---- zone map drawing, overlaps, stacked overview and status line ----
    // The zones of the shown group, the selected ones on top with their marks.
    void ZeichneSamples();
    // Flags and hatches the overlapping zones of the shown group.
    void ShowOverlapsSpeed();
    // Hatches the area two zones share; the map hatches all pairs in one go.
    void ZeichneOverlaps(qint64 keyLow1, qint64 keyHigh1, qint64 veloLow1, qint64 veloHigh1,
                         qint64 keyLow2, qint64 keyHigh2, qint64 veloLow2, qint64 veloHigh2);
    // The stacked overview picture of all zones, at the overview's size.
    void ZeichneZonesWieEXS();
    // The zone whose overview bar holds the point (-1: none); lays the
    // overview out anew on picOfflineBufferCanvas2.
    qint64 OverviewHitTest(int x, int y);
    // A click on the overview: preview (autoplay) and select the zone hit.
    void SelectZonenWieEXS(int x, int y);
    // Places the overview under this window, as wide as it, and attaches it.
    void PlatziereGlobalZones();
    static int overviewTopFor(const QString& systemVersion, int mainTop, int mainHeight,
                              int overviewHeight, int screenHeight);
    // The overview window, built hidden on first use.
    wndwGlobalZones* globalZones();
    // The status line; only the empty text rebuilds it.
    void Statuszeile(const QString& text);
    // The status line's text; counts the sample files again when the zones'
    // sample paths changed since the last count or a recount was asked for.
    QString StatusZeilenText();
    // Asks the next status line to count the sample files again.
    void StatusZeileNeuZaehlen();
    void sampleFilesChanged() override { StatusZeileNeuZaehlen(); }
    // Every tool window that ends leaves the status line with a count made
    // after the tool was shown: files may have come and gone meanwhile.
    void toolWindowShown(bool shown);
    void showStatusCountWhenDone();
    bool m_statusCountAwaited = false; // showStatusCountWhenDone looks again soon
    // An edit that no redraw follows (the offset path typed): when the zones'
    // paths now lead elsewhere, the files are counted on a thread and the
    // status line shows the count when it is done.
    void statusCountFollowsPaths();
    quint64 m_statusCounts = 0;       // counts the status line has made
    quint64 m_countsAtToolShown = 0;  // m_statusCounts when a tool window last showed
    // When the zone count moved, the sample files are counted on a thread
    // while the map is drawn.
    void startStatusCount();
    StatusLineCount m_statusCount;
    wndwGlobalZones* m_globalZones = nullptr;
    bool overviewPlacedBeforeShow = false;
    QObject* m_overviewFollower = nullptr; // moves the overview along with this window

    // ---- Host ----
    void instrumentTextsChanged() override;
    // Every title carries the place of the mark of unsaved changes.
    void setWindowTitle(const QString& title) override;
    QString strAppNameAndVersion() const override; // the application's, Window1Shell.cpp

    // ---- form, fourth batch: loop marks, random range, tool bar, group popup, status line, timer ----
    Canvas* Canvas2 = nullptr; // sample start mark
    Canvas* Canvas3 = nullptr; // loop start mark
    Canvas* Canvas4 = nullptr; // loop end mark
    Canvas* Canvas5 = nullptr; // sample end mark
    Canvas* imgLooptune = nullptr;
    BevelButton* DeleteBtn = nullptr;
    TextField* edtGroupLoRand = nullptr;
    TextField* edtGroupHiRand = nullptr;
    Label* Label01 = nullptr;
    Label* Label02 = nullptr;
    Label* Label03 = nullptr;
    Label* Label04 = nullptr;
    BevelButton* btnNewZone = nullptr;
    BevelButton* btnNewGroup = nullptr;
    BevelButton* btnDeleteZone = nullptr;
    BevelButton* bnDeleteGroup = nullptr;
    PopupMenu* mnuGroup = nullptr;
    Separator* Separator2 = nullptr;
    Label* txtStatusZeile = nullptr;
    Separator* Separator3 = nullptr;
    DisclosureTriangle* DisclosureTriangle1 = nullptr;
    QTimer* Timer1 = nullptr;
    Separator* Separator4 = nullptr;

    bool imgLooptune_MouseDown(Canvas* canvas, int x, int y);
    void imgLooptune_Paint(Canvas* canvas, QPainter& g);
    void DeleteBtn_Action(BevelButton* button);
    void btnNewZone_Action(BevelButton* button);
    void btnNewGroup_Action(BevelButton* button);
    void btnDeleteZone_Action(BevelButton* button);
    void bnDeleteGroup_Action(BevelButton* button);
    void mnuGroup_GotFocus(PopupMenu* menu);
    void mnuGroup_Change(PopupMenu* menu);
    bool txtStatusZeile_MouseDown(Label* label, int x, int y);
    void DisclosureTriangle1_Action(DisclosureTriangle* triangle);
    // A tick of Timer1: the field commit, unless an update is in progress.
    void Timer1_Action(QTimer* timer);
    // Counted: Timer1 runs while every false has had its true.
    void setTimerEnabled(bool enabled) override;
    int timerHolds = 0;

    // ---- auxiliary windows: SFZ preview, original-SFZ viewer, missing files, About ----
    // Settings that stand in for the application's; none: the application's,
    // or the defaults without an application object.
    const Preferences* preferences = nullptr;
    const Preferences& settings() const;
    // The SFZ text of the whole instrument for the preview; empty: the SFZ
    // writer's text-only run.
    std::function<QString()> sfzTextSource;
    QString ErzeugeSFZFile();
    // Puts the writer's text into an open preview when it differs from the
    // one shown; nothing at all while the preview is closed.
    void FallsSichtbarAktualisiereSFZPreview();
    // Hides the group controls and the extended-parameter button that the
    // Unify compatibility mode leaves out, and shows them otherwise.
    void AendereOberflaeche();
    // The note names beside the key fields and in the sample import window's
    // list, in the naming of the octaves now in force.
    void showNoteNames();
    bool _mnuFilePreViewSFZEXport_Action();
    bool _HelpAbout_Action();
    void showMissingFiles(const QStringList& paths) override;
    void showOriginalSfz(const QString& text) override;
    // Another instrument took the place of the one the report was about.
    void closeOriginalSfzReport();
    bool m_originalSfzReported = false;
    ImplicitInstance<wndwErgebnis> sfzPreviewWindow;
    ImplicitInstance<wndwViewOriginalSFZFile> originalSfzWindow;
    ImplicitInstance<wndwMissingFiles> missingFilesWindow;
    ImplicitInstance<wndwAboutBox> aboutWindow;
    ImplicitInstance<wndwRenameCurrentFilenames> renameWindow;
    ImplicitInstance<wndwExtraParameter> extraParameterWindow;

    // ---- group dialogs and move zones (Window1GroupDialogs.cpp) ----
    void openNewGroupDialog() override;
    void openDeleteGroupDialog() override;
    ImplicitInstance<wndwNewGroup> newGroupDialog;
    ImplicitInstance<wndwDeleteGroup> deleteGroupDialog;
    ImplicitInstance<wndwMoveSampleToNewGroup> moveZonesWindow;

    // ---- zone bulk-edit windows (Window1Menus.cpp) ----
    // The remove-information window, from the Tools menu and the "Clear" button.
    void showRemoveLoopInfo();
    // Stops a running sample preview; the tool windows call it when they open.
    void stopSamplePreview();
    ImplicitInstance<wndwTransposeAllSamplesInGroup> transposeWindow;
    ImplicitInstance<wndwTuneAllSamplesInGroup> tuneWindow;
    ImplicitInstance<wndwRemoveLoopInfo> removeLoopInfoWindow;
    ImplicitInstance<wndwSetSampleFilePath> sampleFolderWindow;
    ImplicitInstance<OneShotConstantPitch> oneShotWindow;
    ImplicitInstance<wndwChangeSample> changeSampleWindow; // Window1Form1.cpp

    // ---- tool windows of the Tools menu ----
    ImplicitInstance<wndwReArrangeVeloSplits> veloSplitsWindow;
    ImplicitInstance<wndwReadFileHeader> readHeaderWindow;
    ImplicitInstance<wndwRootKey2WAV> rootKeyWindow;
    // The read-WAV-headers window, made on first use.
    wndwReadFileHeader* readFileHeaderWindow();

    // ---- sample import window (Window1SampleImport.cpp) ----
    // The one import window, made on first use.
    wndwNewZone* sampleImport();
    void openSampleImportWindow(const QString& folder, bool importToNewGroup) override;
    ImplicitInstance<wndwNewZone> sampleImportWindow;

    // ---- save with samples ----
    // File > "Save SFZ instrument with samples...": the SFZ file written with
    // copies of every sample in a folder beside it. The result goes to the
    // menu dispatch: true when the file was written.
    bool _FileSaveSFZinstrumentwithsamples_Action();

    // ---- menus and document commands (MenuBar1.cpp, Window1Menus.cpp, Window1Documents.cpp) ----
    // Binds every command of MenuBar1 to its handler on the target window.
    void AddMenuHandlers(Window1* target);
    // Makes MenuBar1 this window's menu bar, and gives it back on the way out.
    void installMenuBar();
    void releaseMenuBar();
    // "Edit extended parameters" follows the Unify compatibility mode.
    void Event_EnableMenuItems() override;
    // The version-info file's address: the update server setting with the
    // fixed path.
    static QString versionInfoAddress(const Preferences& prefs);

    // Whether a save would write what the file on disk does not hold: the
    // instrument changed since it was last opened, imported, saved or made
    // new, or its sample files were renamed on disk. An instrument without
    // zones saves nothing. A value still in the fields is not looked at.
    bool hasUnsavedChanges() const override;
    // With unsaved changes (a value still in the fields committed first),
    // asks whether to save before another instrument takes this one's place
    // or the editor quits; whether to go ahead. A file named as the one to
    // come in is named in the question.
    bool mayReplaceInstrument(const QString& incoming = {});
    bool mayReplaceInstrumentWith(const QString& fileName) override { return mayReplaceInstrument(fileName); }
    void setReplacementAnswered(bool answered) override { m_replacementAnswered = answered; }
    // A hidden window was closed, and asked then.
    bool mayQuit() override { return !isVisible() || mayReplaceInstrument(); }
    // The instrument as it stands is the one last opened or saved: unchanged
    // from here on, and the title unmarked.
    void markInstrumentUnchanged();
    // The document's file was written with something else than the
    // instrument (an export onto it): unsaved until the next save, whatever
    // edit is taken back.
    void markDocumentFileReplaced();
    // The instrument may have changed: the title's mark follows once the
    // events of the moment are done, set or taken away.
    void noteInstrumentEdited();
    // The title's mark as the instrument stands now.
    void showModifiedMark();
    bool instrumentMarkedModified() const { return m_instrumentModified; }
    // The instrument name or offset path typed into its field: no redraw
    // follows, so the preview and the mark are told here.
    void instrumentTextEdited();
    InstrumentSnapshot m_savedInstrument;
    bool m_instrumentModified = false;
    bool m_modifiedCheckPending = false;
    bool m_replacementAnswered = false;
    bool _FileNewMultisample_Action();
    bool _FileOpenMultisample_Action();
    bool _FileSaveMultisample_Action();
    bool _FileSaveas_Action();
    bool _FileExportGroupasSFZinstrument_Action();
    bool _FileExportdspresetfile_Action();
    bool _FileImportEXS24_Action();

    bool _EditNewZoneSample_Action();
    bool _EditNewGroup_Action();
    bool _EditDeleteZone_Action();
    bool _EditDeleteGroup_Action();
    bool _EditDeleteallzonesfromgroup_Action();
    bool _EditRemoveallunusedgroups_Action();
    bool _EditEditextendedparameters_Action(int index);
    bool _EditRemovaallextendedparameters_Action();
    bool _EditConvertoffsetpathtofullpathnames_Action();
    bool _EditSetoverwriteglobalfolderforallzones_Action();

    bool _ToolsFillemptykeyzones_Action();
    bool _ToolsFillemptykeyzonesUp_Action();
    bool _ToolsFillemptykeyzonesDown_Action();
    bool _ToolsFixkeyrangestorootkey_Action();
    bool _ToolsSortItem_Action();
    bool _ToolsMovezonestonewgroup_Action();
    bool _ToolsKeyshiftzones_Action();
    bool _ToolsTuneFinetunezones_Action();
    bool _ToolsRearrangevelocitysplits_Action();
    bool _ToolsConvertGroupVelocitytoZones_Action();
    bool _ToolsSetgroupvelocitytofullrange_Action();
    bool _ToolsUpdateloopinfofromwavheader_Action();
    bool _ToolsRemovestartendloopinformation_Action();
    bool _ToolsActivateoneshotconstantpitchforallzones_Action();
    bool _ToolsReplacetextinfilenamesonlyinternal_Action();
    bool _ToolsUpdaterootkeyinwavheader_Action();
    bool _mnuToolsPreferencesSettings_Action();
    ImplicitInstance<wndwPrefs> prefsWindow;

    bool _HelpCheckforupdates_Action();
    ImplicitInstance<wndwUpdateMe> updateWindow;
    // ---- zone map selection: hit test, edge dragging, neighbour searches ----
    // The zone of the shown group under a map point of a canvas width x
    // height; the highest index wins; -1 where no zone of the shown group lies.
    qint64 zoneAtMapPoint(int x, int y, int width, int height) const;
    // Shared keys (velocities) of two zones minus one; -1 when they share none
    // or either index is no zone.
    qint64 GetGemeinsamKeyzoneBereich(qint64 a, qint64 b) const;
    qint64 GetGemeinsamenVeloBereich(qint64 a, qint64 b) const;
    // The nearest zone of zone n's group left of, right of, above and below
    // it; -1 when there is none or n is no zone.
    qint64 SampleLinks(qint64 n) const;
    qint64 SampleRechts(qint64 n) const;
    qint64 SampleOben(qint64 n) const;
    qint64 SampleUnten(qint64 n) const;
    // The magnitudes of a and b lie at most c apart.
    static bool isintherange(qint64 a, qint64 b, qint64 c);
    // The edge of zone z whose drawn line lies nearest a pointer at x, y on a
    // canvas of width x height, within 4 pixels and off the keyboard strip,
    // and along the zone (its extent and those 4 pixels): 0 none, 1 KeyHigh,
    // 2 KeyLow, 3 VeloHigh, 4 VeloLow.
    static qint64 edgeNearPointer(const mp_Zones& z, int x, int y, int width, int height);
    // A zone (-1 none) and one of its edges (0 none, numbered as above).
    struct MapEdge {
        qint64 zone = -1;
        qint64 edge = 0;
    };
    // The edge that a press at x, y catches: the nearest drawn line of a
    // zone of the shown group within reach; where the selected zone's line
    // and a neighbour's form one border, the selected zone's. The hover
    // cursor and the press ask this one.
    MapEdge edgeUnderPointer(int x, int y, int width, int height);
    // The zone under edge editing; null when none. An index that names no
    // zone any more ends the editing.
    mp_Zones* zoneUnderEdit();
    // Keys typed at the window reach the zone map only while it holds the focus.
    bool zoneMapHasKeyFocus() const;
    void setChangeSampleEnabled(bool enabled) override;
    qint64 heldEdge() const { return MoveSampleDimension; }
    bool mapButtonHeld = false; // pressed on the zone map and not yet released

    // ---- field panel display (Window1PanelDisplay.cpp, Window1GroupTrigger.cpp) ----
    // Where the panel was last filled from: the shown group (-1 when no group
    // was shown) and the active zone (-1 when the zone fields were emptied).
    // The commit writes only into these; a panel that the update flag kept
    // from filling keeps the values of its last fill.
    qint64 panelFilledGroup = -1;
    qint64 panelFilledZone = -1;
    // Their values as the panel last showed them, filled or committed. A
    // field still showing its value is no edit, whatever another window
    // wrote into the model since.
    mp_Groups panelShownGroup;
    mp_Zones panelShownZone;
    // The active zone's text while no note played it, and its keys then
    // (Window1Commit.cpp): keys typed that differ take its key items out,
    // keys typed back put them in again, until the key fields are left.
    struct NoNoteTyping {
        qint64 zone = -1;
        QString text;   // as it was, no note playing it
        QString played; // without its key items
        qint64 low = 0, high = 0;
    } panelNoNote;
    // The zone list's rows: each row's zone and its sample name, from which
    // the row's text is made, and the active zone's row.
    struct ZoneListRows {
        std::vector<qint64> zones;
        std::vector<QString> names;
        qint64 active = -1;
        int activeRow = -1;
        qsizetype size() const { return qsizetype(zones.size()); }
        bool sameTexts(const ZoneListRows& other) const
        {
            return zones == other.zones && names == other.names;
        }
        QString text(qsizetype row) const;
    };
    // The zone list's rows and bold row as last filled.
    ZoneListRows m_zoneListRows;
    int m_zoneListBoldRow = -1;
    // The shown group, or null when SelectedGroup names none.
    const mp_Groups* shownGroup() const;
    // The stages of FillWerteinZoneTab; each writes a text field only when it
    // differs (ignoring case) and then repaints it.
    void FillZoneList(ZoneListRows rows);
    // The list's texts made those of the rows; the items of rows that stay
    // are kept, rows go or come at the end.
    void rewriteZoneList(const ZoneListRows& rows);
    // The zone list's rows of the shown group.
    ZoneListRows zoneListRows() const;
    // After the zones were renumbered (a sort): the list shows the new
    // numbers, and the panel, filled from a zone by its old number, is
    // filled again before anything is committed.
    void refillZoneList() override;
    void FillGroupFields(const mp_Groups& group);
    void FillZoneFields(qint64 zoneIndex, bool zoneChanged);
    void EmptyZoneFields();
    // A flag's box is offered only while no extra opcode text of the zone or
    // its group overrides the flag; the display and the commit both ask here.
    void offerGroupFlag(const mp_Groups& group);
    void offerZoneFlags(const mp_Zones& zone);

    // ---- field panel commit and editing (Window1Commit.cpp, Window1FieldEditing.cpp, FieldDrag) ----
    // The mouse drag on the numeric fields, made on first use.
    class FieldDrag& fieldDrag();
    class FieldDrag* m_fieldDrag = nullptr;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    bool BigOrLittleEndian = false;
    qint64 MoveSampleDimension = 0; // edge being dragged: 0 none, 1..4


private:
    ZoneMapPictureCache m_pictures;

    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();
    void applyTabOrder();

    // Creates a control in parent, names it and places it at its design
    // rectangle (form coordinates) with its locks.
    template <class T, class... Args>
    T* make(QWidget* parent, const char* name, QRect rect, FormAnchors::Locks locks, int tabIndex,
            Args&&... args);

    QWidget* m_form = nullptr;
    FormAnchors* m_anchors = nullptr;
    SamplePreview* m_preview = nullptr;
};

template <class T, class... Args>
T* Window1::make(QWidget* parent, const char* name, QRect rect, FormAnchors::Locks locks,
                 int tabIndex, Args&&... args)
{
    T* control = new T(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty("TabIndex", tabIndex);
    m_anchors->place(control, rect, locks);
    return control;
}
