/*
 * Tests two tools that move data between zones and WAV headers: one reads sample end, loop, tune
 * and key into the zones, the other writes the zones' root keys into the files. The fixture builds
 * small real files in a temporary folder, points zones at them and clicks the windows' buttons;
 * results are then read back from the zones, from the files or from the messages the host
 * recorded. Test seams make syncs or attribute writes fail or wait, which brings out error reports
 * and progress that ordinary files would not. Closed windows must be flushed before a slot is
 * checked or reused.
 */
#include "ui/tools/ImplicitInstance.h"
#include "ui/tools/wndwNewZone.h"
#include "ui/tools/wndwReadFileHeader.h"
#include "ui/tools/wndwRootKey2WAV.h"

#include "fileio/FileIo.h"
#include "fileio/FileMetadata.h"
#include "formats/wav/WavReader.h"
#include "formats/wav/WavWriter.h"
#include "model/Instrument.h"
#include "model/SampleImportRules.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include "FileAttributes.h"
#include "FileSeams.h"
#include "QtPrint.h"
#include "ScriptedHost.h"
#include "WavBuilder.h"
#include "WriteFailures.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two groups, the first shown; a.wav (unity 64, loop 500..900) in group 0,
// b.wav (no smpl chunk) in group 1.
struct HeaderWindows : ::testing::Test {
    // The folder and its files are removed with the fixture, so each test starts from fresh files.
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument ins{&host};
    Preferences prefs;
    int stops = 0;

    void SetUp() override
    {
        // The key columns need the note names: 60 reads as c4, 64 as e4, 72 as c5 and 40 as e2.
        RootkeyNameConv::FillNoteListAtStart(true);
        ins.mapGroups = {Instrument::defaultGroup(), Instrument::defaultGroup()};
        ins.SelectedGroup = 0;
        // The file's key 64 differs from the zone's 60, so a test can tell which of the two was
        // read or written. 1600 bytes of 16-bit mono are 800 frames, which makes 799 the last one.
        WavBuilder().fmt(1, 44100, 16).data(1600).smpl(64, 0, {{500, 900}}).writeTo(dir.filePath("a.wav"));
        WavBuilder().fmt(1, 44100, 16).data(20).writeTo(dir.filePath("b.wav"));
        zone("a.wav", 0, 60);
        zone("b.wav", 1, 72);
    }
    // Adds a zone at the end, so its index is the number of zones before it. Don't hold the
    // returned reference across another call, since growing the container may move its elements.
    mp_Zones& zone(const char* name, qint64 group, qint64 key)
    {
        mp_Zones z;
        z.Samplename = QLatin1String(name);
        z.pathtosample = dir.path();
        z.GroupNumber = group;
        z.RootKey = key;
        // A value of -1 is one no header here yields as a sample end, so a zone that was not
        // updated is easily told from one that was.
        z.Sampleend = -1;
        z.loopstart = z.loopend = -1;
        ins.ZoneSamples.push_back(z);
        return ins.ZoneSamples.back();
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// One string per row with the cells joined by bars. In the root-key window "0|a.wav|c4|e4" is zone
// index, sample name, the zone's key and the file's key.
QStringList rows(const QTreeWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(r)->text(c);
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

TEST_F(HeaderWindows, ReadWindowFormAndOpening)
{
    struct Case {
        qint64 source;
        const char* caption;
        bool ticked;
    };
    // The import preference chooses both the caption and the starting tick: source 0 leaves the
    // box unticked, 1 ticks it under the same caption, and 2 ticks it under the other one.
    for (const Case c : {Case{0, "PitchFraction (SMPL)", false}, Case{1, "PitchFraction (SMPL)", true},
                         Case{2, "FineTune (INST)", true}}) {
        prefs.prefs_importfinetune = c.source;
        wndwReadFileHeader w(ins, prefs, {[this] { ++stops; }});
        EXPECT_EQ(w.chkbTune->text(), QLatin1String(c.caption));
        EXPECT_EQ(w.chkbTune->isChecked(), c.ticked);
    }
    EXPECT_EQ(stops, 3);

    wndwReadFileHeader w(ins, prefs, {});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Read start/end/loop/tune from wav header"));
    EXPECT_EQ(w.minimumSize(), QSize(547, 156));
    EXPECT_EQ(w.maximumSize(), QSize(547, 156));
    struct Control {
        QWidget* w;
        const char* caption;
        QRect place; // in window coordinates
        int ticked;  // -1: no check box
    };
    // chkbTune is absent because its caption and tick depend on the preference and were checked in
    // the loop above.
    const Control controls[] = {
        {w.GroupBox1, "Read / update from wav header", {20, 14, 507, 84}, -1},
        {w.chkbRootKey, "Root key (smpl)", {36, 35, 143, 20}, 0},
        {w.chkbSampleEnd, "Sample end", {192, 62, 135, 20}, 1},
        {w.chkbLoopStart, "Loop start", {371, 35, 110, 20}, 1},
        {w.chkbLoopEnd, "Loop end", {371, 62, 110, 20}, 1},
        {w.chkbSampleStart, "Set sample start=0", {192, 35, 145, 20}, 0},
        {w.chk_UpdateAllGroups, "All groups", {118, 117, 89, 20}, 0},
        {w.PushButton1, "Update all files in group", {212, 116, 165, 22}, -1},
        {w.btncurrentzone, "Update current zone", {389, 116, 138, 22}, -1},
        {w.btncurrentzone1, "Cancel", {20, 116, 86, 22}, -1},
    };
    for (const Control& c : controls) {
        // mapTo gives window coordinates whatever the direct parent is, while geometry() would be
        // relative to a group box for a control placed inside one.
        const QPoint topLeft = c.w->mapTo(&w, QPoint(0, 0));
        EXPECT_EQ(QRect(topLeft, c.w->size()), c.place) << c.caption;
        if (auto* box = qobject_cast<QCheckBox*>(c.w)) {
            EXPECT_EQ(box->text(), QLatin1String(c.caption));
            EXPECT_EQ(box->isChecked(), c.ticked == 1) << c.caption;
        }
    }
    EXPECT_TRUE(w.PushButton1->isDefault());
    EXPECT_FALSE(w.btncurrentzone->isEnabled()) << "no zone selected";
}

TEST_F(HeaderWindows, CurrentZoneButtonFollowsTheSelectionOfEveryGroupAndTheAllGroupsBox)
{
    ins.ZoneSamples[1].Selected = true; // in a group that is not shown
    wndwReadFileHeader w(ins, prefs, {});
    w.show();
    EXPECT_TRUE(w.btncurrentzone->isEnabled());
    QTest::mouseClick(w.chk_UpdateAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
    // All groups makes the current-zone button unavailable even though a zone is selected.
    EXPECT_FALSE(w.btncurrentzone->isEnabled());
    // Clearing the flag alone tells the window nothing; the next click on the box makes it look at
    // the selection again, and with none left the button stays off.
    ins.ZoneSamples[1].Selected = false;
    QTest::mouseClick(w.chk_UpdateAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_FALSE(w.btncurrentzone->isEnabled());
    EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Update all files in group"));
}

TEST_F(HeaderWindows, UpdateButtonsReadTheirZonesRedisplayAndClose)
{
    ImplicitInstance<wndwReadFileHeader> slot;
    // Returns the open window if there is one, otherwise builds it. After a closing click the old
    // pointer may be used until flushDeletes, which is why each round flushes before opening
    // again.
    const auto open = [&] { return slot.get([&] { return new wndwReadFileHeader(ins, prefs, {}); }); };

    wndwReadFileHeader* w = open();
    w->show();
    // The key box starts unticked, so without this the zone would keep 60 and the check for 64
    // below would fail.
    w->chkbRootKey->setChecked(true);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_EQ(ins.ZoneSamples[0].Sampleend, 799);
    EXPECT_EQ(ins.ZoneSamples[0].RootKey, 64);
    EXPECT_EQ(ins.ZoneSamples[1].Sampleend, -1) << "another group, All groups not ticked";
    EXPECT_EQ(host.groupRebuilds, 1);
    flushDeletes();
    ASSERT_EQ(slot.existing(), nullptr);

    w = open();
    EXPECT_FALSE(w->chkbRootKey->isChecked()) << "a new window starts from the form";
    ins.ZoneSamples[1].Selected = true;
    // The zone was selected after the window opened, so the button still reflects the earlier
    // state and a click on it would do nothing. Calling the handler re-evaluates it without
    // changing the tick.
    w->chk_UpdateAllGroups_Action(w->chk_UpdateAllGroups);
    QTest::mouseClick(w->btncurrentzone, Qt::LeftButton);
    // 20 bytes of 16-bit mono are 10 frames, so the last one is 9. The zone is in group 1 though
    // group 0 is shown, as the button works on selected zones of any group.
    EXPECT_EQ(ins.ZoneSamples[1].Sampleend, 9);
    EXPECT_TRUE(ins.ZoneSamples[1].Selected);
    EXPECT_EQ(host.groupRebuilds, 2);
    flushDeletes();
    ASSERT_EQ(slot.existing(), nullptr);

    w = open();
    // 5 differs from the 799 in the header, so a read that happened in spite of Cancel would show.
    ins.ZoneSamples[0].Sampleend = 5;
    QTest::mouseClick(w->btncurrentzone1, Qt::LeftButton);
    EXPECT_EQ(ins.ZoneSamples[0].Sampleend, 5);
    EXPECT_EQ(host.groupRebuilds, 2);
    flushDeletes();
    EXPECT_EQ(slot.existing(), nullptr);
}

TEST_F(HeaderWindows, RootKeyWindowListsTheScopeAndRefillsOnAllGroups)
{
    prefs.boolSchreibeSMPLBeforeDATA = true;
    wndwRootKey2WAV w(ins, prefs, {[this] { ++stops; }});
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Write root keys to wav files..."));
    EXPECT_EQ(w.size(), QSize(555, 439));
    // The preference decides just the word "before" or "after" in the caption; the box itself
    // starts unticked either way.
    EXPECT_EQ(w.chkBoxOptimizeFileStructure->text(), QStringLiteral("Optimize file structure + move SMPL/INST before DATA"));
    EXPECT_FALSE(w.chkBoxOptimizeFileStructure->isChecked());
    // The window has not been shown, so isVisible() would be false for any child; isVisibleTo asks
    // whether the bar would appear along with the window.
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
    EXPECT_EQ(w.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w.ListBox1->headerItem()->text(3), QStringLiteral("current"));
    EXPECT_EQ(rows(w.ListBox1), QStringList{"0|a.wav|c4|e4"});
    QTest::mouseClick(w.chkAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
    // b.wav has no smpl chunk and so no key of its own, which the last column shows as a dash.
    EXPECT_EQ(rows(w.ListBox1), (QStringList{"0|a.wav|c4|e4", "1|b.wav|c5|-"}));
    QTest::mouseClick(w.chkAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(rows(w.ListBox1).size(), 1);

    prefs.boolSchreibeSMPLBeforeDATA = false;
    wndwRootKey2WAV after(ins, prefs, {});
    EXPECT_EQ(after.chkBoxOptimizeFileStructure->text(), QStringLiteral("Optimize file structure + move SMPL/INST after DATA"));
}

TEST_F(HeaderWindows, WriteTakesTheSelectedRowsOrAllAndReportsWhatItCouldNotWrite)
{
    WavBuilder().fmt(1, 44100, 16).data(20).writeTo(dir.filePath("ro.wav"));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("ro.wav"), QFileDevice::ReadOwner));
    zone("ro.wav", 0, 50);
    zone("b.wav", 0, 40); // b.wav listed once more, now under zone 3 in the shown group
    zone("gone.wav", 0, 50);
    ImplicitInstance<wndwRootKey2WAV> slot;
    const auto open = [&] { return slot.get([&] { return new wndwRootKey2WAV(ins, prefs, {}); }); };

    // One of two rows selected: only its file is written, and the read-only
    // and missing files the list never showed are no failures.
    wndwRootKey2WAV* w = open();
    w->show();
    // ro.wav is zone 2 and gone.wav zone 4; neither gets a row. b.wav appears under zone 3, since
    // zone 1, which also uses it, is in the group not shown.
    ASSERT_EQ(rows(w->ListBox1), (QStringList{"0|a.wav|c4|e4", "3|b.wav|e2|-"}));
    w->ListBox1->topLevelItem(1)->setSelected(true);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    // a.wav keeps 64, where a write would have left its zone's 60. b.wav takes 40 from the listed
    // zone 3, not 72 from zone 1.
    EXPECT_EQ(GetRootKeyFromFolderitem(dir.filePath("a.wav")), 64);
    EXPECT_EQ(GetRootKeyFromFolderitem(dir.filePath("b.wav")), 40);
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
    EXPECT_FALSE(w->ProgressBar1->isVisible());
    flushDeletes();
    ASSERT_EQ(slot.existing(), nullptr);

    // No row selected: every row; a key outside the note range is refused,
    // and only that file is named.
    ins.ZoneSamples[0].RootKey = 130;
    w = open();
    // The file's own key now reads e2 as well: a new window looks into the files again.
    EXPECT_EQ(rows(w->ListBox1)[1], QStringLiteral("3|b.wav|e2|e2"));
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    EXPECT_EQ(GetRootKeyFromFolderitem(dir.filePath("a.wav")), 64);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0], QStringLiteral("The root key was not written into 1 file."));
    EXPECT_EQ(host.messageExplanations[0], dir.filePath("a.wav") + QStringLiteral(": the root key lies outside 0..127"));
    flushDeletes();

    // Cancel writes nothing.
    ins.ZoneSamples[3].RootKey = 41;
    w = open();
    QTest::keyClick(w, Qt::Key_Escape);
    flushDeletes();
    EXPECT_EQ(slot.existing(), nullptr);
    EXPECT_EQ(GetRootKeyFromFolderitem(dir.filePath("b.wav")), 40);
}

// A file whose new content cannot be written to its end is named in the
// report with the system's reason, and a file that needed a smpl chunk is
// left as it was.
TEST_F(HeaderWindows, WriteReportsFilesWhoseRewriteFailed)
{
    // Puts b.wav into the shown group as well. It has no smpl chunk, so its key needs an added
    // chunk, while a.wav already has one to change.
    zone("b.wav", 0, 40);
    QFile b(dir.filePath("b.wav"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray oldB = b.readAll();
    b.close();
    // Only the first sync of each file: the put-back's own sync goes through.
    const FailingSync failing([](const QString&) { return true; });
    wndwRootKey2WAV w(ins, prefs, {});
    w.show();
    w.chkBoxOptimizeFileStructure->setChecked(true);
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    ASSERT_EQ(host.messages, QStringList{QStringLiteral("The root keys were not written into 2 files.")});
    const QString reason = QStringLiteral(": the file could not be written (") + qt_error_string(EIO) + u')';
    // Both files are looked for separately, so this test does not depend on their order in the
    // report.
    EXPECT_TRUE(host.messageExplanations[0].contains(dir.filePath("a.wav") + reason))
        << host.messageExplanations[0].toStdString();
    EXPECT_TRUE(host.messageExplanations[0].contains(dir.filePath("b.wav") + reason));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(b.readAll() == oldB);
    // Hidden files are included, so a temporary file left behind by a failed rewrite would be
    // found too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.wav", "b.wav"}));
}

// A new file would split a file's hard links: its key is written in place,
// its chunks stay where they are, and the report says why it was not optimized.
TEST_F(HeaderWindows, WriteNamesAHardLinkedFileThatWasNotOptimized)
{
    const QString a = dir.filePath("a.wav");
    const QString link = dir.filePath("a-link.wav");
    // Both names now stand for one file, so reading through the second shows whether the write
    // went into that file or into a new one under the first name.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(link).constData()), 0);
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    // With this order asked for, optimizing would have to move smpl in front of data, which gives
    // the check on the position of data something to detect.
    prefs.boolSchreibeSMPLBeforeDATA = true; // a.wav has its data first
    wndwRootKey2WAV w(ins, prefs, {});
    w.chkBoxOptimizeFileStructure->setChecked(true);
    w.PushButton1->click();

    ASSERT_EQ(host.messages, QStringList{QStringLiteral("1 file was not optimized.")});
    EXPECT_EQ(host.messageExplanations[0],
              a + QStringLiteral(": the root key was written, but the file was not optimized: it has other hard links"));
    // Had a.wav been replaced by a new file, the link would still lead to the old content with key
    // 64.
    EXPECT_EQ(GetRootKeyFromFolderitem(link), 60);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    EXPECT_EQ(now.size(), old.size());
    EXPECT_EQ(now.indexOf("data"), old.indexOf("data")) << "the chunks keep their order";
}

// A file whose capabilities the write took off, where the system does not
// let them be given back: the key is written, and the report names the loss.
TEST_F(HeaderWindows, WriteNamesWhatAFileCouldNotKeep)
{
    // Setting capabilities needs privileges, and the next step needs a tool and a file system that
    // support them. Where either is lacking the test is skipped, as it has nothing to observe.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file capabilities";
    const QString a = dir.filePath("a.wav");
    QString whyNot;
    if (!setCapabilitiesWithTool(a, QStringLiteral("cap_net_raw+ep"), &whyNot))
        GTEST_SKIP() << "no file capabilities here: " << whyNot.toStdString();
    using AttributeSetRefused = SeamWhile<int(const QByteArray&), fileio::setAttributeSetFailureForTesting>;
    // Refuses this one attribute with EPERM and lets the others through with 0, for as long as the
    // object lives. As root the real call could succeed, so the refusal has to be staged.
    const AttributeSetRefused refused([](const QByteArray& name) { return name == "security.capability" ? EPERM : 0; });
    wndwRootKey2WAV w(ins, prefs, {});
    w.PushButton1->click();

    ASSERT_EQ(host.messages,
              QStringList{QStringLiteral("1 file could not keep all of its permissions and capabilities.")});
    EXPECT_EQ(host.messageExplanations[0],
              a + QStringLiteral(": the root key was written. The system took its file capabilities "
                                 "(security.capability) off when it was written, and only an administrator may give "
                                 "them back."));
    // The lost capability does not undo the write: the file holds the new key and is reported
    // under a heading of its own.
    EXPECT_EQ(GetRootKeyFromFolderitem(a), 60);
}

// A file whose sync fails is named with the system's reason and holds its
// old key again, in its place among the other failures; the rest are written.
TEST_F(HeaderWindows, WriteReportsFilesWhoseSyncFailedInListOrder)
{
    ins.ZoneSamples.clear();
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("k%1.wav").arg(i);
        WavBuilder().fmt(1, 44100, 16).data(20).smpl(40).inst(40).writeTo(dir.filePath(name));
        // Zones get 50 to 69 in file order, except zone 9, whose 130 is out of range. All files
        // start at 40, so an unwritten one is easy to recognize.
        zone(name.toLatin1().constData(), 0, i == 9 ? 130 : 50 + i);
        paths << dir.filePath(name);
    }
    QFile k4(paths[4]);
    ASSERT_TRUE(k4.open(QIODevice::ReadOnly));
    const QByteArray oldK4 = k4.readAll();
    k4.close();
    // Only the first sync of each: the put-back's own sync goes through.
    const FailingSync failing([&](const QString& path) { return path == paths[4] || path == paths[13]; });
    wndwRootKey2WAV w(ins, prefs, {});
    w.PushButton1->click();

    // Files 4 and 13 fail at their sync and file 9 for its key, which makes three.
    ASSERT_EQ(host.messages, QStringList{QStringLiteral("The root keys were not written into 3 files.")});
    const QString failed = QStringLiteral(": the file could not be written (") + qt_error_string(EIO) + u')';
    // The exact text fixes the order 4, 9, 13. The refused key can be known without any write and
    // the syncs may finish in any order, so the report must be put into list order and not into
    // the order of failing.
    EXPECT_EQ(host.messageExplanations[0], paths[4] + failed + u'\n' + paths[9] + QStringLiteral(": the root key lies outside 0..127")
                                               + u'\n' + paths[13] + failed);
    ASSERT_TRUE(k4.open(QIODevice::ReadOnly));
    EXPECT_TRUE(k4.readAll() == oldK4);
    // The three failed files still hold 40; the others hold their new key, for instance 69 in file
    // 19.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(GetRootKeyFromFolderitem(paths[i]), i == 4 || i == 9 || i == 13 ? 40 : 50 + i) << i;
}

// The import window reads the key from the smpl chunk that the root-key
// window wrote it into: the last one that holds a key.
TEST_F(HeaderWindows, ATwoSmplFileReadsTheWrittenKeyInTheImportWindow)
{
    ins.ZoneSamples.clear();
    // two.wav has a key in both chunks, 40 before the data and 50 after it, so the later one
    // counts.
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).smpl(40).data(20).smpl(50).writeTo(dir.filePath("two.wav")));
    // The second smpl chunk is 8 bytes long and ends before the unity note, which starts at byte
    // 12 of the chunk. It holds no key, so the first chunk is the one written and read.
    ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).smpl(40).data(20).chunk("smpl", QByteArray(8, '\x46')).writeTo(
        dir.filePath("short.wav")));
    zone("two.wav", 0, 72);
    zone("short.wav", 0, 73);
    {
        wndwRootKey2WAV keys(ins, prefs, {});
        // No row is selected, so both files are written, with 72 and 73.
        keys.PushButton1->click();
    }
    ASSERT_TRUE(host.messages.isEmpty()) << host.messageExplanations.join(u'\n').toStdString();

    ins.ZoneSamples.clear(); // files of zones are not listed for import
    wndwNewZone::Owner owner;
    owner.prefs = &prefs;
    wndwNewZone import(ins, std::move(owner));
    import.show();
    import.LoadActionWithFolderitem(dir.path());
    // Keyed by file name, so the checks do not depend on the order in which the import window
    // lists the folder.
    QMap<QString, QString> shown;
    for (int r = 0; r < import.ListBox1->topLevelItemCount(); ++r)
        shown[import.ListBox1->topLevelItem(r)->text(0)] = import.ListBox1->topLevelItem(r)->text(1);
    EXPECT_EQ(shown.value(QStringLiteral("two.wav")), SampleImport::rootKeyCellText(72));
    EXPECT_EQ(shown.value(QStringLiteral("short.wav")), SampleImport::rootKeyCellText(73));
}

// The bar is painted as files are written, never ahead of them, up to its
// end; the walk runs no event loop meanwhile.
TEST_F(HeaderWindows, TheWriteRepaintsTheBarAsFilesAreWrittenAndRunsNoEvents)
{
    ins.ZoneSamples.clear();
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("k%1.wav").arg(i);
        WavBuilder().fmt(1, 44100, 16).data(20).smpl(40).writeTo(dir.filePath(name));
        zone(name.toLatin1().constData(), 0, 50 + i);
    }
    wndwRootKey2WAV w(ins, prefs, {});
    w.show();
    // Paint events reach a window once it is exposed; without this wait the log could stay empty.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    struct PaintLog : QObject {
        QProgressBar* bar = nullptr;
        QString folder;
        QList<std::pair<int, int>> paints; // value shown, files then holding their new key
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                int written = 0;
                // Counts the files that already hold their new key at the moment of the paint.
                // They start at 40 and get 50, 51 and 52, so an unwritten file cannot be mistaken
                // for a written one.
                for (int r = 0; r < 3; ++r)
                    written += GetRootKeyFromFolderitem(folder + QStringLiteral("/k%1.wav").arg(r)) == 50 + r;
                paints << std::make_pair(bar->value(), written);
            }
            // False passes the event on, so the bar still paints as usual.
            return false;
        }
    } log;
    log.bar = w.ProgressBar1;
    log.folder = dir.path();
    w.ProgressBar1->installEventFilter(&log);
    int fired = 0;
    QTimer timer; // as the main window's panel commit would
    // A zero interval fires at the first chance the event loop gets, so even a single
    // processEvents during the write would raise the count.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();

    // click() returns once the write is over, so the log is complete and the count is still
    // untouched by any later loop.
    w.PushButton1->click();
    EXPECT_EQ(fired, 0) << "the walk ran the event loop";
    ASSERT_FALSE(log.paints.isEmpty());
    // Each paint must show at most as many files as were written by then: a value of 2 with one
    // new key on disk would fail.
    EXPECT_TRUE(std::all_of(log.paints.begin(), log.paints.end(), [](const auto& p) { return p.first <= p.second; }))
        << "the bar ran ahead of the files: " << ::testing::PrintToString(log.paints);
    EXPECT_EQ(log.paints.back().first, 3);
    QCoreApplication::processEvents();
    // Shows that the timer was able to fire, without which the zero count above would prove
    // nothing.
    EXPECT_GT(fired, 0);
}

// While the pool finishes the writes handed to it, the bar follows each one
// that completes, up to the file count, and never runs ahead of them.
TEST_F(HeaderWindows, TheBarFollowsTheWritesWhileThePoolFinishes)
{
    constexpr int kFiles = 20;
    ins.ZoneSamples.clear();
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("k%1.wav").arg(i);
        WavBuilder().fmt(1, 44100, 16).data(20).smpl(40).writeTo(dir.filePath(name));
        zone(name.toLatin1().constData(), 0, 50 + i);
    }
    // Slow syncs, let go one after another from the first on, so that the
    // walk ends long before the pool does; none waits longer than a few seconds.
    struct HeldSyncs {
        // Guards entered and released, which the pool's threads and the releaser share.
        std::mutex mutex;
        std::condition_variable changed;
        int entered = 0;
        int released = 0;
        // Atomic because the paint filter reads it from the GUI thread without taking the mutex.
        std::atomic<int> returned{0};
        std::thread releaser;
        // The hook is installed before the releaser starts, and both use this object, so it must
        // stay in place until the destructor has joined the thread.
        HeldSyncs()
        {
            fileio::setSyncFailureForTesting([this](const QString&) {
                std::unique_lock lock(mutex);
                // Tickets count from 0 in order of arrival. Ticket 0 passes once released is 1,
                // ticket 5 once it is 6, so the syncs are let go one at a time.
                const int ticket = entered++;
                changed.notify_all();
                // Waiting gives up the mutex, so other syncs can enter meanwhile. The limit of
                // five seconds lets a stuck run end with a failed check instead of hanging.
                changed.wait_for(lock, std::chrono::seconds(5), [&] { return released > ticket; });
                // Raised before the hook returns and so before the write can count as finished;
                // the bar therefore cannot rightly be ahead of this number.
                ++returned;
                return 0;
            });
            releaser = std::thread([this] {
                std::unique_lock lock(mutex);
                // Releasing starts with the first sync, not while the window is still being set up
                // and shown.
                changed.wait_for(lock, std::chrono::seconds(5), [&] { return entered > 0; });
                while (released < kFiles) {
                    // The lock is dropped for the sleep, or no sync could enter or leave during
                    // it. Twenty steps of 25 ms spread the releases over at least half a second,
                    // time enough for repaints between them.
                    lock.unlock();
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                    lock.lock();
                    ++released;
                    changed.notify_all();
                }
            });
        }
        ~HeldSyncs()
        {
            // The thread has to end before the members it uses are destroyed. The hook is taken
            // out afterwards, so that later tests get ordinary syncs.
            releaser.join();
            fileio::setSyncFailureForTesting({});
        }
    } held;
    wndwRootKey2WAV w(ins, prefs, {});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    struct PaintLog : QObject {
        QProgressBar* bar = nullptr;
        HeldSyncs* held = nullptr;
        QList<std::pair<int, int>> paints; // value shown, syncs then complete
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                paints << std::make_pair(bar->value(), held->returned.load());
            return false;
        }
    } log;
    log.bar = w.ProgressBar1;
    log.held = &held;
    w.ProgressBar1->installEventFilter(&log);

    w.PushButton1->click();
    ASSERT_TRUE(host.messages.isEmpty());
    QSet<int> between;
    bool ahead = false;
    // Each paint is checked against the syncs complete at that time, and the distinct values
    // strictly between 0 and 20 are collected.
    for (const auto& [value, complete] : log.paints) {
        ahead = ahead || value > complete;
        if (value > 0 && value < kFiles)
            between << value;
    }
    EXPECT_FALSE(ahead) << "the bar ran ahead of the writes: " << ::testing::PrintToString(log.paints);
    // Three different values show that the bar moved in steps. More are not demanded, because how
    // many repaints fall between two completions depends on timing.
    EXPECT_GE(between.size(), 3) << "the bar did not follow the writes: " << ::testing::PrintToString(log.paints);
    ASSERT_FALSE(log.paints.isEmpty());
    EXPECT_EQ(log.paints.back().first, kFiles);
}

namespace {

// The list as its first, one-row-at-a-time version made it.
RootKeyFileList referenceList(const Instrument& ins, qint64 group, bool allGroups)
{
    // Walks the zones one by one and serves as the measure for listRootKeyFiles, which must give
    // the same entries in the same order. Keep it simple and serial; its worth lies in not sharing
    // that function's code.
    RootKeyFileList out;
    for (qint64 i = 0; i < qint64(ins.ZoneSamples.size()); ++i) {
        const mp_Zones& z = ins.ZoneSamples[size_t(i)];
        // Compares the last four characters without regard to case: "f3.WAV" is kept, while
        // "x.flac" and the bare "f" are passed over without being reported.
        if (z.Samplename.right(4).compare(QLatin1String(".wav"), Qt::CaseInsensitive) != 0
            || !(allGroups || z.GroupNumber == group))
            continue;
        const QString path = ins.GetCompleteSamplePath(i);
        // The first zone that uses a path supplies the row and the key; later zones with the same
        // path add nothing.
        if (std::any_of(out.files.begin(), out.files.end(), [&](const RootKeyFile& f) { return f.path == path; }))
            continue;
        const QFileInfo file(path);
        // isWritable() asks what the current user may do, and root may write a file without any
        // write bit. The bits are therefore tested too, so a read-only file is left out for root
        // as well.
        const bool writable = file.isWritable()
            && (file.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
        if (path.isEmpty() || !file.isFile() || !writable) {
            // A missing file is not writable either, so its absence is tested first and gives
            // NoFile; Locked remains for files that exist.
            const WavWriteResult why
                = path.isEmpty() || !file.isFile() ? WavWriteResult::NoFile : WavWriteResult::Locked;
            // A path used by several zones is reported once, at the place of the first.
            if (std::none_of(out.leftOut.begin(), out.leftOut.end(), [&](const auto& l) { return l.first == path; }))
                out.leftOut.emplace_back(path, why);
            continue;
        }
        out.files.push_back({i, z.Samplename, path, z.RootKey, GetRootKeyFromFolderitem(path)});
    }
    return out;
}

QStringList referenceRows(const RootKeyFileList& list)
{
    // Formats the entries as rows() reads them from the window, with a dash for a negative file
    // key, which stands for a file without one.
    QStringList out;
    for (const RootKeyFile& f : list.files)
        out << QStringLiteral("%1|%2|%3|%4").arg(f.zone).arg(f.sampleName, RootkeyNameConv::NoteNr2NoteName(f.zoneKey),
                                                f.fileKey < 0 ? QStringLiteral("-") : RootkeyNameConv::NoteNr2NoteName(f.fileKey));
    return out;
}

} // namespace

TEST_F(HeaderWindows, TheFileListIsTheOneItAlwaysWas)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    QStringList pool;
    // The fixed seed makes each run build the same files and zones, so a failure can be repeated.
    std::mt19937 random(20261219);
    // Enough files that a long list is looked at on several threads.
    for (int f = 0; f < 700; ++f) {
        const QString name = (f % 5 == 0 ? QStringLiteral("sub/f%1") : QStringLiteral("f%1")).arg(f)
            + (f % 7 == 3 ? QStringLiteral(".WAV") : QStringLiteral(".wav"));
        // The name joins the pool before the kind is drawn, so zones can also refer to files that
        // are never created.
        pool << name;
        // Kind 0 makes no file, 1 a file without a smpl chunk, 2 a read-only file with a key, and
        // 3 to 5 a writable one with a key.
        const int kind = int(random() % 6);
        if (kind == 0)
            continue; // missing
        WavBuilder b;
        b.fmt(1, 44100, 16).data(10);
        // The keys run from -5 to 134 and so pass both ends of 0..127.
        if (kind != 1)
            b.smpl(qint32(random() % 140) - 5);
        ASSERT_TRUE(b.writeTo(dir.filePath(name)));
        if (kind == 2) {
            ASSERT_TRUE(QFile::setPermissions(dir.filePath(name), QFileDevice::ReadOwner));
        }
    }
    // Names that test the filter: a different ending, a detour through a subfolder, a name without
    // an ending, and a folder. The folder dir.wav added next has the right ending but is no file.
    pool << QStringLiteral("x.flac") << QStringLiteral("sub/../f1.wav") << QStringLiteral("f") << QStringLiteral("sub");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("dir.wav")));
    pool << QStringLiteral("dir.wav");

    for (int round = 0; round < 4; ++round) {
        ins.ZoneSamples.clear();
        // The first two rounds take 20 to 139 zones, the last two 2000, so that short and long
        // lists are both compared.
        const int zones = round < 2 ? 20 + int(random() % 120) : 2000;
        for (int i = 0; i < zones; ++i)
            zone(pool[int(random() % pool.size())].toUtf8().constData(), qint64(random() % 3), qint64(random() % 140));
        ins.SelectedGroup = qint64(random() % 3);
        for (bool all : {false, true}) {
            const RootKeyFileList want = referenceList(ins, ins.SelectedGroup, all);
            const RootKeyFileList got = listRootKeyFiles(ins, ins.SelectedGroup, all);
            if (zones == 2000 && all) {
                // Guards the test's own data: if fewer entries came together, the comparison would
                // no longer reach the part that works on several threads.
                EXPECT_GE(want.files.size() + want.leftOut.size(), 512u) << "too few files for several threads";
            }
            EXPECT_EQ(got.leftOut, want.leftOut) << round;
            ASSERT_EQ(got.files.size(), want.files.size()) << round;
            // Zone, path and key are compared at each position, so a right set of files in the
            // wrong order fails too.
            for (size_t k = 0; k < want.files.size(); ++k) {
                EXPECT_EQ(got.files[k].zone, want.files[k].zone);
                EXPECT_EQ(got.files[k].path, want.files[k].path);
                EXPECT_EQ(got.files[k].fileKey, want.files[k].fileKey);
            }
            // A new window lists the shown group alone. For the second pass the box is ticked, so
            // that its rows match the list over all groups.
            wndwRootKey2WAV w(ins, prefs, {});
            if (all)
                QTest::mouseClick(w.chkAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
            EXPECT_EQ(rows(w.ListBox1), referenceRows(want)) << round << all;
        }
    }
}

namespace {

// The controls of the root-key window shown side by side: none may cover
// another or leave the window, also the bar the write will show.
void expectNoOverlap(const wndwRootKey2WAV& w)
{
    const QWidget* controls[] = {w.ListBox1, w.leftOutHeading, w.leftOutList, w.chkBoxOptimizeFileStructure,
                                 w.chkAllGroups, w.PushButton1, w.ProgressBar1, w.PushButton2};
    const QRect window(QPoint(0, 0), w.size());
    for (const QWidget* a : controls) {
        // Hidden controls are skipped, apart from the bar: it is hidden until a write starts and
        // must have room then.
        if (!a->isVisibleTo(&w) && a != w.ProgressBar1)
            continue;
        EXPECT_TRUE(window.contains(a->geometry())) << a->objectName().toStdString();
        for (const QWidget* b : controls) {
            if (a != b && (b->isVisibleTo(&w) || b == w.ProgressBar1)) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " and " << b->objectName().toStdString();
            }
        }
    }
}

} // namespace

// Files it may not write and missing files get no row; they are named under
// the list with the reason, shortened as a message's list is.
TEST_F(HeaderWindows, RootKeyWindowNamesTheFilesItLeavesOutUnderTheList)
{
    {
        wndwRootKey2WAV w(ins, prefs, {});
        EXPECT_FALSE(w.leftOutList->isVisibleTo(&w));
        EXPECT_FALSE(w.leftOutHeading->isVisibleTo(&w));
        EXPECT_EQ(w.ListBox1->geometry(), QRect(20, 14, 515, 333)) << "nothing left out: the list as it was";
    }
    // No write bit is set for anyone, so the files count as read-only even when the tests run as
    // root.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const char* name : {"ro1.wav", "ro2.wav"}) {
        WavBuilder().fmt(1, 44100, 16).data(20).writeTo(dir.filePath(name));
        ASSERT_TRUE(QFile::setPermissions(dir.filePath(name), readOnly));
        zone(name, 0, 50);
    }
    zone("gone.wav", 0, 50);
    zone("gone.wav", 0, 52); // the same missing file, named once
    // The name does not end in .wav, so it is neither listed nor counted among the files left out.
    zone("*sine", 0, 60);    // no file at all
    wndwRootKey2WAV w(ins, prefs, {});
    w.show();
    EXPECT_EQ(rows(w.ListBox1), QStringList{"0|a.wav|c4|e4"});
    ASSERT_TRUE(w.leftOutList->isVisible());
    EXPECT_EQ(w.leftOutHeading->text(), QStringLiteral("3 files are not listed:"));
    // The names follow the order of the zones, whatever the reason for leaving each one out.
    EXPECT_EQ(w.leftOutList->toPlainText(),
              dir.filePath("ro1.wav") + QStringLiteral(": the file is read-only\n") + dir.filePath("ro2.wav")
                  + QStringLiteral(": the file is read-only\n") + dir.filePath("gone.wav")
                  + QStringLiteral(": the file is missing"));
    EXPECT_TRUE(w.leftOutList->isReadOnly());
    expectNoOverlap(w);

    // A long list shows its first files and counts the rest.
    for (int i = 0; i < 30; ++i)
        zone(QStringLiteral("lost%1.wav").arg(i).toLatin1().constData(), 1, 50);
    QTest::mouseClick(w.chkAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
    // The rows are a.wav and b.wav; the 30 new zones lie in group 1 and come in with All groups,
    // which raises the count from 3 to 33.
    EXPECT_EQ(rows(w.ListBox1).size(), 2);
    EXPECT_EQ(w.leftOutHeading->text(), QStringLiteral("33 files are not listed:"));
    const QStringList shown = w.leftOutList->toPlainText().split(u'\n');
    // Twenty names and a closing line make 21, and 33 less 20 gives the 13 in that line.
    ASSERT_EQ(shown.size(), 21);
    EXPECT_EQ(shown.back(), QStringLiteral("and 13 more"));
    expectNoOverlap(w);

    // Once every file is there again, the list has its whole height back.
    ins.ZoneSamples.resize(2);
    // Just a.wav and b.wav are left as zones. This click unticks the box, and the refill it causes
    // also takes the lower list away.
    QTest::mouseClick(w.chkAllGroups, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_FALSE(w.leftOutList->isVisible());
    EXPECT_EQ(w.ListBox1->geometry(), QRect(20, 14, 515, 333));
}

// The zones whose files gave no header are named once the run is done,
// while the window is still there to own the box; a generator is no file.
// Both WAV tools name a file that is no regular file by the same reason.
TEST_F(HeaderWindows, BothWindowsGiveTheSameReasonForWhatIsNoFile)
{
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"gone.wav", "the file is missing"},
        {"pipe.wav", "it is not a regular file"},
        {"folder.wav", "it is a folder"},
        {"device.wav", "it is not a regular file"},
        {"dangling.wav", "the file is missing"},
    };
    // Opening a pipe for reading blocks until someone writes to it, so the windows must find out
    // what the path is before they open it; otherwise this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.wav")).constData(), 0644), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.wav")));
    // Links are followed: this one leads to a device and is judged as such, while the dangling one
    // leads nowhere and counts as missing.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir.filePath("device.wav")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling.wav")));
    ins.ZoneSamples.clear();
    QStringList expectedLeftOut, expectedNotRead;
    for (const auto& c : cases) {
        zone(c.name, 0, 60);
        const QString line = dir.filePath(QLatin1String(c.name)) + QStringLiteral(": ") + QLatin1String(c.reason);
        expectedLeftOut << line;
        // The size is taken before the line is appended, so it equals the zone's index: 0 for the
        // first case and 4 for the last.
        expectedNotRead << QStringLiteral("zone %1: ").arg(expectedNotRead.size()) + line;
    }

    wndwRootKey2WAV keys(ins, prefs, {});
    EXPECT_EQ(keys.leftOutList->toPlainText(), expectedLeftOut.join(u'\n'));

    auto* read = new wndwReadFileHeader(ins, prefs, {});
    read->show();
    QTest::mouseClick(read->PushButton1, Qt::LeftButton);
    // One message, from the reading window alone; the root-key window shows its reasons in its own
    // list and sends nothing to the host.
    ASSERT_EQ(host.messageExplanations.size(), 1);
    EXPECT_EQ(host.messageExplanations[0], expectedNotRead.join(u'\n'));
    // No deferred deletes are delivered in this test, so the window is removed by hand. Qt drops
    // events still posted to an object when it is destroyed.
    delete read;
}

TEST_F(HeaderWindows, ReadWindowNamesTheZonesWhoseFilesCouldNotBeRead)
{
    struct SeeingHost : ScriptedHost {
        // Turns null when the window is destroyed, so a message that came too late would be logged
        // as false instead of reading a dead object.
        QPointer<QWidget> window;
        QList<bool> windowShown; // at each message
        // Stays -1 until a message arrives, which sets it apart from a message that came before
        // any rebuild, logged as 0.
        int rebuildsAtMessage = -1;
        void showMessage(const QString& text, const QString& explanation) override
        {
            windowShown << (window && window->isVisible());
            rebuildsAtMessage = groupRebuilds;
            ScriptedHost::showMessage(text, explanation);
        }
    } seeing;
    zone("gone.wav", 0, 60);
    zone("*sine", 0, 60);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("p.wav")).constData(), 0644), 0);
    zone("p.wav", 1, 60);
    // The fixture's instrument reports to the plain host, so a second one with the same groups and
    // zones is tied to the host that watches the window.
    Instrument in{&seeing};
    in.mapGroups = ins.mapGroups;
    in.ZoneSamples = ins.ZoneSamples;

    auto* w = new wndwReadFileHeader(in, prefs, {});
    seeing.window = w;
    w->show();
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    // One zone is counted: gone.wav. The generator has no file to read, and p.wav belongs to group
    // 1, which this button leaves out.
    ASSERT_EQ(seeing.messages, QStringList{QStringLiteral("The header of 1 zone's file could not be read.")});
    EXPECT_EQ(seeing.messageExplanations[0], QStringLiteral("zone 2: ") + dir.filePath("gone.wav")
                                                 + QStringLiteral(": the file is missing"));
    EXPECT_EQ(seeing.windowShown, QList<bool>{true});
    EXPECT_EQ(seeing.rebuildsAtMessage, 1) << "the zones are redisplayed first";
    // A failing file does not stop the run; the readable a.wav still gave its sample end.
    EXPECT_EQ(in.ZoneSamples[0].Sampleend, 799);
    delete w;

    // Selected before the window is built, because the current-zone button takes its state from
    // the selection at opening.
    for (const int i : {0, 2, 3, 4})
        in.ZoneSamples[size_t(i)].Selected = true;
    w = new wndwReadFileHeader(in, prefs, {});
    seeing.window = w;
    w->show();
    QTest::mouseClick(w->btncurrentzone, Qt::LeftButton);
    ASSERT_EQ(seeing.messages.size(), 2);
    // gone.wav and p.wav are counted, the latter although its group is not shown, since the
    // selection reaches across groups. The selected generator again adds nothing.
    EXPECT_EQ(seeing.messages[1], QStringLiteral("The headers of 2 zones' files could not be read."));
    EXPECT_EQ(seeing.messageExplanations[1],
              QStringLiteral("zone 2: ") + dir.filePath("gone.wav") + QStringLiteral(": the file is missing\nzone 4: ")
                  + dir.filePath("p.wav") + QStringLiteral(": it is not a regular file"));
    EXPECT_EQ(seeing.windowShown, (QList<bool>{true, true}));
    delete w;
}
