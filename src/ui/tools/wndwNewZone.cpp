// The behaviour of the sample import window: the file list and its filters,
// the root-key column, the hand-over of files and folders, the preview, and
// the window's opening, closing and import.
#include "ui/tools/wndwNewZone.h"

#include "app/App.h"
#include "formats/wav/WavSampleImport.h"
#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "model/SampleImportRules.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Shows the busy wheel for a scope and hides it on every way out.
class BusyWheel {
public:
    explicit BusyWheel(QWidget* wheel) : m_wheel(wheel) { m_wheel->setVisible(true); }
    ~BusyWheel() { m_wheel->setVisible(false); }
    BusyWheel(const BusyWheel&) = delete;
    BusyWheel& operator=(const BusyWheel&) = delete;

private:
    QWidget* m_wheel;
};

Preferences& fallbackPrefs()
{
    static Preferences prefs;
    return prefs;
}

// Selects the rows the test picks with one selection of ranges: row by row,
// every call would compare against all ranges made before.
void selectRows(QTreeWidget* list, const std::function<bool(int row)>& pick)
{
    const QAbstractItemModel* model = list->model();
    const int rows = list->topLevelItemCount();
    QItemSelection selection;
    int first = -1;
    for (int row = 0; row <= rows; ++row) {
        const bool take = row < rows && pick(row);
        if (take && first < 0) {
            first = row;
        } else if (!take && first >= 0) {
            selection.select(model->index(first, 0), model->index(row - 1, 0));
            first = -1;
        }
    }
    if (!selection.isEmpty())
        list->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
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

// Keeps the keys read from the files for the scope of one command; a nested
// command shares the outer one's.
struct wndwNewZone::FileKeysOfCommand {
    explicit FileKeysOfCommand(wndwNewZone& w) : window(w), outer(w.m_fileKeys)
    {
        if (!outer)
            window.m_fileKeys = &keys;
    }
    ~FileKeysOfCommand()
    {
        window.m_fileKeys = outer;
        // The next command reads the files anew.
        if (!outer)
            window.m_keyColumn = {};
    }
    FileKeysOfCommand(const FileKeysOfCommand&) = delete;
    FileKeysOfCommand& operator=(const FileKeysOfCommand&) = delete;

    wndwNewZone& window;
    QHash<QString, qint64>* outer;
    QHash<QString, qint64> keys;
};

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

// ---- the file list ----

QString wndwNewZone::rowName(int row) const
{
    const QTreeWidgetItem* item = ListBox1->topLevelItem(row);
    return item ? item->text(0) : QString();
}

QList<int> wndwNewZone::chosenRows() const
{
    QList<int> all;
    QList<int> selected;
    for (int i = 0; i < ListBox1->topLevelItemCount(); ++i) {
        all << i;
        if (ListBox1->topLevelItem(i)->isSelected())
            selected << i;
    }
    return selected.isEmpty() ? all : selected;
}

void wndwNewZone::FuelleDateiListe(const QString& folder)
{
    const FileKeysOfCommand once(*this);
    BusyWheel busy(ChasingArrows1);
    ListeWirdGeladen = true;
    m_keyColumn = {};
    ListBox1->clear();
    ListBox1->setEnabled(false);
    // A fill ends the same way whatever it finds or wherever it fails.
    struct Finish {
        wndwNewZone* w;
        bool enable = true;
        ~Finish()
        {
            w->ListeWirdGeladen = false;
            w->ListBox1->setEnabled(enable);
        }
    } finish{this};

    const bool flacRule = m_flacRulePending;
    m_flacRulePending = false;
    // The zones' files, gathered once for the whole folder.
    std::optional<SampleFilesInUse> used;
    if (chkBoxUnusedFilename->isChecked())
        used.emplace(m_instrument.usedSampleFiles());
    // With no zone's file to leave out, no file need be looked up.
    std::function<bool(const QString&)> isUsed;
    if (used && !used->isEmpty())
        isUsed = [&used](const QString& path) { return used->contains(path); };
    const QStringList names = SampleImport::listSampleFiles(folder, txtSearchField->text(), isUsed, m_listed);

    // A folder with entries of which none is listed leaves the list greyed
    // out until a fill lists files again; an empty folder does not.
    if (names.isEmpty())
        finish.enable = QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

    QStringList* handed = m_owner.handOverNames;
    const bool preselect = !names.isEmpty() && handed && !handed->isEmpty();
    const QSet<QString> wanted = preselect ? QSet<QString>(handed->cbegin(), handed->cend()) : QSet<QString>();
    // Keys from the files: the headers of the rows about to be chosen are
    // read on other threads while the rows are made, for the pass below.
    std::optional<wav::RootKeyReads> reads;
    if (rdbtn_RootKeyFromFile->isChecked() && !names.isEmpty()) {
        const QString base = SampleImport::withClosingSlash(folderFolderitem);
        QStringList chosen;
        for (const QString& name : names)
            if (wanted.contains(name) || (!selectedopensamplename.isEmpty() && name == selectedopensamplename))
                chosen << base + name;
        if (chosen.isEmpty())
            for (const QString& name : names)
                chosen << base + name;
        reads.emplace(std::move(chosen));
    }
    struct ReadsOfThisFill {
        wndwNewZone& w;
        ~ReadsOfThisFill() { w.m_pendingReads = nullptr; }
    } readsScope{*this};
    m_pendingReads = reads ? &*reads : nullptr;

    QTreeWidgetItem* preselected = nullptr;
    QList<QTreeWidgetItem*> items;
    items.reserve(names.size());
    for (const QString& name : names) {
        items.append(new QTreeWidgetItem(QStringList{name, QString()}));
        if (!selectedopensamplename.isEmpty() && name == selectedopensamplename)
            preselected = items.back();
    }
    ListBox1->addTopLevelItems(items);
    if (preselect) {
        selectRows(ListBox1, [&](int row) { return wanted.contains(names[row]); });
        handed->clear();
    }
    if (preselected) {
        preselected->setSelected(true);
        // A FLAC file handed over alone has no header key: read its name's end,
        // but only right after the hand-over, not against a later choice.
        if (flacRule && preselected->text(0).endsWith(QLatin1String(".flac"), Qt::CaseInsensitive)) {
            edtFldRootKeyFilenameMask->setText(QStringLiteral("???."));
            rdbtn_RootKeyFromEndOfFilename->setChecked(true);
        }
    }
    ListeWirdGeladen = false;
    AktualisiereNurRootKeys();
}

void wndwNewZone::AktualisiereListe()
{
    if (!folderFolderitem.isEmpty())
        FuelleDateiListe(folderFolderitem);
}

void wndwNewZone::txtSearchField_TextChange()
{
    AktualisiereListe();
}

void wndwNewZone::chkBoxUnusedFilename_Action()
{
    AktualisiereListe();
}

// ---- the root-key column ----

qint64 wndwNewZone::GetRK(const QString& path)
{
    if (rdbtn_RootKeyFromFile->isChecked()) {
        if (!m_fileKeys)
            return wav::importRootKeyFromFile(path);
        const auto known = m_fileKeys->constFind(path);
        if (known != m_fileKeys->cend())
            return *known;
        return *m_fileKeys->insert(path, wav::importRootKeyFromFile(path));
    }
    if (rdbtn_RootKeyFromFilename->isChecked() || rdbtn_RootKeyFromEndOfFilename->isChecked())
        return SampleImport::GetRootKeyFromFilename(edtFldRootKeyFilenameMask->text(), QFileInfo(path).fileName());
    if (rdbtn_StartStep->isChecked())
        return GetRootKeyStartStep();
    return -1;
}

qint64 wndwNewZone::GetRootKeyStartStep()
{
    return SampleImport::rootKeyStartStep(edtStartFeld->text(), edtStepFeld->text(), ZaehlAufwaerts++);
}

void wndwNewZone::AktualisiereNurRootKeys()
{
    ZaehlAufwaerts = 0;
    const int rows = ListBox1->topLevelItemCount();
    if (rows == 0) {
        // Nothing listed: nothing to count.
        pshBtnImportDoIt->setText(QStringLiteral("Import"));
        return;
    }
    const bool fromFile = rdbtn_RootKeyFromFile->isChecked();
    // The same rows, selection and files as the last pass of this command:
    // from the files, that pass's column stands as it is.
    if (fromFile && m_keyColumn.current && m_fileKeys && m_keyColumn.rows == rows &&
        m_keyColumn.folder == folderFolderitem)
        return;
    m_keyColumn = {};
    BusyWheel busy(ChasingArrows1);
    // The chosen rows (as chosenRows() says) with their files' paths, each
    // item and name fetched once.
    std::vector<QTreeWidgetItem*> items(static_cast<size_t>(rows));
    bool anySelected = false;
    for (int i = 0; i < rows; ++i) {
        items[size_t(i)] = ListBox1->topLevelItem(i);
        anySelected = anySelected || items[size_t(i)]->isSelected();
    }
    const QString base = SampleImport::withClosingSlash(folderFolderitem);
    QStringList paths(rows);
    for (int i = 0; i < rows; ++i)
        if (!anySelected || items[size_t(i)]->isSelected())
            paths[i] = base + items[size_t(i)]->text(0);
    const FileKeysOfCommand once(*this);
    // From the files: each chosen row's key, the headers not read yet in
    // this command read together (-2 until then).
    std::vector<qint64> fileKeys;
    if (fromFile) {
        if (m_pendingReads) {
            // Read while the list was made: into the command's keys, where
            // an earlier reading in this command is kept.
            const std::vector<qint64>& keys = m_pendingReads->keys();
            const QStringList& read = m_pendingReads->paths();
            m_fileKeys->reserve(m_fileKeys->size() + read.size());
            for (qsizetype k = 0; k < read.size(); ++k)
                if (!m_fileKeys->contains(read[k]))
                    m_fileKeys->insert(read[k], keys[size_t(k)]);
            m_pendingReads = nullptr;
        }
        fileKeys.assign(size_t(rows), -2);
        QStringList unread;
        for (int i = 0; i < rows; ++i) {
            if (paths[i].isEmpty())
                continue;
            const auto known = m_fileKeys->constFind(paths[i]);
            if (known != m_fileKeys->cend())
                fileKeys[size_t(i)] = *known;
            else
                unread << paths[i];
        }
        unread.removeDuplicates();
        const std::vector<qint64> keys = wav::importRootKeysFromFiles(unread);
        m_fileKeys->reserve(m_fileKeys->size() + unread.size());
        for (qsizetype k = 0; k < unread.size(); ++k)
            m_fileKeys->insert(unread[k], keys[size_t(k)]);
        for (int i = 0; i < rows; ++i)
            if (fileKeys[size_t(i)] == -2 && !paths[i].isEmpty())
                fileKeys[size_t(i)] = m_fileKeys->value(paths[i]);
    }
    qint64 count = 0;
    {
        // One repaint of the list afterwards in place of one update per
        // cell: no one else listens to the list's cells.
        const QSignalBlocker quiet(ListBox1->model());
        for (int i = 0; i < rows; ++i) {
            QTreeWidgetItem* item = items[size_t(i)];
            if (paths[i].isEmpty()) {
                item->setText(1, QString());
                continue;
            }
            item->setText(1, SampleImport::rootKeyCellText(fromFile ? fileKeys[size_t(i)] : GetRK(paths[i])));
            ++count;
        }
    }
    ListBox1->viewport()->update();
    pshBtnImportDoIt->setText(count == 1   ? QStringLiteral("Import 1 file")
                              : count == 0 ? QStringLiteral("Import")
                                           : QStringLiteral("Import %1 files").arg(count));
    // Only inside a command that outlasts this pass, whose keys stay known.
    if (fromFile && once.outer)
        m_keyColumn = {true, rows, folderFolderitem};
}

qint64 wndwNewZone::PfadIstBisWohinGleich() const
{
    QStringList names;
    for (int row : chosenRows())
        names << rowName(row);
    return SampleImport::PfadIstBisWohinGleich(names);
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
    m_keyColumn = {}; // other rows are chosen now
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

void wndwNewZone::rdbtn_RootKeyFromFile_Action()
{
    edtFldRootKeyFilenameMask->clear();
    manuell_editiert = false;
    AktualisiereNurRootKeys();
}

void wndwNewZone::rdbtn_StartStep_Action()
{
    edtFldRootKeyFilenameMask->clear();
    manuell_editiert = false;
    AktualisiereNurRootKeys();
}

void wndwNewZone::rdbtn_RootKeyFromFilename_Action()
{
    const int rows = ListBox1->topLevelItemCount();
    if (rows == 0)
        return;
    if (!edtFldRootKeyFilenameMask->text().trimmed().isEmpty() && manuell_editiert) {
        AktualisiereNurRootKeys();
        return;
    }
    const QString reference = rowName(chosenRows().value(0, 0));
    edtFldRootKeyFilenameMask->setText(reference.left(PfadIstBisWohinGleich()) + QStringLiteral("???"));
    if (edtFldRootKeyFilenameMask->text() == QLatin1String("???") &&
        RootkeyNameConv::UnscharfNoteName2NoteNr(reference.left(3)) == -1) {
        rdbtn_RootKeyFromEndOfFilename->setChecked(true);
        edtFldRootKeyFilenameMask->setText(QStringLiteral("???."));
    }
    AktualisiereNurRootKeys();
}

void wndwNewZone::rdbtn_RootKeyFromEndOfFilename_Action()
{
    if (ListBox1->topLevelItemCount() == 0)
        return;
    edtFldRootKeyFilenameMask->setText(QStringLiteral("???."));
    manuell_editiert = false;
    AktualisiereNurRootKeys();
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
        edtFldRootKeyFilenameMask->setText(rowName(0).left(PfadIstBisWohinGleich()) + QStringLiteral("???"));
        if (edtFldRootKeyFilenameMask->text() == QLatin1String("???"))
            edtFldRootKeyFilenameMask->setText(QStringLiteral("???."));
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
    const FileKeysOfCommand once(*this);
    struct ListedForThisLoad {
        wndwNewZone& w;
        const SampleImport::FolderListing* outer;
        ~ListedForThisLoad() { w.m_listed = outer; }
    } listedScope{*this, m_listed};
    m_listed = listed;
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
            AktualisiereListe();
        }
        const QString label = StaticText2->text();
        if (!label.isEmpty() && !label.endsWith(u'/'))
            StaticText2->setText(label + u'/');
        setDefaultToImport();
    }
    // The source in force once more, for the new list.
    if (rdbtn_RootKeyFromEndOfFilename->isChecked())
        rdbtn_RootKeyFromEndOfFilename_Action();
    else if (rdbtn_RootKeyFromFile->isChecked())
        rdbtn_RootKeyFromFile_Action();
    else if (rdbtn_StartStep->isChecked())
        rdbtn_StartStep_Action();
    else if (rdbtn_RootKeyFromFilename->isChecked())
        rdbtn_RootKeyFromFilename_Action();
}

void wndwNewZone::openOnFolder(const QString& folder, bool importToNewGroup)
{
    const FileKeysOfCommand once(*this);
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
