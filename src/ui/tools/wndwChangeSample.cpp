/*
 * Lets the user swap the sample of one zone for another file from a folder and try files by ear
 * first. FuelleListe reads folderFolderitem, filters by the search text and the unused-only box,
 * and marks the zone's own file; changing either filter runs it again. setZone must name the zone
 * beforehand, and it keeps that zone's name and path so that CloseAction can tell whether the zone
 * is still the same before it changes anything. Sound and settings come through callbacks in
 * m_owner, each tested before use, and playback is stopped on opening and closing.
 */
#include "ui/tools/wndwChangeSample.h"

#include "app/App.h"
#include "app/Pictures.h"
#include "model/Instrument.h"
#include "model/SampleImportRules.h"
#include "model/WavZoneRefresh.h"
#include "settings/Preferences.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int kWidth = 345;
constexpr int kHeight = 503;

QToolButton* iconButton(QWidget* parent, const char* name, QRect rect, const QPixmap& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(rect);
    b->setIcon(QIcon(icon));
    // The icon is kept clear of the frame: a 43 x 21 button gets a 37 x 17 icon.
    b->setIconSize(QSize(rect.width() - 6, rect.height() - 4));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFocusPolicy(Qt::NoFocus);
    ToolWindow::setFont(b, 12);
    return b;
}

QLabel* label(QWidget* parent, const char* name, QRect rect, const char* text)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(rect);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ToolWindow::setFont(l, 10);
    return l;
}

// A relative sample path names no file we could look up: it matches nothing.
QString absolute(const QString& path)
{
    // Cleaned so that two spellings compare equal: "/a/b/../c.wav" becomes "/a/c.wav". The empty
    // result stands for no match, so callers test for it before comparing.
    return path.isEmpty() || QDir::isRelativePath(path) ? QString() : QDir::cleanPath(path);
}

} // namespace

// The list stays empty until FuelleListe is called; the constructor only builds and opens the
// window.
wndwChangeSample::wndwChangeSample(Instrument& instrument, Owner owner, QWidget* parent)
    : QDialog(parent), m_ins(instrument), m_owner(std::move(owner))
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwChangeSample::Layout()
{
    setObjectName(QStringLiteral("wndwChangeSample"));
    setWindowTitle(QStringLiteral("Change / replace sample"));
    ToolWindow::fixedDialogFrame(this, kWidth, kHeight);
}

void wndwChangeSample::CreateControls()
{
    _CreateControls0();
}

void wndwChangeSample::_CreateControls0()
{
    ListBox1 = new QTreeWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(20, 26, 307, 351);
    ListBox1->setColumnCount(2);
    ListBox1->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Used")});
    ListBox1->setRootIsDecorated(false);
    // Rows of one height: placing the current row need not measure all above it.
    ListBox1->setUniformRowHeights(true);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->setDragEnabled(false);
    ListBox1->header()->setSectionsMovable(false);
    ListBox1->header()->setSectionResizeMode(QHeaderView::Fixed);
    ListBox1->header()->setStretchLastSection(true);
    // 307 * 85 / 100 is 260 in whole numbers; the stretched last section takes the rest.
    ListBox1->setColumnWidth(0, 307 * 85 / 100);
    ToolWindow::setFont(ListBox1, 12);
    // Mouse events of an item view go to its viewport, so the filter for double clicks is set
    // there and not on the list.
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QTreeWidget::itemSelectionChanged, this, [this] { ListBox1_Change(ListBox1); });

    staticTextFolder = label(this, "staticTextFolder", {20, 8, 307, 18}, "Folder");

    btnStopChange = iconButton(this, "btnStopChange", {140, 422, 43, 21}, Pictures::btnstop());
    connect(btnStopChange, &QToolButton::clicked, this, [this] { btnStopChange_Action(btnStopChange); });
    btnStopChange->setToolTip(QStringLiteral("Stop playing"));
    btnPlay_Change = iconButton(this, "btnPlay_Change", {97, 422, 43, 21}, Pictures::btnplaynoloop());
    connect(btnPlay_Change, &QToolButton::clicked, this, [this] { btnPlay_Change_Action(btnPlay_Change); });
    btnPlay_Change->setToolTip(QStringLiteral("Play the selected file"));

    chkBoxAutoPlay = ToolWindow::checkBox(this, "chkBoxAutoPlay", "Autoplay", {20, 423, 72, 20}, true, 10);
    connect(chkBoxAutoPlay, &QCheckBox::clicked, this, [this] { chkBoxAutoPlay_Action(chkBoxAutoPlay); });

    PushButton2 = ToolWindow::pushButton(this, "PushButton2", "Change", {224, 455, 100, 22}, true);
    PushButton2->setDefault(true);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

    ChasingArrows1 = new QProgressBar(this);
    ChasingArrows1->setObjectName(QStringLiteral("ChasingArrows1"));
    ChasingArrows1->setGeometry(191, 423, 21, 20);
    ChasingArrows1->setRange(0, 0);
    ChasingArrows1->setTextVisible(false);
    ChasingArrows1->hide();

    // Beyond the right edge: never seen, pressed only by Escape.
    btnESC = ToolWindow::pushButton(this, "btnESC", "ESC", {471, 37, 69, 22});
    connect(btnESC, &QPushButton::clicked, this, [this] { btnESC_Action(btnESC); });

    chkShowUnusedFilenames =
        ToolWindow::checkBox(this, "chkShowUnusedFilenames", "Show only unused filenames", {20, 392, 164, 18}, false,
                             10);
    // clicked is not sent by setChecked(), so code that sets the box must call FuelleListe itself
    // to refresh the list.
    connect(chkShowUnusedFilenames, &QCheckBox::clicked, this,
            [this] { chkShowUnusedFilenames_Action(chkShowUnusedFilenames); });

    StaticText1 = label(this, "StaticText1", {189, 392, 49, 18}, "Search");

    edtFieldSearchMask = new QLineEdit(this);
    edtFieldSearchMask->setObjectName(QStringLiteral("edtFieldSearchMask"));
    edtFieldSearchMask->setGeometry(246, 389, 80, 22);
    ToolWindow::setFont(edtFieldSearchMask, 10);
    // textChanged comes with each edit, so the folder is read again for every typed character.
    connect(edtFieldSearchMask, &QLineEdit::textChanged, this,
            [this] { edtFieldSearchMask_TextChange(edtFieldSearchMask); });

    PushButton3 = ToolWindow::pushButton(this, "PushButton3", "Cancel", {20, 455, 100, 22});
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(PushButton3); });

    ToolWindow::chainTabOrder({ListBox1, chkBoxAutoPlay, PushButton2, btnESC, chkShowUnusedFilenames,
                               edtFieldSearchMask, PushButton3});
}

// Gives the folder to list for a sample path. An empty path, or one whose folder doesn't exist,
// falls back to the current directory.
QString wndwChangeSample::folderForSample(const QString& completePath)
{
    const QFileInfo sample(completePath);
    const QFileInfo folder(sample.absolutePath());
    if (!completePath.isEmpty() && folder.exists() && folder.isDir())
        return QDir::toNativeSeparators(folder.absoluteFilePath());
    return QDir::toNativeSeparators(QDir::currentPath());
}

// An index outside the zone list is stored as it is, with an empty name and path; zoneStillTheSame
// then rejects it by its range check.
void wndwChangeSample::setZone(qint64 zoneIndex)
{
    m_zone = zoneIndex;
    const bool valid = zoneIndex >= 0 && zoneIndex < qint64(m_ins.ZoneSamples.size());
    m_zoneSamplename = valid ? m_ins.ZoneSamples[size_t(zoneIndex)].Samplename : QString();
    m_zonePath = valid ? m_ins.ZoneSamples[size_t(zoneIndex)].pathtosample : QString();
}

// The index alone is not enough: if zone 2 is removed while the window stands for zone 5, index 5
// holds the former zone 6. The stored name and path reveal that where the two zones differ.
bool wndwChangeSample::zoneStillTheSame() const
{
    if (m_zone < 0 || m_zone >= qint64(m_ins.ZoneSamples.size()))
        return false;
    const mp_Zones& z = m_ins.ZoneSamples[size_t(m_zone)];
    return z.Samplename == m_zoneSamplename && z.pathtosample == m_zonePath;
}

// Rebuilds the list from the folder. The filter controls pass false for takeFocus, so that typing
// in the search field isn't interrupted.
void wndwChangeSample::FuelleListe(bool takeFocus)
{
    // Keeps ListBox1_Change from playing a file when the code below selects a row; every return
    // must clear it again.
    ListeWirdGefuellt = true;
    const QFileInfo folder(folderFolderitem);
    if (folderFolderitem.isNull() || !folder.exists() || !folder.isDir()) {
        // A missing folder leaves the earlier rows in place.
        ListeWirdGefuellt = false;
        return;
    }
    // The zone's own file, where it lies in this folder.
    const QString current = zoneStillTheSame() ? absolute(m_ins.GetCompleteSamplePath(m_zone)) : QString();
    const QDir dir(folderFolderitem);

    ListBox1->clear();
    ChasingArrows1->show();
    const QString search = edtFieldSearchMask->text();
    QStringList names;
    // The folder's names as it keeps them; only files (or links to files),
    // hidden ones too, are looked up further.
    const SampleImport::FolderListing listing = SampleImport::readFolder(folderFolderitem);
    for (const SampleImport::FolderEntry& entry : listing.entries) {
        const QString& name = entry.name;
        if (SampleImport::isSampleFileName(name) && (search.isEmpty() || name.contains(search, Qt::CaseInsensitive)) &&
            SampleImport::isFileEntry(listing, entry))
            names << name;
    }
    // Sorted case-sensitively by character code: "Z.wav" comes before "a.wav".
    names.sort();

    // Every zone's file, gathered once for the whole folder.
    const SampleFilesInUse usedFiles = m_ins.usedSampleFiles();
    QTreeWidgetItem* currentRow = nullptr;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(names.size());
    const bool onlyUnused = chkShowUnusedFilenames->isChecked();
    for (const QString& name : names) {
        const QString path = absolute(dir.filePath(name));
        const bool used = !path.isEmpty() && usedFiles.contains(path);
        // If the zone's own file counts as used, this drops its row as well; currentRow then stays
        // null and nothing is preselected.
        if (used && onlyUnused)
            continue;
        rows.append(new QTreeWidgetItem({name, used ? QStringLiteral("yes") : QStringLiteral("no")}));
        if (!current.isEmpty() && path == current)
            currentRow = rows.back();
    }
    // Added in one step, after which the tree owns the items.
    ListBox1->addTopLevelItems(rows);
    if (currentRow) {
        QFont bold = currentRow->font(0);
        bold.setBold(true);
        currentRow->setFont(0, bold);
        currentRow->setFont(1, bold);
        // Setting the current item also selects it, so selectedFilePath() has a file at once.
        ListBox1->setCurrentItem(currentRow);
    }
    if (takeFocus)
        ListBox1->setFocus();
    ChasingArrows1->hide();
    ListeWirdGefuellt = false;
}

QString wndwChangeSample::selectedFilePath() const
{
    const QList<QTreeWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return {};
    return folderFolderitem + u'/' + selected.first()->text(0);
}

void wndwChangeSample::ListBox1_DoubleClick(QTreeWidget*)
{
    CloseAction();
}

void wndwChangeSample::ListBox1_Change(QTreeWidget*)
{
    if (ListeWirdGefuellt || !chkBoxAutoPlay->isChecked())
        return;
    const QString path = selectedFilePath();
    if (!path.isEmpty() && m_owner.play)
        m_owner.play(path);
}

void wndwChangeSample::btnStopChange_Action(QToolButton*)
{
    if (m_owner.stop)
        m_owner.stop();
}

void wndwChangeSample::btnPlay_Change_Action(QToolButton*)
{
    const QString path = selectedFilePath();
    if (!path.isEmpty() && m_owner.play)
        m_owner.play(path);
}

// Nothing to do here: ListBox1_Change reads the box at each selection change.
void wndwChangeSample::chkBoxAutoPlay_Action(QCheckBox*) {}

void wndwChangeSample::PushButton2_Action(QPushButton*)
{
    CloseAction();
}

void wndwChangeSample::btnESC_Action(QPushButton*)
{
    close();
}

void wndwChangeSample::chkShowUnusedFilenames_Action(QCheckBox*)
{
    FuelleListe(false);
}

void wndwChangeSample::edtFieldSearchMask_TextChange(QLineEdit*)
{
    FuelleListe(false);
}

void wndwChangeSample::PushButton3_Action(QPushButton*)
{
    close();
}

// Shared by the Change button and the double click. The returns inside the lambda leave only the
// lambda, so close() still follows when nothing is selected, the zone differs or the change is
// refused.
void wndwChangeSample::CloseAction()
{
    App::runGuarded([this] {
        const QList<QTreeWidgetItem*> selected = ListBox1->selectedItems();
        // A zone that changed or went while the window was open is left alone.
        if (selected.isEmpty() || !zoneStillTheSame())
            return;
        if (!m_ins.ChangeZoneSample(m_zone, selected.first()->text(0)))
            return;
        // Reached only after a successful change. The zone's values are refreshed first, so the
        // host calls below come after the update.
        AktualisiereWerteInWindow1();
        m_ins.host().sampleFilesChanged();
        m_ins.host().CheckGroupsUndPasseFelderAn();
    });
    close();
}

void wndwChangeSample::AktualisiereWerteInWindow1()
{
    // Without a settings callback, the header values are not taken over.
    const bool takeHeaderValues = m_owner.settings && m_owner.settings().prefs_alwaysimportloopinfo;
    AktualisiereWerteNachSampleWechsel(m_ins, m_zone, takeHeaderValues);
}

void wndwChangeSample::keyPressEvent(QKeyEvent* event)
{
    // QDialog sees the key only when clickOnEscape has not taken it; btnESC's handler leaves
    // through close(), like Cancel.
    if (!ToolWindow::clickOnEscape(event, btnESC))
        QDialog::keyPressEvent(event);
}

bool wndwChangeSample::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The row selected when the click arrives, wherever it lands.
        ListBox1_DoubleClick(ListBox1);
        // Consumed, so the list doesn't act on the double click itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void wndwChangeSample::closeEvent(QCloseEvent* event)
{
    // The buttons' handlers and the title bar both close the window through this event, so
    // playback is stopped here for all of them.
    Event_Close();
    QDialog::closeEvent(event);
}

void wndwChangeSample::Event_Open()
{
    if (m_owner.stop)
        m_owner.stop();
    App::keepBelowMenuBar(this);
}

void wndwChangeSample::Event_Close()
{
    if (m_owner.stop)
        m_owner.stop();
}
