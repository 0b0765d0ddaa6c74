/*
 * Lists the sample files of the zones in scope with the zone's root key beside the key the file
 * holds, and writes the zones' keys into the files on request. Construction builds the controls
 * and then fills the list; a click on "All groups" fills it again. Each row carries its zone index
 * as text in column 0 and the file path under kPathRole, and the write step reads both back to
 * check that the row still fits the zones. Writing passes every tried row to a PendingSyncs
 * object, waits until nothing is in flight, reports what went wrong and closes the window.
 */
#include "ui/tools/wndwRootKey2WAV.h"

#include "app/App.h"
#include "app/ShownText.h"
#include "formats/wav/PendingSyncs.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {
constexpr int kWidth = 555;
constexpr int kHeight = 439;
constexpr int kPathRole = Qt::UserRole; // on column 0: the complete path the row was made for
// The file list alone, and shortened to make room for the files left out below it.
const QRect kWholeList(20, 14, 515, 333);
// The short list ends at 14 + 213 = 227, the heading covers 235 to 253, and the lower list ends at
// 255 + 92 = 347. The whole list ends there too (14 + 333), so switching between the two layouts
// leaves the controls below in place. A change to one of these heights needs the others adjusted.
const QRect kShortList(20, 14, 515, 213);
const QRect kLeftOutHeading(20, 235, 515, 18);
const QRect kLeftOutList(20, 255, 515, 92);

// The bar shows no text, which Qt would still format at every step of the walk.
class TextlessProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    QString text() const override { return isTextVisible() ? QProgressBar::text() : QString(); }
};

// The captions go to ToolWindow::checkBox() as they are and through QString::fromLatin1() in
// Event_Open(), so they have to stay within Latin-1.
const char kAfterData[] = "Optimize file structure + move SMPL/INST after DATA";
const char kBeforeData[] = "Optimize file structure + move SMPL/INST before DATA";
} // namespace

// The group is taken from the selection at construction, and later refills of the list use that
// stored value. Event_Open() has to come last because it sets a caption and fills the list, which
// needs the controls to exist.
wndwRootKey2WAV::wndwRootKey2WAV(Instrument& ins, const Preferences& prefs, Owner owner, QWidget* parent)
    : QDialog(parent), m_ins(ins), m_prefs(prefs), m_owner(std::move(owner)), m_group(ins.SelectedGroup)
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwRootKey2WAV::Layout()
{
    setObjectName(QStringLiteral("wndwRootKey2WAV"));
    setWindowTitle(QStringLiteral("Write root keys to wav files..."));
    ToolWindow::fixedDialogFrame(this, kWidth, kHeight);
}

void wndwRootKey2WAV::CreateControls()
{
    _CreateControls0();
}

void wndwRootKey2WAV::_CreateControls0()
{
    ListBox1 = new QTreeWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setColumnCount(4);
    ListBox1->setHeaderLabels({QStringLiteral("nr"), QStringLiteral("filenames"), QStringLiteral("root key"),
                               QStringLiteral("current")});
    ListBox1->setRootIsDecorated(false);
    ListBox1->setItemsExpandable(false);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->header()->setSectionsMovable(false);
    ListBox1->header()->setSectionResizeMode(QHeaderView::Interactive);
    ToolWindow::setFont(ListBox1, 12);
    ListBox1->setGeometry(kWholeList);
    // "10%, 60%,15%,15%" of the list's width.
    const int widths[] = {52, 309, 77, 77};
    // For a list 515 wide, 10% gives 51.5, rounded to 52, 60% gives 309 and 15% gives 77. Together
    // 52 + 309 + 77 + 77 = 515, which matters because the horizontal scroll bar is switched off.
    for (int c = 0; c < 4; ++c)
        ListBox1->setColumnWidth(c, widths[c]);

    // This caption is only a starting value: Event_Open() replaces it with the one that matches
    // the preference.
    chkBoxOptimizeFileStructure =
        ToolWindow::checkBox(this, "chkBoxOptimizeFileStructure", kAfterData, {20, 356, 370, 20});

    chkAllGroups = ToolWindow::checkBox(this, "chkAllGroups", "All groups", {20, 382, 217, 20});
    // Qt emits clicked for the user's action but not for setChecked(), so setting the box from
    // code would not refill the list.
    connect(chkAllGroups, &QCheckBox::clicked, this, [this] { chkAllGroups_Action(chkAllGroups); });

    PushButton1 = ToolWindow::pushButton(this, "PushButton1", "Write root keys...", {395, 397, 140, 22});
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { App::runGuarded([this] { PushButton1_Action(PushButton1); }); });

    ProgressBar1 = new TextlessProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(20, 407, 363, 12);
    ProgressBar1->setVisible(false);

    // The cancel button: Escape presses it; Return presses no button.
    PushButton2 = ToolWindow::pushButton(this, "PushButton2", "Cancel", {395, 363, 140, 22});
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

    leftOutHeading = new QLabel(this);
    leftOutHeading->setObjectName(QStringLiteral("leftOutHeading"));
    ToolWindow::setFont(leftOutHeading, 12);
    leftOutHeading->setGeometry(kLeftOutHeading);
    leftOutHeading->setVisible(false);

    leftOutList = new QPlainTextEdit(this);
    leftOutList->setObjectName(QStringLiteral("leftOutList"));
    leftOutList->setReadOnly(true);
    leftOutList->setTabChangesFocus(true);
    leftOutList->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A long path without spaces has no word boundary to break at, so breaking anywhere keeps it
    // readable in the narrow field.
    leftOutList->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ToolWindow::setFont(leftOutList, 12);
    leftOutList->setGeometry(kLeftOutList);
    leftOutList->setVisible(false);

    ToolWindow::chainTabOrder(
        {ListBox1, leftOutList, chkBoxOptimizeFileStructure, chkAllGroups, PushButton1, PushButton2});
}

// Rebuilds all rows from a fresh scan. Clearing deletes the old items, so the user's selection is
// lost as well.
void wndwRootKey2WAV::ListeFuellen()
{
    ListBox1->clear();
    const RootKeyFileList list = listRootKeyFiles(m_ins, m_group, chkAllGroups->isChecked());
    // Rows are made apart from the list and handed over at once: one insertion, not one per file.
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(list.files.size()));
    for (const RootKeyFile& f : list.files) {
        auto* item = new QTreeWidgetItem;
        // PushButton1_Action() parses this text back into the zone index, so it has to stay a
        // plain number, without an offset or digit grouping.
        item->setText(0, QString::number(f.zone));
        item->setData(0, kPathRole, f.path);
        item->setText(1, f.sampleName);
        item->setText(2, RootkeyNameConv::NoteNr2NoteName(f.zoneKey));
        // A negative key stands for no key and shows as "-"; key 0 is still turned into a note
        // name.
        item->setText(3, f.fileKey < 0 ? QStringLiteral("-") : RootkeyNameConv::NoteNr2NoteName(f.fileKey));
        items.push_back(item);
    }
    // The list takes ownership of the items here.
    ListBox1->addTopLevelItems(items);
    showLeftOut(list);
}

// Shows the files left out with their reasons, or hides both controls and gives the list its full
// height when there are none. It has to handle both cases, since each refill can switch from one
// to the other.
void wndwRootKey2WAV::showLeftOut(const RootKeyFileList& list)
{
    const qsizetype n = qsizetype(list.leftOut.size());
    QStringList lines;
    lines.reserve(n);
    for (const auto& [path, why] : list.leftOut)
        lines << path + QStringLiteral(": ") + rootKeyFileProblem(path, why);
    leftOutHeading->setText(n == 1 ? QStringLiteral("1 file is not listed:")
                                   : QStringLiteral("%1 files are not listed:").arg(n));
    leftOutList->setPlainText(n > 0 ? shownText(lines.join(u'\n'), false).text : QString());
    leftOutHeading->setVisible(n > 0);
    leftOutList->setVisible(n > 0);
    ListBox1->setGeometry(n > 0 ? kShortList : kWholeList);
}

void wndwRootKey2WAV::chkAllGroups_Action(QCheckBox*)
{
    ListeFuellen();
}

// Writes the selected rows, or all rows when none is selected: with five rows and rows 1 and 3
// selected, tried becomes {1, 3}. Outcomes are stored by row number and not by position in tried,
// so slots of skipped rows exist but are not read.
void wndwRootKey2WAV::PushButton1_Action(QPushButton*)
{
    const int n = ListBox1->topLevelItemCount();
    // Only rows the command tries count: files the list left out were never offered.
    std::vector<int> tried;
    // Each file's last step runs while the walk goes on; every outcome is final before the report.
    wav::PendingSyncs syncs(size_t(std::max(n, 0)));
    if (n >= 1) {
        bool anySelected = false;
        for (int r = 0; r < n; ++r)
            anySelected = anySelected || ListBox1->topLevelItem(r)->isSelected();
        // The bar counts the files whose write is complete: a row the pool
        // still holds is not. It repaints itself as its fill grows, with no
        // event loop run, so that nothing else can change the zones meanwhile.
        ProgressBar1->setMaximum(n);
        ProgressBar1->setValue(0);
        ProgressBar1->setVisible(true);
        // Paints the empty bar at once, as no event loop runs to do it before the first write.
        ProgressBar1->repaint();
        for (int r = 0; r < n; ++r) {
            const QTreeWidgetItem* row = ListBox1->topLevelItem(r);
            if (!anySelected || row->isSelected()) {
                bool ok = false;
                const qint64 k = row->text(0).toLongLong(&ok);
                // Noted before the checks below, so a row that no longer fits its zone is reported
                // too. The range check has to stay ahead of the path lookup, which would otherwise
                // get an index outside the zones.
                tried.push_back(r);
                // The row is written only for the zone and file it was made for.
                if (!ok || k < 0 || k >= qint64(m_ins.ZoneSamples.size())
                    || m_ins.GetCompleteSamplePath(k) != row->data(0, kPathRole).toString())
                    syncs.setOutcome(size_t(r), {WavWriteResult::NoFile, {}});
                else
                    SchreibeRootKeyInSample(m_ins, k, chkBoxOptimizeFileStructure->isChecked(),
                                            m_prefs.boolSchreibeSMPLBeforeDATA, syncs, size_t(r));
            }
            // Skipped rows count as complete straight away. With r = 4 and two writes in flight
            // the bar stands at 5 - 2 = 3.
            ProgressBar1->setValue(r + 1 - int(syncs.inFlight()));
        }
        // While the pool finishes, the bar follows each write as it completes.
        for (qint64 left = syncs.inFlight(); left > 0;) {
            // The returned count both moves the bar and ends the loop: with n = 10 and 3 left, the
            // bar shows 7.
            left = syncs.awaitCompletion(std::chrono::milliseconds(100));
            ProgressBar1->setValue(n - int(left));
        }
    }
    const std::vector<WavWriteOutcome>& outcomes = syncs.finish();
    // One line per file not written or not optimized, in row order: what
    // became of it, and the reason.
    QStringList lines;
    qsizetype notWritten = 0;
    qsizetype notOptimized = 0;
    qsizetype notKept = 0;
    for (const int r : tried) {
        const WavWriteOutcome& o = outcomes[size_t(r)];
        const QString path = ListBox1->topLevelItem(r)->data(0, kPathRole).toString();
        // A failed file counts only as not written; the continue keeps its notes out of the other
        // two totals.
        if (o.result != WavWriteResult::Done) {
            ++notWritten;
            lines << path + QStringLiteral(": ") + rootKeyFileProblem(path, o.result)
                    + (o.reason.isEmpty() ? QString() : QStringLiteral(" (") + o.reason + u')');
            continue;
        }
        // Each test adds 0 or 1. A file with both a note and a notKept text counts in both totals
        // but gets a single line, from the first branch below.
        notOptimized += !o.note.isEmpty();
        notKept += !o.notKept.isEmpty();
        if (!o.note.isEmpty())
            lines << path + QStringLiteral(": the root key was written, but the file was not optimized: ") + o.why();
        else if (!o.notKept.isEmpty())
            lines << path + QStringLiteral(": the root key was written. ") + o.notKept;
    }
    ProgressBar1->setVisible(false);
    // Called whatever the outcomes were, and ahead of the message.
    m_ins.host().sampleFilesChanged();
    QStringList summary;
    if (notWritten > 0)
        summary << (notWritten == 1 ? QStringLiteral("The root key was not written into 1 file.")
                                    : QStringLiteral("The root keys were not written into %1 files.").arg(notWritten));
    if (notOptimized > 0)
        summary << (notOptimized == 1 ? QStringLiteral("1 file was not optimized.")
                                      : QStringLiteral("%1 files were not optimized.").arg(notOptimized));
    if (notKept > 0)
        summary << (notKept == 1 ? QStringLiteral("1 file could not keep all of its permissions and capabilities.")
                                 : QStringLiteral("%1 files could not keep all of their permissions and capabilities.")
                                       .arg(notKept));
    // Each case that adds a line also raises a counter, so the summary is never empty here. Two
    // failures and one file not optimized give "The root keys were not written into 2 files. 1
    // file was not optimized."
    if (!lines.empty())
        m_ins.host().showMessage(summary.join(u' '), lines.join(u'\n'));
    // The window closes after failures as well, so another attempt starts from a new window and a
    // new list.
    close();
}

void wndwRootKey2WAV::PushButton2_Action(QPushButton*)
{
    close();
}

// Last step of construction. The owner's callback may be empty, and calling an empty std::function
// throws, hence the test. The caption follows the same preference that PushButton1_Action() passes
// on when writing, so the two have to be changed together.
void wndwRootKey2WAV::Event_Open()
{
    if (m_owner.stopPreview)
        m_owner.stopPreview();
    App::keepBelowMenuBar(this);
    chkBoxOptimizeFileStructure->setText(QString::fromLatin1(m_prefs.boolSchreibeSMPLBeforeDATA ? kBeforeData : kAfterData));
    ListeFuellen();
}
