#include "RefusedThreads.h"
#include "ZoneMapTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

const QString kHead = QStringLiteral("Instrument:    zones: ");

void makeFile(const QString& path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
}

mp_Zones& addSample(MapWindow& m, const QString& folder, const QString& name)
{
    mp_Zones& z = m.add(0, 10, 0, 127);
    z.pathtosample = folder;
    z.Samplename = name;
    return z;
}

TEST(StatusLine, NewInstrumentAndNoGroups)
{
    MapWindow m;
    EXPECT_EQ(m.w.StatusZeilenText(),
              kHead + "0   groups: 1     -     selected group: Group 01");
    m.w.instrument.mapGroups.clear();
    EXPECT_EQ(m.w.StatusZeilenText(), kHead + "0   groups: 0");
}

TEST(StatusLine, SizeAndMissingFilesCountedOnce)
{
    QTemporaryDir dir;
    MapWindow m;
    m.w.instrument.mapGroups[0].Name = QStringLiteral("Piano");
    makeFile(dir.filePath("a.wav"), 12 * 1024 * 1024 + 512 * 1024);
    const QString folder = dir.path() + "/";
    addSample(m, folder, "a.wav");
    addSample(m, folder, "a.wav");
    addSample(m, folder, "gone.wav");
    addSample(m, folder, "gone.wav");
    addSample(m, folder, "lost.wav");
    EXPECT_EQ(m.w.StatusZeilenText(), kHead + "5   groups: 1     -     selected group: Piano"
                                              "     -     Memory usage: 12.5 MB     -     2 missing file(s)");
}

TEST(StatusLine, MegabytesWithAtMostTwoDecimals)
{
    struct Case {
        qint64 bytes;
        const char* text;
    } cases[] = {{1024 * 1024, "1"}, {3 * 1024 * 1024 / 2, "1.5"}, {1234567, "1.18"}, {1, "0"}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        MapWindow m;
        makeFile(dir.filePath("s.wav"), c.bytes);
        addSample(m, dir.path() + "/", "s.wav");
        EXPECT_TRUE(m.w.StatusZeilenText().endsWith(
            QStringLiteral("Memory usage: ") + QLatin1String(c.text) + QStringLiteral(" MB")))
            << c.bytes;
    }
}

TEST(StatusLine, RecountsWhenThePathsChangeWithTheSameNumberOfZones)
{
    QTemporaryDir dir;
    MapWindow m;
    makeFile(dir.filePath("a.wav"), 1024 * 1024);
    const QString folder = dir.path() + "/";
    addSample(m, folder, "a.wav");
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("Memory usage: 1 MB"));

    m.w.instrument.ZoneSamples[0].Samplename = QStringLiteral("other.wav");
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("Group 01     -     1 missing file(s)"));

    m.w.instrument.ZoneSamples[0].Samplename = QStringLiteral("a.wav");
    m.w.instrument.setOffsetPath(QStringLiteral("sub"));
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("1 missing file(s)"));
}

// A name changed where it lies is a changed name; the same names written
// anew are not, and wait for a recount like any change on disk.
TEST(StatusLine, ANameChangedInPlaceIsCountedAndTheSameNameWrittenAnewIsNot)
{
    QTemporaryDir dir;
    MapWindow m;
    makeFile(dir.filePath("a.wav"), 1024 * 1024);
    makeFile(dir.filePath("b.wav"), 2 * 1024 * 1024);
    addSample(m, dir.path() + "/", "a.wav");
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("Memory usage: 1 MB"));

    m.w.instrument.ZoneSamples[0].Samplename[0] = QLatin1Char('b');
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("Memory usage: 2 MB"));

    QFile::remove(dir.filePath("b.wav"));
    m.w.instrument.ZoneSamples[0].Samplename = QString::fromLatin1("b.wav");
    m.w.instrument.ZoneSamples[0].pathtosample = QString(dir.path() + "/");
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("Memory usage: 2 MB"));
    m.w.StatusZeileNeuZaehlen();
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("1 missing file(s)"));
}

// When the zone count moved, a redraw counts the files on a thread; the
// status line takes that count only for the paths it was started from.
TEST(StatusLine, ACountStartedBeforeAPathChangeIsNotTaken)
{
    QTemporaryDir dir;
    MapWindow m;
    makeFile(dir.filePath("a.wav"), 1024 * 1024);
    makeFile(dir.filePath("b.wav"), 2 * 1024 * 1024);
    const QString folder = dir.path() + "/";
    addSample(m, folder, "a.wav");
    m.w.ZeichneNeu();
    EXPECT_TRUE(m.w.txtStatusZeile->text().endsWith("Memory usage: 1 MB"));

    addSample(m, folder, "gone.wav");
    m.w.ZeichneNeu();
    EXPECT_TRUE(m.w.txtStatusZeile->text().endsWith("Memory usage: 1 MB     -     1 missing file(s)"));

    addSample(m, folder, "gone.wav");
    m.w.startStatusCount();
    m.w.instrument.ZoneSamples[2].Samplename = QStringLiteral("b.wav");
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("Memory usage: 3 MB     -     1 missing file(s)"));
}

TEST(StatusLine, CountedWithoutAThreadWhenTheSystemRefusesOne)
{
    QTemporaryDir dir;
    MapWindow m;
    makeFile(dir.filePath("a.wav"), 1024 * 1024);
    const RefusedThreads refused(1);
    addSample(m, dir.path() + "/", "a.wav");
    addSample(m, dir.path() + "/", "gone.wav");
    m.w.ZeichneNeu();
    EXPECT_TRUE(m.w.txtStatusZeile->text().endsWith("Memory usage: 1 MB     -     1 missing file(s)"));
}

// A count under way may have read the disk before it changed: a recount
// request drops it.
TEST(StatusLine, ARecountRequestDropsACountUnderWay)
{
    QTemporaryDir dir;
    MapWindow m;
    makeFile(dir.filePath("a.wav"), 1024 * 1024);
    addSample(m, dir.path() + "/", "a.wav");
    m.w.startStatusCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // time enough to count one file
    QFile::remove(dir.filePath("a.wav"));
    m.w.StatusZeileNeuZaehlen();
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("Group 01     -     1 missing file(s)"));
}

TEST(StatusLine, DiskChangesWaitForARecountRequest)
{
    QTemporaryDir dir;
    MapWindow m;
    makeFile(dir.filePath("a.wav"), 1024 * 1024);
    addSample(m, dir.path() + "/", "a.wav");
    const QString counted = m.w.StatusZeilenText();
    QFile::remove(dir.filePath("a.wav"));
    EXPECT_EQ(m.w.StatusZeilenText(), counted);
    m.w.instrument.host().sampleFilesChanged();
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("1 missing file(s)"));
    EXPECT_EQ(m.w.StatusZeileFilesToCheck, 0);
}

// The same instrument opened again reads the same texts; its samples may
// have changed on disk since.
TEST(StatusLine, AnOpenCountsAfresh)
{
    QTemporaryDir dir;
    MapWindow m;
    makeFile(dir.filePath("a.wav"), 1024 * 1024);
    makeFile(dir.filePath("b.wav"), 1024 * 1024);
    const QString sfz = dir.filePath("piano.sfz");
    {
        QFile f(sfz);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<region> sample=a.wav\n<region> sample=b.wav\n");
    }
    m.w.OpenSFZFile(sfz);
    ASSERT_EQ(m.w.instrument.ZoneSamples.size(), 2u);
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("Memory usage: 2 MB"));

    makeFile(dir.filePath("a.wav"), 3 * 1024 * 1024);
    QFile::remove(dir.filePath("b.wav"));
    m.w.OpenSFZFile(sfz);
    EXPECT_TRUE(m.w.StatusZeilenText().endsWith("Memory usage: 3 MB     -     1 missing file(s)"));
    EXPECT_TRUE(m.w.txtStatusZeile->text().endsWith("Memory usage: 3 MB     -     1 missing file(s)"));
}

TEST(StatusLine, WrittenIntoTheLabelOnlyWhenItDiffers)
{
    MapWindow m;
    Label* label = m.w.txtStatusZeile;
    m.w.ZeichneNeu();
    EXPECT_EQ(label->text(), kHead + "0   groups: 1     -     selected group: Group 01");

    m.w.instrument.mapGroups[0].Name = QStringLiteral("GROUP 01"); // case only
    m.w.Statuszeile(QString());
    EXPECT_TRUE(label->text().endsWith("Group 01"));

    m.w.instrument.mapGroups[0].Name = QStringLiteral("Strings");
    m.w.Statuszeile(QStringLiteral("x")); // any other text does nothing
    EXPECT_TRUE(label->text().endsWith("Group 01"));
    m.w.Statuszeile(QString());
    EXPECT_TRUE(label->text().endsWith("Strings"));
}

// The offset path typed key by key on the instrument page: no redraw
// follows, and the status line counts the files the zones' paths now lead
// to all the same.
TEST(StatusLine, FollowsTheOffsetPathTyped)
{
    QTemporaryDir dir;
    MapWindow m;
    QDir(dir.path()).mkpath("sub");
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
        makeFile(dir.filePath(QStringLiteral("sub/") + QLatin1String(name)), 1024 * 1024);
        addSample(m, dir.path() + "/", QLatin1String(name));
    }
    m.w.instrument.setOffsetPath(QStringLiteral("sub/"));
    m.w.edtInstrumentOffsetPath->setText(QStringLiteral("sub/"));
    m.w.ZeichneNeu();
    ASSERT_TRUE(m.w.txtStatusZeile->text().endsWith("Group 01     -     Memory usage: 4 MB"))
        << m.w.txtStatusZeile->text().toStdString();

    m.w.edtInstrumentOffsetPath->selectAll();
    QTest::keyClicks(m.w.edtInstrumentOffsetPath, "gone/", Qt::NoModifier, 40);
    ASSERT_EQ(m.w.instrument.offsetPath(), QStringLiteral("gone/"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m.w.txtStatusZeile->text().endsWith("Group 01     -     4 missing file(s)"); }, 2000))
        << m.w.txtStatusZeile->text().toStdString();

    // Typed back, the files are found again.
    m.w.edtInstrumentOffsetPath->selectAll();
    QTest::keyClicks(m.w.edtInstrumentOffsetPath, "sub/", Qt::NoModifier, 40);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m.w.txtStatusZeile->text().endsWith("Group 01     -     Memory usage: 4 MB"); }, 2000))
        << m.w.txtStatusZeile->text().toStdString();
}

} // namespace
