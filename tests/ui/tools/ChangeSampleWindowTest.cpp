// The change-sample window: its form, the file list with its marks and
// filters, applying a file, and the preview.
#include "ScriptedHost.h"

#include "WavBuilder.h"

#include "model/Instrument.h"
#include "settings/Preferences.h"
#include "ui/tools/wndwChangeSample.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <sys/stat.h>

namespace {

// Creates an empty file, which the destructor closes. A fatal assertion needs a void function and
// leaves just this helper, so the calling test goes on after a failure here.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class ChangeSample : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so each one gets its own folder, which
    // is deleted with its contents at the end.
    QTemporaryDir dir;
    // Must come before ins, which keeps working with this host's address.
    ScriptedHost host;
    Instrument ins{&host};
    Preferences prefs;
    QStringList played;
    int stops = 0;

    void SetUp() override
    {
        // The first three names must be listed whatever the case of their extension. The pad files
        // must not: .aif, .wave and .bak are not accepted, even with ".flac" in the middle of the
        // name.
        for (const char* name : {"Kick.WAV", "snare.Flac", "a.wav", "pad.aif", "pad.wave", "pad.flac.bak"})
            touch(dir.filePath(QLatin1String(name)));
        // A folder with a sample's name: a filter that looked just at the extension would list it.
        QDir(dir.path()).mkpath(QStringLiteral("folder.wav"));
        QDir(dir.path()).mkpath(QStringLiteral("Piano"));
        // 200 frames, loop 10..150.
        ASSERT_TRUE(WavBuilder().fmt(2, 44100, 16).data(800).smpl(60, 0, {{10, 150}}).writeTo(dir.filePath("Piano/C3.wav")));
        // The same audio as C3.wav but without a smpl chunk, so it has a length and no loop. 800
        // bytes at 2 channels of 2 bytes each make 200 frames, the last of which is number 199.
        ASSERT_TRUE(WavBuilder().fmt(2, 44100, 16).data(800).writeTo(dir.filePath("Piano/D3.wav")));
        // An empty file: it can be listed and chosen, but it holds no header to read points from.
        touch(dir.filePath(QStringLiteral("Piano/E3.flac")));

        for (const char* name : {"A", "B"}) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = QLatin1String(name);
            ins.mapGroups.push_back(g);
        }
        // Samplename may carry a sub-folder, relative to pathtosample. The two together give the
        // file, here Piano/C3.wav below the temporary folder.
        addZone("Piano/C3.wav", 0, true);
        addZone("a.wav", 1, false);
    }
    mp_Zones& addZone(const char* name, qint64 group, bool selected)
    {
        mp_Zones z;
        z.Samplename = QLatin1String(name);
        z.pathtosample = dir.path();
        z.GroupNumber = group;
        z.Selected = selected;
        // The end lies far past the 200 frames of the test files, while the loop 100..180 fits in
        // them. This lets the header test tell which points were kept, replaced or dropped.
        z.Sampleend = 5000;
        z.loopstart = 100;
        z.loopend = 180;
        z.looptune = 4;
        ins.ZoneSamples.push_back(z);
        return ins.ZoneSamples.back();
    }
    std::unique_ptr<wndwChangeSample> make()
    {
        // The callbacks capture the fixture, so a window must not outlive the test body. Windows
        // held in local variables keep to that.
        wndwChangeSample::Owner owner;
        owner.play = [this](const QString& path) { played << path; };
        owner.stop = [this] { ++stops; };
        // The return type is spelled out because a lambda would otherwise return a copy, and the
        // reference would then point to a temporary.
        owner.settings = [this]() -> const Preferences& { return prefs; };
        return std::make_unique<wndwChangeSample>(ins, std::move(owner));
    }
    // As the main window's "..." opens it on the active zone.
    std::unique_ptr<wndwChangeSample> openOn(qint64 zone)
    {
        auto w = make();
        w->show();
        w->setZone(zone);
        // The folder must be set before FuelleListe, which reads it: with a null folder the list
        // stays empty.
        w->folderFolderitem = wndwChangeSample::folderForSample(ins.GetCompleteSamplePath(zone));
        w->staticTextFolder->setText(w->folderFolderitem);
        w->FuelleListe(true);
        return w;
    }
    // Writes each row as "name=used", with a star for a bold one. "a.wav=yes*" is thus a file in
    // use that is also the zone's own.
    static QStringList rows(const wndwChangeSample& w)
    {
        QStringList r;
        for (int i = 0; i < w.ListBox1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = w.ListBox1->topLevelItem(i);
            r << item->text(0) + u'=' + item->text(1) + (item->font(0).bold() ? QStringLiteral("*") : QString());
        }
        return r;
    }
    static QString selected(const wndwChangeSample& w)
    {
        const QList<QTreeWidgetItem*> s = w.ListBox1->selectedItems();
        return s.isEmpty() ? QString() : s.first()->text(0);
    }
    // Making the row current also selects it, which sets off the autoplay just as a user's click
    // would. The name has to match exactly one row.
    static void select(wndwChangeSample& w, const QString& name)
    {
        const QList<QTreeWidgetItem*> found = w.ListBox1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        w.ListBox1->setCurrentItem(found.first());
    }
};

QRect rectIn(QWidget* control, QWidget* window)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

} // namespace

TEST_F(ChangeSample, FormStartsEmptyAndOpeningStopsThePreview)
{
    auto w = make();
    // The callback has already run although the window was not shown: make() just constructs it.
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Change / replace sample"));
    EXPECT_EQ(w->size(), QSize(345, 503));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(rectIn(w->ListBox1, w.get()), QRect(20, 26, 307, 351));
    // Play and Stop touch: 97 + 43 = 140 is where the Stop button begins.
    EXPECT_EQ(rectIn(w->btnPlay_Change, w.get()), QRect(97, 422, 43, 21));
    EXPECT_EQ(rectIn(w->btnStopChange, w.get()), QRect(140, 422, 43, 21));
    EXPECT_EQ(rectIn(w->PushButton2, w.get()), QRect(224, 455, 100, 22));
    EXPECT_EQ(rectIn(w->PushButton3, w.get()), QRect(20, 455, 100, 22));
    EXPECT_EQ(rectIn(w->edtFieldSearchMask, w.get()), QRect(246, 389, 80, 22));
    EXPECT_GE(w->btnESC->x(), w->width()) << "ESC lies beyond the right edge";
    EXPECT_EQ(w->ListBox1->headerItem()->text(0), QStringLiteral("Filename"));
    EXPECT_EQ(w->ListBox1->headerItem()->text(1), QStringLiteral("Used"));
    EXPECT_EQ(w->staticTextFolder->text(), QStringLiteral("Folder"));
    EXPECT_EQ(w->chkShowUnusedFilenames->text(), QStringLiteral("Show only unused filenames"));
    EXPECT_EQ(w->StaticText1->text(), QStringLiteral("Search"));
    EXPECT_EQ(w->PushButton2->text(), QStringLiteral("Change"));
    EXPECT_TRUE(w->PushButton2->isDefault());
    EXPECT_TRUE(w->PushButton2->font().bold());
    EXPECT_TRUE(w->chkBoxAutoPlay->isChecked());
    EXPECT_FALSE(w->chkShowUnusedFilenames->isChecked());
    // isHidden and not isVisible, because no child is visible before its window is shown. isHidden
    // tells that the arrows themselves are hidden.
    EXPECT_TRUE(w->ChasingArrows1->isHidden());
    // Without focus of its own, the button leaves the keyboard with the list when it is clicked.
    EXPECT_EQ(w->btnPlay_Change->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w->ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(w->folderFolderitem.isNull());
    // A fill without a folder must end cleanly: no rows, and the flag for a running fill is off
    // again.
    w->FuelleListe(false);
    EXPECT_EQ(w->ListBox1->topLevelItemCount(), 0);
    EXPECT_FALSE(w->listIsBeingFilled());
}

TEST_F(ChangeSample, TheFolderToListFallsBackToTheWorkingFolder)
{
    const QString here = QDir::toNativeSeparators(QDir::currentPath());
    // Just the folder has to exist, not the file: Piano/gone.wav still leads to Piano. If the
    // folder is missing, if a file stands in its place or if the path is empty, the working folder
    // is used.
    const struct {
        QString path;
        QString folder;
    } cases[] = {
        {dir.filePath(QStringLiteral("Piano/C3.wav")), dir.filePath(QStringLiteral("Piano"))},
        {dir.filePath(QStringLiteral("Piano/gone.wav")), dir.filePath(QStringLiteral("Piano"))},
        {dir.filePath(QStringLiteral("gone/C3.wav")), here},
        {dir.filePath(QStringLiteral("a.wav/C3.wav")), here}, // runs through a file
        {QString(), here},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wndwChangeSample::folderForSample(c.path), QDir::toNativeSeparators(c.folder)) << c.path.toStdString();
}

TEST_F(ChangeSample, ListsTheFolderFilesMarkedByUseAndFiltered)
{
    // Moves the selection to zone 1, so that the selected zone and the one the window is opened on
    // are the same.
    ins.ZoneSamples[1].Selected = true;
    ins.ZoneSamples[0].Selected = false;
    auto w = openOn(1);
    // Files only, sorted; a.wav is the zone's own file, bold and selected.
    EXPECT_EQ(rows(*w), (QStringList{"Kick.WAV=no", "a.wav=yes*", "snare.Flac=no"}));
    // The order above is case-sensitive, so the capital K comes before the small a. The zone's own
    // row is selected by the fill itself, which must not start the preview.
    EXPECT_EQ(selected(*w), QStringLiteral("a.wav"));
    EXPECT_TRUE(played.isEmpty()) << "filling plays nothing";
    EXPECT_TRUE(w->ChasingArrows1->isHidden());

    // Typing refilters at once. The search ignores case and covers the extension too: "WA" finds
    // Kick.WAV and a.wav but not snare.Flac.
    w->edtFieldSearchMask->setText(QStringLiteral("WA"));
    EXPECT_EQ(rows(*w), (QStringList{"Kick.WAV=no", "a.wav=yes*"}));
    w->edtFieldSearchMask->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(rows(*w).isEmpty());
    w->edtFieldSearchMask->clear();
    // Kick.WAV survives the filter below, so losing its selection there comes from the refill and
    // not from the row vanishing. The fill selects the zone's own file, and a.wav is filtered out
    // as used. Once it is listed again, it is selected again.
    select(*w, QStringLiteral("Kick.WAV"));
    w->chkShowUnusedFilenames->click();
    EXPECT_EQ(rows(*w), (QStringList{"Kick.WAV=no", "snare.Flac=no"}));
    EXPECT_EQ(selected(*w), QString()) << "the refill drops the user's selection";
    w->chkShowUnusedFilenames->click();
    EXPECT_EQ(selected(*w), QStringLiteral("a.wav"));
}

// Entries of every kind: the list holds the names a reading of the folder
// through QDir gives for files, hidden ones included, in the same order.
TEST_F(ChangeSample, ListsWhatTheFolderHoldsAsFilesWhateverTheEntryKind)
{
    // A fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
    std::mt19937 rng(2026);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Mixed case, a leading dot and a letter outside ASCII put the sort order and the hidden files
    // to the test.
    const QStringList stems = {"a", "B", "c", ".hidden", "\u00e4h", "Zz", "b"};
    const QStringList ends = {".wav", ".WAV", ".flac", ".aif"};
    for (int i = 0; i < 60; ++i) {
        // The running number keeps the 60 names apart, even when the same stem and extension are
        // drawn again.
        const QString name = stems[pick(int(stems.size()))] + QString::number(i) + ends[pick(int(ends.size()))];
        const QString path = dir.filePath(name);
        // In order: a link to a file, a dangling link, a link to a folder, a folder, a named pipe
        // and a plain file. A link counts as what it points to, so the first and the last kind are
        // the ones to be listed.
        switch (pick(6)) {
        case 0: QFile::link(dir.filePath("a.wav"), path); break;
        case 1: QFile::link(dir.filePath("gone"), path); break;
        case 2: QFile::link(dir.filePath("Piano"), path); break;
        case 3: QDir(dir.path()).mkdir(name); break;
        // Opening a pipe for reading blocks until something writes to it, so a list that opened
        // its entries could hang here.
        case 4: ::mkfifo(QFile::encodeName(path).constData(), 0600); break;
        default: touch(path); break;
        }
    }
    QStringList want;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) ||
            name.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive))
            want << name;
    // entryList sorts without regard to case by default. Sorting again compares case-sensitively,
    // which is the order the window uses.
    want.sort();
    ins.ZoneSamples[1].Selected = true;
    ins.ZoneSamples[0].Selected = false;
    auto w = openOn(1);
    QStringList got;
    for (int i = 0; i < w->ListBox1->topLevelItemCount(); ++i)
        got << w->ListBox1->topLevelItem(i)->text(0);
    EXPECT_EQ(got, want);
}

TEST_F(ChangeSample, AZoneInASubFolderIsMarkedAndKeepsItsFolder)
{
    // Another zone names the bare "C3.wav" in the top folder: not this file.
    addZone("C3.wav", 1, false);
    auto w = openOn(0);
    EXPECT_EQ(w->folderFolderitem, QDir::toNativeSeparators(dir.filePath(QStringLiteral("Piano"))));
    EXPECT_EQ(rows(*w), (QStringList{"C3.wav=yes*", "D3.wav=no", "E3.flac=no"}));
    // The list has the focus from the start, so the arrow keys and Return work without a click.
    EXPECT_EQ(w->focusWidget(), w->ListBox1);

    select(*w, QStringLiteral("D3.wav"));
    ASSERT_EQ(played.size(), 1) << "autoplay";
    EXPECT_EQ(played[0], w->folderFolderitem + QStringLiteral("/D3.wav"));
    // Taken after the selection, so that the difference below covers just the click on "Change"
    // and the closing it brings.
    const int stopsBefore = stops;
    // The new name keeps its sub-folder, Piano/D3.wav, and pathtosample stays the top folder. The
    // loop tune belonged to the old sample and goes from 4 to 0.
    w->PushButton2->click();
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, QStringLiteral("Piano/D3.wav"));
    EXPECT_EQ(ins.ZoneSamples[0].pathtosample, dir.path());
    EXPECT_EQ(ins.ZoneSamples[0].looptune, 0);
    EXPECT_EQ(ins.ZoneSamples[1].Samplename, QStringLiteral("a.wav"));
    EXPECT_EQ(host.groupRebuilds, 1);
    EXPECT_EQ(host.sampleFileChanges, 1) << "the status line counts again";
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stops, stopsBefore + 1) << "closing stops the preview";
}

TEST_F(ChangeSample, HeaderPointsAfterAChange)
{
    struct Case {
        const char* file;
        bool setting;
        qint64 end, loopStart, loopEnd;
    };
    // C3.wav brings its length and loop: 200 frames end at 199. D3.wav has no loop of its own, and
    // 100..180 fits below 199, so it is kept. With the setting off nothing is imported, but 5000
    // is past the end and becomes -1. The FLAC file leaves all three points as they were.
    const Case cases[] = {
        {"C3.wav", true, 199, 10, 150},   // WAV with smpl
        {"D3.wav", true, 199, 100, 180},  // without smpl: the old loop fits and stays
        {"D3.wav", false, -1, 100, 180},  // the old end lies past the new file
        {"E3.flac", true, 5000, 100, 180}, // never parsed
    };
    for (const Case& c : cases) {
        // The zones are shared by all rows, so each round sets them back. F3.wav does not exist,
        // but its folder does: the window opens on Piano and each row's file is a real change of
        // name.
        ins.ZoneSamples[0].Samplename = QStringLiteral("Piano/F3.wav");
        ins.ZoneSamples[0].Sampleend = 5000;
        ins.ZoneSamples[0].loopstart = 100;
        ins.ZoneSamples[0].loopend = 180;
        // A selected zone of the other group is refreshed from its own file.
        mp_Zones& other = ins.ZoneSamples[1];
        other.Samplename = QStringLiteral("Piano/C3.wav");
        other.Sampleend = 5000;
        other.loopend = 180;
        // Selected together with zone 0, so the change reaches it as well. Its file name must
        // stay, since the new file is meant for the zone the window was opened on.
        other.Selected = true;
        prefs.prefs_alwaysimportloopinfo = c.setting;
        auto w = openOn(0);
        select(*w, QLatin1String(c.file));
        w->PushButton2->click();
        const mp_Zones& z = ins.ZoneSamples[0];
        EXPECT_EQ(z.Samplename, QStringLiteral("Piano/") + QLatin1String(c.file));
        EXPECT_EQ(z.Sampleend, c.end) << c.file << c.setting;
        EXPECT_EQ(z.loopstart, c.loopStart) << c.file << c.setting;
        EXPECT_EQ(z.loopend, c.loopEnd) << c.file << c.setting;
        EXPECT_EQ(other.Samplename, QStringLiteral("Piano/C3.wav"));
        // With the setting on, this zone gets 199 and 150 from its own C3.wav, even when zone 0
        // receives the FLAC file. With it off, its 5000 and 180 remain.
        EXPECT_EQ(other.Sampleend, c.setting ? 199 : 5000);
        EXPECT_EQ(other.loopend, c.setting ? 150 : 180);
    }
}

TEST_F(ChangeSample, CloseWithoutAChange)
{
    // No selected row.
    auto w = openOn(0);
    // The fill has selected the zone's own file, so the selection must be cleared to get the case
    // without a row.
    w->ListBox1->clearSelection();
    w->PushButton2->click();
    EXPECT_FALSE(w->isVisible());
    // The zone's own file.
    w = openOn(0);
    // Nothing is selected by hand: the fill has already chosen C3.wav, so "Change" is pressed with
    // the name the zone has now.
    w->PushButton2->click();
    // The zone changed while the window was open.
    w = openOn(0);
    select(*w, QStringLiteral("D3.wav"));
    // The name now differs from the one the zone had when the window opened. "Change" must then
    // keep the newer name and not replace it with D3.wav.
    ins.ZoneSamples[0].Samplename = QStringLiteral("typed.wav");
    w->PushButton2->click();
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, QStringLiteral("typed.wav"));
    // Cancel and Escape.
    ins.ZoneSamples[0].Samplename = QStringLiteral("Piano/C3.wav");
    w = openOn(0);
    select(*w, QStringLiteral("D3.wav"));
    w->PushButton3->click();
    EXPECT_FALSE(w->isVisible());
    w = openOn(0);
    select(*w, QStringLiteral("D3.wav"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w.get(), &esc);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, QStringLiteral("Piano/C3.wav"));
    // Counts over the whole test: none of the five ways of closing above may rebuild the groups.
    EXPECT_EQ(host.groupRebuilds, 0);
}

TEST_F(ChangeSample, DoubleClickAndReturnApplyTheSelectedRow)
{
    auto w = openOn(0);
    select(*w, QStringLiteral("D3.wav"));
    // The position of a row that is not the selected one. visualItemRect gives viewport
    // coordinates, which is why the event below goes to the viewport and not to the list.
    const QRect cell = w->ListBox1->visualItemRect(w->ListBox1->findItems(QStringLiteral("C3.wav"), Qt::MatchExactly)[0]);
    // Just the double-click is sent, without the press that comes first with a real mouse. That
    // press would move the selection to C3.wav.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(cell.center()), QPointF(cell.center()), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->ListBox1->viewport(), &dbl);
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, QStringLiteral("Piano/D3.wav")) << "the row selected, not the one clicked";
    EXPECT_FALSE(w->isVisible());

    w = openOn(0);
    select(*w, QStringLiteral("E3.flac"));
    // Return is tested from the list, where the keyboard is while a user walks through the rows.
    // It applies the selected row without a click on "Change".
    w->ListBox1->setFocus();
    QTest::keyClick(w->ListBox1, Qt::Key_Return);
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, QStringLiteral("Piano/E3.flac"));
}

TEST_F(ChangeSample, PreviewFollowsAutoplayAndTheButtons)
{
    auto w = openOn(0);
    // Read after opening, since the constructor has already counted one stop.
    const int stopsBefore = stops;
    w->chkBoxAutoPlay->click();
    EXPECT_FALSE(w->chkBoxAutoPlay->isChecked());
    select(*w, QStringLiteral("D3.wav"));
    EXPECT_TRUE(played.isEmpty());
    // Play starts the preview for each click, also for the same row twice, and works with autoplay
    // turned off.
    w->btnPlay_Change->click();
    w->btnPlay_Change->click();
    EXPECT_EQ(played, QStringList(2, w->folderFolderitem + QStringLiteral("/D3.wav")));
    w->btnStopChange->click();
    // One more stop since the window opened, and it comes from the Stop button: neither selecting
    // a row nor Play adds to the count.
    EXPECT_EQ(stops, stopsBefore + 1);
    w->ListBox1->clearSelection();
    w->btnPlay_Change->click();
    EXPECT_EQ(played.size(), 2) << "no row, no preview";
}
