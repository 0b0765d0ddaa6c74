// The behaviour of the sample import window around its file list: the
// filters and root-key sources, the hand-over of files and folders, the
// preview, and the window's opening, closing and import.
#include "ui/tools/wndwNewZone.h"
#include "ui/tools/wndwNewZoneFill.h"

#include "app/App.h"
#include "formats/wav/WavSampleImport.h"
#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "model/SampleImportRules.h"
#include "model/SampleImportZones.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

Preferences& fallbackPrefs()
{
    static Preferences prefs;
    return prefs;
}

// The close's reading of the start and step fields: an integer 0..128, else
// the field's default.
qint64 storedStartStep(const QString& text, qint64 fallback)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok && v >= 0 && v <= 128 ? v : fallback;
}

} // namespace

wndwNewZone::wndwNewZone(Instrument& instrument, Owner owner, QWidget* parent)
    : QDialog(parent), m_instrument(instrument), m_owner(std::move(owner))
{
    if (!m_owner.prefs)
        m_owner.prefs = &fallbackPrefs();
    Layout();
    CreateControls();
    Event_Open();
}

wndwNewZone::~wndwNewZone() = default;

// ---- window events ----

void wndwNewZone::Event_Open()
{
    if (m_owner.stop)
        m_owner.stop();
    App::keepBelowMenuBar(this);
    selectedopensamplename.clear();
    ListeWirdGeladen = false;

    Preferences& p = *m_owner.prefs;
    switch (p.prefs_ImportFileNewFunction) {
    case 1:
    case 2:
        (p.prefs_ImportFileNewFunction == 1 ? rdbtn_RootKeyFromFile : rdbtn_StartStep)->setChecked(true);
        edtFldRootKeyFilenameMask->clear();
        p.prefs_ImportFileText.clear();
        break;
    case 3:
    case 4:
        (p.prefs_ImportFileNewFunction == 3 ? rdbtn_RootKeyFromFilename : rdbtn_RootKeyFromEndOfFilename)
            ->setChecked(true);
        edtFldRootKeyFilenameMask->setText(p.prefs_ImportFileText);
        break;
    default:
        break;
    }
    if (p.prefs_ImportStartValue > 0)
        edtStartFeld->setText(QString::number(p.prefs_ImportStartValue));
    if (p.prefs_ImportStepValue > 0)
        edtStepFeld->setText(QString::number(p.prefs_ImportStepValue));
    chkbox_Drummode->setChecked(p.prefs_ImportDrumMode);
}

void wndwNewZone::Event_Close()
{
    if (m_owner.stop)
        m_owner.stop();
    if (!folderFolderitem.isEmpty() && QFileInfo(folderFolderitem).isDir())
        m_instrument.tmpSampleZoneFolder = folderFolderitem;

    Preferences& p = *m_owner.prefs;
    if (rdbtn_RootKeyFromFile->isChecked() || rdbtn_StartStep->isChecked()) {
        p.prefs_ImportFileNewFunction = rdbtn_RootKeyFromFile->isChecked() ? 1 : 2;
        p.prefs_ImportFileText.clear();
    } else if (rdbtn_RootKeyFromFilename->isChecked() || rdbtn_RootKeyFromEndOfFilename->isChecked()) {
        p.prefs_ImportFileNewFunction = rdbtn_RootKeyFromFilename->isChecked() ? 3 : 4;
        p.prefs_ImportFileText = edtFldRootKeyFilenameMask->text();
    }
    if (!edtStartFeld->text().isEmpty())
        p.prefs_ImportStartValue = storedStartStep(edtStartFeld->text(), 36);
    if (!edtStepFeld->text().isEmpty())
        p.prefs_ImportStepValue = storedStartStep(edtStepFeld->text(), 4);
    p.prefs_ImportDrumMode = chkbox_Drummode->isChecked();
}

void wndwNewZone::closeEvent(QCloseEvent* event)
{
    App::runGuarded([this] { Event_Close(); });
    // Not QDialog's own close, which would turn into reject() and back here.
    event->accept();
}

void wndwNewZone::reject()
{
    // Escape presses "Close": the window closes through its close event.
    close();
}

// ---- the list's filters ----

void wndwNewZone::txtSearchField_TextChange()
{
    refill();
}

void wndwNewZone::chkBoxUnusedFilename_Action()
{
    refill();
}

void wndwNewZone::refill()
{
    FillContext fill;
    fill.keepsChoice = true;
    AktualisiereListe(fill);
}

// ---- list events ----

bool wndwNewZone::ListBox1_CellClick(int row, int)
{
    if (!chkBoxAutoPlay->isChecked() || ListeWirdGeladen || row < 0 || row >= ListBox1->topLevelItemCount())
        return false;
    if (m_owner.play)
        m_owner.play(SampleImport::withClosingSlash(folderFolderitem) + rowName(row));
    return false;
}

void wndwNewZone::ListBox1_GotFocus()
{
    setDefaultToImport();
}

void wndwNewZone::ListBox1_Change()
{
    if (!ListeWirdGeladen)
        AktualisiereNurRootKeys();
}

bool wndwNewZone::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1 && event->type() == QEvent::FocusIn) {
        ListBox1_GotFocus();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edtFldRootKeyFilenameMask)
            return edtFldRootKeyFilenameMask_KeyDown(key->text());
        // Shortcuts (paste, select all) are no typed keys.
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (watched == edtStartFeld && !shortcut)
            return edtStartFeld_KeyDown(key->key(), key->text());
        if (watched == edtStepFeld && !shortcut)
            return edtStepFeld_KeyDown(key->key(), key->text());
    }
    return QDialog::eventFilter(watched, event);
}

// ---- root-key sources ----

void wndwNewZone::setMask(const QString& mask)
{
    // The program's own change: the caller fills the column once after it.
    const QSignalBlocker quiet(edtFldRootKeyFilenameMask);
    edtFldRootKeyFilenameMask->setText(mask);
}

void wndwNewZone::rdbtn_RootKeyFromFile_Action()
{
    FillContext fill;
    useKeysWithoutMask(fill);
}

void wndwNewZone::rdbtn_StartStep_Action()
{
    FillContext fill;
    useKeysWithoutMask(fill);
}

void wndwNewZone::useKeysWithoutMask(FillContext& fill)
{
    setMask({});
    manuell_editiert = false;
    AktualisiereNurRootKeys(fill);
}

void wndwNewZone::rdbtn_RootKeyFromFilename_Action()
{
    FillContext fill;
    useRootKeyFromFilename(fill);
}

void wndwNewZone::useRootKeyFromFilename(FillContext& fill)
{
    const int rows = ListBox1->topLevelItemCount();
    if (rows == 0)
        return;
    if (!edtFldRootKeyFilenameMask->text().trimmed().isEmpty() && manuell_editiert) {
        AktualisiereNurRootKeys(fill);
        return;
    }
    const QString reference = rowName(chosenRows().value(0, 0));
    QString mask = reference.left(PfadIstBisWohinGleich()) + QStringLiteral("???");
    if (mask == QLatin1String("???") && RootkeyNameConv::UnscharfNoteName2NoteNr(reference.left(3)) == -1) {
        rdbtn_RootKeyFromEndOfFilename->setChecked(true);
        mask = QStringLiteral("???.");
    }
    setMask(mask);
    AktualisiereNurRootKeys(fill);
}

void wndwNewZone::rdbtn_RootKeyFromEndOfFilename_Action()
{
    FillContext fill;
    useRootKeyFromEndOfFilename(fill);
}

void wndwNewZone::useRootKeyFromEndOfFilename(FillContext& fill)
{
    if (ListBox1->topLevelItemCount() == 0)
        return;
    setMask(QStringLiteral("???."));
    manuell_editiert = false;
    AktualisiereNurRootKeys(fill);
}

void wndwNewZone::edtFldRootKeyFilenameMask_TextChange()
{
    AktualisiereNurRootKeys();
}

bool wndwNewZone::edtFldRootKeyFilenameMask_KeyDown(const QString&)
{
    manuell_editiert = true;
    return false;
}

void wndwNewZone::edtStartFeld_TextChange()
{
    AktualisiereNurRootKeys();
}

bool wndwNewZone::edtStartFeld_KeyDown(int key, const QString& text)
{
    return !SampleImport::startStepKeyPasses(key, text);
}

void wndwNewZone::edtStepFeld_TextChange()
{
    AktualisiereNurRootKeys();
}

bool wndwNewZone::edtStepFeld_KeyDown(int key, const QString& text)
{
    return !SampleImport::startStepKeyPasses(key, text);
}

void wndwNewZone::BevelButton2_Action()
{
    ListeWirdGeladen = true;
    ListBox1->clearSelection();
    if (ListBox1->topLevelItemCount() > 1 && rdbtn_RootKeyFromFilename->isChecked()) {
        const QString mask = rowName(0).left(PfadIstBisWohinGleich()) + QStringLiteral("???");
        setMask(mask == QLatin1String("???") ? QStringLiteral("???.") : mask);
    }
    ListeWirdGeladen = false;
    AktualisiereNurRootKeys();
}

// ---- options, preview and buttons ----

void wndwNewZone::CheckBox3_Action()
{
    if (CheckBox3->isChecked()) {
        edtVelocLow->setEnabled(true);
        edtVelocHigh->setEnabled(true);
    } else {
        edtVelocLow->setText(QStringLiteral("0"));
        edtVelocHigh->setText(QStringLiteral("127"));
        edtVelocLow->setEnabled(false);
        edtVelocHigh->setEnabled(false);
    }
}

void wndwNewZone::btnListPlay_Action()
{
    const QList<QTreeWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty() || folderFolderitem.isEmpty())
        return;
    int top = ListBox1->topLevelItemCount();
    for (QTreeWidgetItem* item : selected)
        top = std::min(top, ListBox1->indexOfTopLevelItem(item));
    if (m_owner.play)
        m_owner.play(SampleImport::withClosingSlash(folderFolderitem) + rowName(top));
}

void wndwNewZone::btnListStop_Action()
{
    if (m_owner.stop)
        m_owner.stop();
}

void wndwNewZone::PushButton3_Action()
{
    close();
}

void wndwNewZone::pshBtnImportDoIt_Action()
{
    if (ListBox1->topLevelItemCount() < 1)
        return;
    QList<SampleImportFile> files;
    for (int row : chosenRows())
        files.append({rowName(row), SampleImport::rootKeyOfCell(ListBox1->topLevelItem(row)->text(1))});
    SampleImportOptions options;
    options.veloLow = ReadLeadingInteger(edtVelocLow->text());
    options.veloHigh = ReadLeadingInteger(edtVelocHigh->text());
    options.drumMode = chkbox_Drummode->isChecked();
    qint64 made = 0;
    App::runGuarded([&] {
        made = importSampleFiles(m_instrument, folderFolderitem, files, chkboxImportToBewGroup->isChecked(), options,
                                 *m_owner.prefs);
    });
    if (made > 0)
        close();
}

// ---- loading ----

void wndwNewZone::setDefaultToImport()
{
    pshButtonLoadSample->setDefault(false);
    pshBtnImportDoIt->setDefault(true);
}

void wndwNewZone::pshButtonLoadSample_Action()
{
    LoadAction();
}

void wndwNewZone::LoadAction()
{
    const QStringList chosen = m_instrument.host().chooseOpenFiles(
        QStringLiteral("Load samples"), {QStringLiteral("WAV files"), QStringLiteral("FLAC files")}, true);
    if (m_owner.handOverNames) {
        QStringList& names = *m_owner.handOverNames;
        names.clear();
        for (const QString& path : chosen) {
            const QFileInfo item(path);
            if (item.isReadable() && item.exists() && !item.isDir())
                names << item.fileName();
        }
    }
    LoadActionWithFolderitem(chosen.value(0));
}

void wndwNewZone::LoadActionWithFolderitem(const QString& path, const SampleImport::FolderListing* listed)
{
    FillContext fill(listed);
    {
        BusyWheel busy(ChasingArrows1);
        if (!path.isEmpty()) {
            const QFileInfo item(path);
            if (item.isDir()) {
                selectedopensamplename.clear();
                folderFolderitem = item.absoluteFilePath();
            } else {
                selectedopensamplename = item.fileName();
                folderFolderitem = item.absolutePath();
            }
            m_flacRulePending = !selectedopensamplename.isEmpty();
            StaticText2->setText(QDir::toNativeSeparators(folderFolderitem));
            AktualisiereListe(fill);
        }
        const QString label = StaticText2->text();
        if (!label.isEmpty() && !label.endsWith(u'/'))
            StaticText2->setText(label + u'/');
        setDefaultToImport();
    }
    // The source in force once more, for the new list.
    if (rdbtn_RootKeyFromEndOfFilename->isChecked())
        useRootKeyFromEndOfFilename(fill);
    else if (rdbtn_RootKeyFromFile->isChecked() || rdbtn_StartStep->isChecked())
        useKeysWithoutMask(fill);
    else if (rdbtn_RootKeyFromFilename->isChecked())
        useRootKeyFromFilename(fill);
}

void wndwNewZone::openOnFolder(const QString& folder, bool importToNewGroup)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        folderFolderitem = QFileInfo(folder).absoluteFilePath();
        StaticText2->setText(QDir::toNativeSeparators(folderFolderitem));
        AktualisiereListe();
        setDefaultToImport();
    } else {
        LoadAction();
    }
    chkboxImportToBewGroup->setChecked(importToNewGroup);
}
