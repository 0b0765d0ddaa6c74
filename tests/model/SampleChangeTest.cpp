#include "EditingFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

TEST(SampleChange, TheNewFileKeepsTheFolderPartOfTheName)
{
    const struct {
        const char* before;
        const char* file;
        const char* after;
    } cases[] = {
        {"C3.wav", "D3.wav", "D3.wav"},
        {"Piano/C3.wav", "D3.wav", "Piano/D3.wav"},
        {"a/b/C3.wav", "x.flac", "a/b/x.flac"},
        {"../up/C3.wav", "D3.wav", "../up/D3.wav"},
        {"", "D3.wav", "D3.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Instrument::sampleNameWithFile(QLatin1String(c.before), QLatin1String(c.file)),
                  QLatin1String(c.after))
            << c.before;

    EditingFixture f(2);
    mp_Zones& z = f.add(60, 60, 0, 127, 1, QStringLiteral("Piano/C3.wav"));
    z.looptune = 5;
    z.pathtosample = QStringLiteral("/s");
    EXPECT_TRUE(f.ins.ChangeZoneSample(0, QStringLiteral("D3.wav")));
    EXPECT_EQ(f.ins.ZoneSamples[0].Samplename, QStringLiteral("Piano/D3.wav"));
    EXPECT_EQ(f.ins.ZoneSamples[0].looptune, 0);
    EXPECT_EQ(f.ins.ZoneSamples[0].pathtosample, QStringLiteral("/s"));
    EXPECT_FALSE(f.ins.ChangeZoneSample(0, QStringLiteral("D3.wav"))) << "names it already";
    EXPECT_TRUE(f.ins.ChangeZoneSample(0, QStringLiteral("d3.wav"))) << "another file on this system";
    EXPECT_FALSE(f.ins.ChangeZoneSample(1, QStringLiteral("D3.wav")));
    EXPECT_FALSE(f.ins.ChangeZoneSample(-1, QStringLiteral("D3.wav")));

    // The file chosen is a file whatever its name, also in place of a
    // generator of that name.
    EXPECT_TRUE(f.ins.ChangeZoneSample(0, QStringLiteral("*sine.wav")));
    EXPECT_FALSE(f.ins.isGeneratorZone(0));
    EXPECT_EQ(f.ins.GetCompleteSamplePath(0), QStringLiteral("/s/Piano/*sine.wav"));
    mp_Zones& generator = f.add(62, 62, 0, 127, 1, QStringLiteral("*sine.wav"));
    generator.pathtosample = QStringLiteral("/s");
    ASSERT_TRUE(f.ins.isGeneratorZone(1));
    EXPECT_TRUE(f.ins.ChangeZoneSample(1, QStringLiteral("*sine.wav")));
    EXPECT_EQ(f.ins.GetCompleteSamplePath(1), QStringLiteral("/s/*sine.wav"));
}

TEST(SampleChange, AFileIsUsedWhenAZoneOfAnyGroupPointsAtIt)
{
    EditingFixture f(2);
    f.ins.setOffsetPath(QStringLiteral("kit"));
    f.add(1, 1, 0, 127, 1, QStringLiteral("Piano/C3.wav")).pathtosample = QStringLiteral("/s");
    f.add(2, 2, 0, 127, 0, QStringLiteral("D3.wav")).pathtosample = QStringLiteral("/other");
    f.add(3, 3, 0, 127, 0, QStringLiteral("E3.wav")); // relative: names no file
    const struct {
        const char* path;
        bool used;
    } cases[] = {
        {"/s/kit/Piano/C3.wav", true},  // a zone in a sub-folder
        {"/s/kit/Piano/../Piano/C3.wav", true},
        {"/s/kit/C3.wav", false},       // the bare name in the folder above
        {"/s/kit/Piano/c3.wav", false}, // paths keep their letter case
        {"/other/kit/D3.wav", true},
        {"/s/kit/Piano/D3.wav", false}, // the same bare name in another folder
        {"kit/E3.wav", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.ins.isSampleFileUsed(QLatin1String(c.path)), c.used) << c.path;

    EditingFixture empty;
    EXPECT_FALSE(empty.ins.isSampleFileUsed(QStringLiteral("/s/a.wav")));
}

// Every way to a file on disk reaches the same file: a linked folder, a link
// to the file and a hard link count as the zone's own path does; another
// file of the same folder and a missing one do not.
TEST(SampleChange, AFileIsUsedByEveryWayToItOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("real"));
    for (const char* name : {"real/C3.wav", "real/D3.wav"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("linked")));
    ASSERT_TRUE(QFile::link(dir.filePath("real/C3.wav"), dir.filePath("real/alias.wav")));
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath("real/C3.wav")).constData(),
                     QFile::encodeName(dir.filePath("real/hard.wav")).constData()), 0);

    const struct {
        const char* zoneFolder; // the zone plays C3.wav there
        const char* asked;
        bool used;
    } cases[] = {
        {"real/", "linked/C3.wav", true},
        {"linked/", "real/C3.wav", true},
        {"linked/", "linked/C3.wav", true},
        {"real/", "real/alias.wav", true},
        {"real/", "real/hard.wav", true},
        {"real/", "linked/D3.wav", false},
        {"real/", "linked/gone.wav", false},
        {"gone/", "real/C3.wav", false}, // the zone's file is missing: nothing to be the same as
    };
    for (const auto& c : cases) {
        EditingFixture f;
        f.add(1, 1, 0, 127, 0, QStringLiteral("C3.wav")).pathtosample = dir.filePath(QLatin1String(c.zoneFolder));
        EXPECT_EQ(f.ins.isSampleFileUsed(dir.filePath(QLatin1String(c.asked))), c.used) << c.zoneFolder << " " << c.asked;
    }
}
