#include "model/Instrument.h"

#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

void writeFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

struct Tree {
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument ins{&host};
    QString root = dir.path() + "/";

    void addZone(const QString& folder, const QString& name)
    {
        mp_Zones z;
        z.pathtosample = folder;
        z.Samplename = name;
        ins.ZoneSamples.push_back(z);
    }
};

} // namespace

TEST(SampleFiles, NoZones)
{
    Tree t;
    EXPECT_EQ(t.ins.CheckIfFilesExist(true), 0);
    EXPECT_TRUE(t.host.missingFilesShown.isEmpty());
    EXPECT_TRUE(t.ins.CheckIfFilesExistFast());
    EXPECT_EQ(t.ins.CheckFileSizesAndSum(), 0);
}

TEST(SampleFiles, MissingFilesCountOncePerPath)
{
    Tree t;
    writeFile(t.root + "Piano/c4.wav", 100);
    writeFile(t.root + "Piano/e4.wav", 30);
    t.addZone(t.root, "Piano/c4.wav");
    t.addZone(t.root + "Piano", "gone.wav");
    t.addZone(t.root + "Piano/", "gone.wav");
    t.addZone(t.root, "Piano/C4.wav"); // another letter case is another file
    t.addZone(t.root + "Piano/", "c4.wav");
    t.addZone(t.root, "Piano/e4.wav");

    EXPECT_EQ(t.ins.CheckIfFilesExist(false), 2);
    EXPECT_TRUE(t.host.missingFilesShown.isEmpty());
    EXPECT_EQ(t.ins.CheckIfFilesExist(true), 2);
    ASSERT_EQ(t.host.missingFilesShown.size(), 1);
    EXPECT_EQ(t.host.missingFilesShown[0], (QStringList{t.root + "Piano/gone.wav", t.root + "Piano/C4.wav"}));
    EXPECT_FALSE(t.ins.CheckIfFilesExistFast());
    EXPECT_EQ(t.ins.CheckFileSizesAndSum(), 130) << "an existing file counts once";
}

TEST(SampleFiles, FastCheckStopsAtTheFirstMissingFile)
{
    Tree t;
    writeFile(t.root + "a.wav", 10);
    t.addZone(t.root, "a.wav");
    EXPECT_TRUE(t.ins.CheckIfFilesExistFast());
    t.addZone(t.root, "missing.wav");
    t.addZone(t.root, "a.wav");
    EXPECT_FALSE(t.ins.CheckIfFilesExistFast());
}

TEST(SampleFiles, ListingWhenNothingIsMissingShowsNothing)
{
    Tree t;
    writeFile(t.root + "a.wav", 10);
    t.addZone(t.root, "a.wav");
    EXPECT_EQ(t.ins.CheckIfFilesExist(true), 0);
    EXPECT_TRUE(t.host.missingFilesShown.isEmpty());
}

TEST(SampleFiles, FoldersAndUnresolvablePaths)
{
    Tree t;
    t.addZone(t.root, ""); // names the folder itself
    EXPECT_EQ(t.ins.CheckIfFilesExist(false), 0);
    EXPECT_TRUE(t.ins.CheckIfFilesExistFast());
    EXPECT_EQ(t.ins.CheckFileSizesAndSum(), 0);

    // A path we cannot look up is missing: nobody could load the sample.
    for (const QString& name : {QStringLiteral("relative/c4.wav"), QString()}) {
        Tree u;
        u.addZone("", name);
        EXPECT_EQ(u.ins.CheckIfFilesExist(false), 1) << name.toStdString();
        EXPECT_FALSE(u.ins.CheckIfFilesExistFast());
        EXPECT_EQ(u.ins.CheckFileSizesAndSum(), 0);
    }
}

TEST(SampleFiles, TotalsAtOnceAreTheSizeSumAndTheMissingCount)
{
    Tree t;
    writeFile(t.root + "a.wav", 10);
    writeFile(t.root + "sub/b.wav", 7);
    // Folder and name as each zone gives them: present ones twice, missing
    // ones twice and in another letter case, the folder itself, a path
    // relative to nothing, a generator.
    const std::pair<QString, const char*> zones[] = {
        {t.root, "a.wav"},      {t.root + "sub", "b.wav"}, {t.root + "sub/", "b.wav"}, {t.root, "A.wav"},
        {t.root, "gone.wav"},   {t.root, "gone.wav"},      {t.root, ""},               {QString(), "rel.wav"},
        {QString(), "*sine"},   {t.root, "a.wav"},
    };
    for (const auto& [folder, name] : zones)
        t.addZone(folder, QString::fromLatin1(name));
    const Instrument::SampleFileTotals totals = t.ins.sampleFileTotals();
    EXPECT_EQ(totals.missing, t.ins.CheckIfFilesExist(false));
    EXPECT_EQ(totals.bytes, 17);
    EXPECT_EQ(totals.missing, 3);
}

// Files in folders that are not there count as missing, one each, however
// their paths reach the folder; files beside them in present folders count
// as before.
TEST(SampleFiles, TotalsOverMissingFoldersCountEveryFileInThem)
{
    Tree t;
    writeFile(t.root + "kept/a.wav", 5);
    writeFile(t.root + "b.wav", 3);
    const std::pair<QString, const char*> zones[] = {
        {t.root + "moved/", "x.wav"},        {t.root + "moved/", "y.wav"},
        {t.root + "moved/deeper/", "z.wav"}, {t.root + "moved/../kept/", "a.wav"},
        {t.root + "kept/", "a.wav"},         {t.root + "kept/", "gone.wav"},
        {t.root + "moved/../", "b.wav"},     {QStringLiteral("/"), "nothing-here.wav"},
    };
    for (const auto& [folder, name] : zones)
        t.addZone(folder, QString::fromLatin1(name));
    const Instrument::SampleFileTotals totals = t.ins.sampleFileTotals();
    EXPECT_EQ(totals.missing, t.ins.CheckIfFilesExist(false));
    // A path that leaves a missing folder with ".." still reaches its file.
    EXPECT_EQ(totals.missing, 5);
    EXPECT_EQ(totals.bytes, 8);
}

namespace {

// The totals as they were counted before, one built path per zone: the
// reference for the count over one text of all paths.
Instrument::SampleFileTotals referenceTotals(const Instrument& ins)
{
    QSet<QString> seen;
    QHash<QString, bool> folderThere;
    const auto inMissingFolder = [&](const QString& path) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0 || QDir::isRelativePath(path) || QDir::cleanPath(path) != path)
            return false;
        const QString folder = path.left(slash);
        auto it = folderThere.constFind(folder);
        if (it == folderThere.constEnd())
            it = folderThere.insert(folder, QFileInfo::exists(folder));
        return !it.value();
    };
    Instrument::SampleFileTotals totals;
    for (qint64 i = 0; i < qint64(ins.ZoneSamples.size()); ++i) {
        if (ins.isGeneratorZone(i))
            continue;
        const QString path = ins.GetCompleteSamplePath(i);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        QFileInfo info(path);
        if (path.isEmpty() || QDir::isRelativePath(path) || inMissingFolder(path) || !info.exists())
            ++totals.missing;
        else if (info.isFile())
            totals.bytes += info.size();
    }
    return totals;
}

} // namespace

// Folders and names of every odd shape (empty, ".", ".." and doubled
// steps, closing slashes, relative, generators, missing folders): the
// totals are those of the reference count.
TEST(SampleFiles, TotalsOfOddPathsAreThoseOfTheReferenceCount)
{
    Tree t;
    writeFile(t.root + "a/f1.wav", 11);
    writeFile(t.root + "a/b/f2.wav", 5);
    writeFile(t.root + "f3.wav", 2);
    QDir().mkpath(t.root + "empty");
    std::mt19937 rng(107);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QStringList steps = {"a", "b", "moved", "empty", ".", "..", "", "f1.wav"};
    const QStringList names = {"f1.wav", "f2.wav", "f3.wav", "b/f2.wav", "../f3.wav", "./f1.wav",
                               "*sine",  "",       "gone.wav", "F1.wav"};
    for (int round = 0; round < 40; ++round) {
        t.ins.ZoneSamples.clear();
        t.ins.setOffsetPath(pick(4) == 0 ? QStringLiteral("a") : QString());
        for (int z = 0; z < 30; ++z) {
            QString folder = pick(8) == 0 ? QString() : t.root.chopped(pick(2)); // with or without its "/"
            for (int s = pick(4); s > 0; --s)
                folder += QLatin1Char('/') + steps[pick(int(steps.size()))];
            if (pick(3) == 0)
                folder += QLatin1Char('/');
            t.addZone(folder, names[pick(int(names.size()))]);
        }
        const Instrument::SampleFileTotals want = referenceTotals(t.ins);
        const Instrument::SampleFileTotals got = t.ins.sampleFileTotals();
        ASSERT_EQ(got.missing, want.missing) << "round " << round;
        ASSERT_EQ(got.bytes, want.bytes) << "round " << round;

        // The list of missing files as it was made before: in zone order,
        // each path once.
        QStringList missing;
        for (qint64 i = 0; i < qint64(t.ins.ZoneSamples.size()); ++i) {
            const QString path = t.ins.GetCompleteSamplePath(i);
            if (!t.ins.isGeneratorZone(i) && !missing.contains(path) &&
                (path.isEmpty() || QDir::isRelativePath(path) || !QFileInfo::exists(path)))
                missing << path;
        }
        t.host.missingFilesShown.clear();
        ASSERT_EQ(t.ins.CheckIfFilesExist(true), missing.size()) << "round " << round;
        ASSERT_EQ(t.host.missingFilesShown, missing.isEmpty() ? QList<QStringList>() : QList<QStringList>{missing})
            << "round " << round;
    }
}
