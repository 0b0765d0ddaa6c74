// The file list of the sample import window and its root-key column: which
// files a fill lists and chooses, and the key each chosen row would get.
#include "ui/tools/wndwNewZone.h"
#include "ui/tools/wndwNewZoneFill.h"

#include "formats/wav/WavSampleImport.h"
#include "model/Instrument.h"
#include "model/SampleImportRules.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <vector>

namespace {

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

} // namespace

wndwNewZone::FillContext::FillContext() = default;

wndwNewZone::FillContext::FillContext(const SampleImport::FolderListing* entries) : listed(entries) {}

wndwNewZone::FillContext::~FillContext() = default;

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
    FillContext fill;
    FuelleDateiListe(folder, fill);
}

void wndwNewZone::FuelleDateiListe(const QString& folder, FillContext& fill)
{
    BusyWheel busy(ChasingArrows1);
    ListeWirdGeladen = true;
    fill.keysFromFilesShown = false;
    // A refill keeps the rows chosen before it that it lists again.
    QSet<QString> wanted;
    if (fill.keepsChoice)
        for (const QTreeWidgetItem* item : ListBox1->selectedItems())
            wanted.insert(item->text(0));
    ListBox1->clear();
    ListBox1->setEnabled(false);
    // A fill ends the same way whatever it finds or wherever it fails.
    struct Finish {
        wndwNewZone* w;
        FillContext& fill;
        bool enable = true;
        ~Finish()
        {
            w->ListeWirdGeladen = false;
            w->ListBox1->setEnabled(enable);
            fill.pendingReads.reset();
        }
    } finish{this, fill};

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
    const QStringList names = SampleImport::listSampleFiles(folder, txtSearchField->text(), isUsed, fill.listed);

    // A folder with entries of which none is listed leaves the list greyed
    // out until a fill lists files again; an empty folder does not.
    if (names.isEmpty())
        finish.enable = QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

    QStringList* handed = m_owner.handOverNames;
    const bool takeHanded = !names.isEmpty() && handed && !handed->isEmpty();
    if (takeHanded)
        wanted.unite(QSet<QString>(handed->cbegin(), handed->cend()));
    // The name kept for preselection chooses its row when a load lists the
    // folder; a refill keeps the choice as it stands.
    const QString preselectName = fill.keepsChoice ? QString() : selectedopensamplename;
    // Keys from the files: the headers of the rows about to be chosen are
    // read on other threads while the rows are made, for the pass below.
    if (rdbtn_RootKeyFromFile->isChecked() && !names.isEmpty()) {
        const QString base = SampleImport::withClosingSlash(folderFolderitem);
        QStringList chosen;
        for (const QString& name : names)
            if (wanted.contains(name) || (!preselectName.isEmpty() && name == preselectName))
                chosen << base + name;
        if (chosen.isEmpty())
            for (const QString& name : names)
                chosen << base + name;
        fill.pendingReads = std::make_unique<wav::RootKeyReads>(std::move(chosen));
    }

    QTreeWidgetItem* preselected = nullptr;
    QList<QTreeWidgetItem*> items;
    items.reserve(names.size());
    for (const QString& name : names) {
        items.append(new QTreeWidgetItem(QStringList{name, QString()}));
        if (!preselectName.isEmpty() && name == preselectName)
            preselected = items.back();
    }
    ListBox1->addTopLevelItems(items);
    if (!wanted.isEmpty())
        selectRows(ListBox1, [&](int row) { return wanted.contains(names[row]); });
    if (takeHanded)
        handed->clear();
    if (preselected) {
        preselected->setSelected(true);
        // A FLAC file handed over alone has no header key: read its name's end,
        // but only right after the hand-over, not against a later choice.
        if (flacRule && preselected->text(0).endsWith(QLatin1String(".flac"), Qt::CaseInsensitive)) {
            setMask(QStringLiteral("???."));
            rdbtn_RootKeyFromEndOfFilename->setChecked(true);
        }
    }
    ListeWirdGeladen = false;
    AktualisiereNurRootKeys(fill);
}

void wndwNewZone::AktualisiereListe(FillContext& fill)
{
    if (!folderFolderitem.isEmpty())
        FuelleDateiListe(folderFolderitem, fill);
}

void wndwNewZone::AktualisiereListe()
{
    FillContext fill;
    AktualisiereListe(fill);
}

// ---- the root-key column ----

qint64 wndwNewZone::GetRK(const QString& path)
{
    if (rdbtn_RootKeyFromFile->isChecked())
        return wav::importRootKeyFromFile(path);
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
    FillContext fill;
    AktualisiereNurRootKeys(fill);
}

void wndwNewZone::AktualisiereNurRootKeys(FillContext& fill)
{
    ZaehlAufwaerts = 0;
    const int rows = ListBox1->topLevelItemCount();
    if (rows == 0) {
        // Nothing listed: nothing to count.
        pshBtnImportDoIt->setText(QStringLiteral("Import"));
        return;
    }
    const bool fromFile = rdbtn_RootKeyFromFile->isChecked();
    // From the files, the column stands as this command's last pass left it.
    if (fromFile && fill.keysFromFilesShown)
        return;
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
    // From the files: each chosen row's key, the headers not read yet in
    // this command read together (-2 until then).
    std::vector<qint64> fileKeys;
    if (fromFile) {
        QHash<QString, qint64>& known = fill.fileKeys;
        if (fill.pendingReads) {
            // Read while the list was made; an earlier reading in this
            // command is kept.
            const std::vector<qint64>& keys = fill.pendingReads->keys();
            const QStringList& read = fill.pendingReads->paths();
            known.reserve(known.size() + read.size());
            for (qsizetype k = 0; k < read.size(); ++k)
                if (!known.contains(read[k]))
                    known.insert(read[k], keys[size_t(k)]);
            fill.pendingReads.reset();
        }
        fileKeys.assign(size_t(rows), -2);
        QStringList unread;
        for (int i = 0; i < rows; ++i) {
            if (paths[i].isEmpty())
                continue;
            const auto key = known.constFind(paths[i]);
            if (key != known.cend())
                fileKeys[size_t(i)] = *key;
            else
                unread << paths[i];
        }
        unread.removeDuplicates();
        const std::vector<qint64> keys = wav::importRootKeysFromFiles(unread);
        known.reserve(known.size() + unread.size());
        for (qsizetype k = 0; k < unread.size(); ++k)
            known.insert(unread[k], keys[size_t(k)]);
        for (int i = 0; i < rows; ++i)
            if (fileKeys[size_t(i)] == -2 && !paths[i].isEmpty())
                fileKeys[size_t(i)] = known.value(paths[i]);
    }
    qint64 count = 0;
    {
        // Each cell's change signal looks its row up by a scan of all rows
        // (the tree model knows no row of an item it has not indexed yet):
        // quadratic, on 15,000 rows twice the time of the whole open
        // (bench_ui_tools, BM_wndwNewZone_Open). So the model is quiet while
        // the column is written, and what listens is told once below:
        // nothing here connects to itemChanged, the view repaints, and
        // accessibility hears of the column as the view itself would say it.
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
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent changed(ListBox1, QAccessibleTableModelChangeEvent::DataChanged);
        changed.setFirstRow(0);
        changed.setLastRow(rows - 1);
        changed.setFirstColumn(1);
        changed.setLastColumn(1);
        QAccessible::updateAccessibility(&changed);
    }
    pshBtnImportDoIt->setText(count == 1   ? QStringLiteral("Import 1 file")
                              : count == 0 ? QStringLiteral("Import")
                                           : QStringLiteral("Import %1 files").arg(count));
    fill.keysFromFilesShown = fromFile;
}

void wndwNewZone::showNoteNames()
{
    // Keys read from names or typed as names are read again in the new
    // naming; the files' own keys stand, named anew.
    if (!rdbtn_RootKeyFromFile->isChecked()) {
        AktualisiereNurRootKeys();
        return;
    }
    const QSignalBlocker quiet(ListBox1->model());
    for (int i = 0; i < ListBox1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListBox1->topLevelItem(i);
        if (const qint64 key = SampleImport::rootKeyOfCell(item->text(1)); key >= 0)
            item->setText(1, SampleImport::rootKeyCellText(key));
    }
    ListBox1->viewport()->update();
}

qint64 wndwNewZone::PfadIstBisWohinGleich() const
{
    QStringList names;
    for (int row : chosenRows())
        names << rowName(row);
    return SampleImport::PfadIstBisWohinGleich(names);
}
