#include "model/Instrument.h"
#include "model/SampleImportRules.h"
#include "notenames/RootkeyNameConv.h"

#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <dirent.h>
#include <sys/stat.h>

using namespace SampleImport;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

struct NoteNames : ::testing::Test {
    void SetUp() override { RootkeyNameConv::FillNoteListAtStart(true); }
};

} // namespace

TEST_F(NoteNames, RootKeyFromNameByMask)
{
    struct Case {
        const char* mask;
        const char* name;
        qint64 key;
    };
    const Case cases[] = {
        // end of name
        {"???.", "Grand Piano F#3.wav", 54},
        {"???.", "Horn Bb2.wav", 46},
        {"???.", "Bass_060.wav", 60},
        {"???.", "Cello_G2.flac", 43},
        {"???.", "Harp G#5.AIFF", 80},
        {"???.", "C3.wav", 48},
        {"???.", "Tone 200.wav", 200},
        {"???.", "Kick hard.wav", -1}, // no key is no key, not 0
        {"???.", "Kick 000.wav", 0},   // a key of 0 stays 0
        {"???.", "no extension", -1},
        // fixed places after a beginning
        {"Piano_???", "Piano_A2.wav", 45},
        {"Piano_???", "Organ_A2.wav", 45},
        {"Piano_???", "Piano_soft_C3.wav", -1},
        {"???", "c3 soft.wav", 48},
        // between the anchors of a typed mask
        {"Tom ?.wav", "Tom 5.wav", 5},
        {"Tom ?.wav", "Snare 5.wav", 5},
        {"Tom ???.wav", "Tom 12.wav", 12},
        {"Kit ? hard", "Kit C4 hard.wav", 60},
        // octave -1
        {"???.", "Sub C-1.wav", 0},
        {"???.", "Sub D-1.wav", 2},
        {"???.", "Cs4.wav", 60},
        // nothing to read with
        {"", "Piano C3.wav", -1},
        {"Piano", "Piano C3.wav", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRootKeyFromFilename(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)), c.key)
            << c.mask << " / " << c.name;
}

TEST(SampleImportRules, CleaningKeepsEveryPlace)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C3.wav", "c3    "},   {"A2.", "a2."},     {"F#3.fla", "f#3    "}, {"C-L", "c  "},
        {"C-1", "c-1"},         {"60.", "60."},     {"Öl ß", "    "}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BereinigeName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SampleImportRules, CommonBeginningOfNames)
{
    EXPECT_EQ(PfadIstBisWohinGleich({}), 0);
    EXPECT_EQ(PfadIstBisWohinGleich({"Piano_D3.wav"}), 0);
    EXPECT_EQ(PfadIstBisWohinGleich({"Piano C3.wav", "Piano D3.wav"}), 6);
    EXPECT_EQ(PfadIstBisWohinGleich({"piano c3.wav", "PIANO D3.wav"}), 6);
    EXPECT_EQ(PfadIstBisWohinGleich({"Pad C3.wav", "Pad C4.wav"}), 5);
    EXPECT_EQ(PfadIstBisWohinGleich({"Piano C3.wav", "Piano D3.wav", "Organ C3.wav"}), 0);
    EXPECT_EQ(PfadIstBisWohinGleich({"Pad", "Pad long"}), 0); // the shortest is the beginning of all
}

TEST(SampleImportRules, StartPlusStepKeys)
{
    EXPECT_EQ(rootKeyStartStep("36", "4", 0), 36);
    EXPECT_EQ(rootKeyStartStep("36", "4", 2), 44);
    EXPECT_EQ(rootKeyStartStep("36.9", "abc", 5), 36);
    EXPECT_EQ(rootKeyStartStep("120", "4", 2), 128);
    EXPECT_EQ(rootKeyStartStep("-3", "1", 0), 0);   // below 0 clamps
    EXPECT_EQ(rootKeyStartStep("60", "-4", 20), 0);
    EXPECT_EQ(rootKeyStartStep("", "", 3), 0);
    EXPECT_EQ(rootKeyStartStep("99999999999999999999", "99999999999999999999", 1000), 2147483647);
}

TEST(SampleImportRules, StartStepFieldsTakeDigitsAndEditingKeys)
{
    EXPECT_TRUE(startStepKeyPasses(Qt::Key_7, "7"));
    EXPECT_TRUE(startStepKeyPasses(Qt::Key_Backspace, "\b"));
    EXPECT_TRUE(startStepKeyPasses(Qt::Key_Left, {}));
    EXPECT_TRUE(startStepKeyPasses(Qt::Key_Delete, {}));
    for (const auto& [key, text] : {std::pair{Qt::Key_Minus, "-"}, {Qt::Key_A, "a"}, {Qt::Key_Period, "."},
                                    {Qt::Key_K, "K"}, {Qt::Key_Exclam, "!"}, {Qt::Key_Space, " "}})
        EXPECT_FALSE(startStepKeyPasses(key, QString::fromLatin1(text))) << text;
}

TEST_F(NoteNames, RootKeyCellsBothWays)
{
    EXPECT_EQ(rootKeyCellText(60), "60 / c4");
    EXPECT_EQ(rootKeyCellText(0), "0 / c-1");
    EXPECT_EQ(rootKeyCellText(128), "128 / ");
    EXPECT_EQ(rootKeyCellText(-1), "");
    // The cells follow the naming of the octaves in force, each time it changes.
    for (const bool c4 : {false, true, false}) {
        RootkeyNameConv::FillNoteListAtStart(c4);
        EXPECT_EQ(rootKeyCellText(60), c4 ? "60 / c4" : "60 / c3");
        EXPECT_EQ(rootKeyCellText(127), c4 ? "127 / g9" : "127 / g8");
    }
    RootkeyNameConv::FillNoteListAtStart(true);
    EXPECT_EQ(rootKeyOfCell("72 / c5"), 72);
    EXPECT_EQ(rootKeyOfCell("0 / c-1"), 0);
    EXPECT_EQ(rootKeyOfCell("128 / "), 128);
    EXPECT_EQ(rootKeyOfCell("  "), -1);
}

TEST(SampleImportRules, FolderListsSampleFilesOnly)
{
    QTemporaryDir dir;
    for (const char* name : {"b.WAV", "a.wav", "C.Flac", "Piano10.wav", "Piano2.wav", "x.wave", "y.aif",
                             "z.fla", "k.wav.bak", "._Kick.wav", "notes.txt"})
        touch(dir.filePath(name));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Drums.wav"));

    EXPECT_EQ(listSampleFiles(dir.path(), {}),
              QStringList({"a.wav", "b.WAV", "C.Flac", "Piano10.wav", "Piano2.wav"}));
    EXPECT_EQ(listSampleFiles(dir.path(), "  piano "), QStringList({"Piano10.wav", "Piano2.wav"}));
    EXPECT_EQ(listSampleFiles(dir.path(), "   "), listSampleFiles(dir.path(), {}));
    EXPECT_EQ(listSampleFiles(dir.path(), "FLAC"), QStringList({"C.Flac"}));
    EXPECT_TRUE(listSampleFiles(dir.path(), "nothing").isEmpty());
    // The used-file test is asked with the complete path.
    QStringList asked;
    listSampleFiles(dir.path(), "a.wav", [&](const QString& p) { asked << p; return true; });
    EXPECT_EQ(asked, QStringList({dir.path() + "/a.wav"}));
    EXPECT_TRUE(listSampleFiles(dir.path() + "/missing", {}).isEmpty());
}

// Any mix of names and kinds of entry lists as the folder's file infos say.
TEST(SampleImportRules, FolderListingMatchesTheFileInfosForAnyContents)
{
    const QString alphabet = QStringLiteral("aAbZ09 _.-\u00e4\u00c4\u00df");
    const QStringList endings{".wav", ".WAV", ".flac", ".Flac", ".wave", ".txt", ""};
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator rng(seed);
        QTemporaryDir dir;
        touch(dir.filePath("target.wav"));
        ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
        const int count = rng.bounded(30);
        for (int i = 0; i < count; ++i) {
            QString name;
            for (int k = 0, len = rng.bounded(5); k < len; ++k)
                name += alphabet.at(rng.bounded(alphabet.size()));
            if (rng.bounded(5) == 0)
                name.prepend(rng.bounded(2) ? QStringLiteral("._") : QStringLiteral("."));
            name += endings.at(rng.bounded(endings.size()));
            const QString path = dir.filePath(name);
            if (name.isEmpty() || name == "." || name == ".." || QFileInfo(path).exists() ||
                QFileInfo(path).isSymLink())
                continue;
            switch (rng.bounded(6)) {
            case 0:
                QDir().mkdir(path);
                break;
            case 1:
                QFile::link(dir.filePath("gone.wav"), path);
                break;
            case 2:
                QFile::link(dir.filePath(rng.bounded(2) ? "target.wav" : "sub"), path);
                break;
            case 3:
                ::mkfifo(QFile::encodeName(path).constData(), 0644);
                break;
            default:
                touch(path);
                break;
            }
        }
        const QString search = rng.bounded(3) == 0 ? QString(alphabet.at(rng.bounded(alphabet.size()))) : QString();
        QStringList expected;
        for (const QFileInfo& item :
             QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString name = item.fileName();
            if (item.isFile() && !name.startsWith("._") && isSampleFileName(name) &&
                (search.trimmed().isEmpty() || name.contains(search.trimmed(), Qt::CaseInsensitive)))
                expected << name;
        }
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        EXPECT_EQ(listSampleFiles(dir.path(), search), expected) << seed;
    }
}

TEST(SampleImportRules, UsedFileComparesCompletePathsWithLetterCase)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.ZoneSamples.clear();
    mp_Zones z;
    z.pathtosample = "/one/Piano/";
    z.Samplename = "C3.wav";
    ins.ZoneSamples.push_back(z);
    z.pathtosample = "/two/";
    z.Samplename = "Piano/D3.wav"; // a sub-folder in the sample name
    ins.ZoneSamples.push_back(z);

    EXPECT_TRUE(ins.isSampleFileUsed("/one/Piano/C3.wav"));
    EXPECT_FALSE(ins.isSampleFileUsed("/two/Piano/C3.wav")); // same name, other folder
    EXPECT_FALSE(ins.isSampleFileUsed("/one/Piano/c3.wav")); // other letter case: another file
    EXPECT_TRUE(ins.isSampleFileUsed("/two/Piano/D3.wav"));
    EXPECT_FALSE(ins.isSampleFileUsed("/two/D3.wav"));
    ins.setOffsetPath("sub");
    EXPECT_TRUE(ins.isSampleFileUsed("/one/Piano/sub/C3.wav"));

    // A relative path names no file: asked by its own text, it is not used.
    z.pathtosample.clear();
    z.Samplename = "Piano/E3.wav";
    ins.ZoneSamples.push_back(z);
    EXPECT_FALSE(ins.isSampleFileUsed("sub/Piano/E3.wav"));
    EXPECT_FALSE(ins.usedSampleFiles().contains("sub/Piano/./E3.wav"));
}

TEST(SampleImportRules, NewGroupForAnImport)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.mapGroups.resize(3);
    CheckIfNewGroupAndCreate(ins);
    ASSERT_EQ(ins.mapGroups.size(), 4u);
    const mp_Groups& g = ins.mapGroups.back();
    EXPECT_EQ(g.Name, "Import Group - 3");
    EXPECT_EQ(g.VeloLow, 0);
    EXPECT_EQ(g.VeloHigh, 127);
    EXPECT_EQ(g.sw_last_notenr, -1);
    EXPECT_EQ(g.sw_controllernr, -1);
    EXPECT_EQ(g.sw_controllerlow, -1);
    EXPECT_EQ(g.sw_controllerhigh, -1);
    EXPECT_EQ(g.KeyHi, 127);
    EXPECT_EQ(ins.SelectedGroup, 3);
}

TEST(SampleImportRules, InstrumentNameFromFolder)
{
    EXPECT_EQ(instrumentNameFromFolder("Piano Samples"), "Piano");
    EXPECT_EQ(instrumentNameFromFolder("Piano SAMPLES"), "Piano");
    EXPECT_EQ(instrumentNameFromFolder("Piano_samples"), "Piano_samples");
    EXPECT_EQ(instrumentNameFromFolder("samples"), "samples");
    EXPECT_EQ(instrumentNameFromFolder(" samples"), "");
    EXPECT_EQ(instrumentNameFromFolder("Strings samples samples"), "Strings samples");
}

namespace {

// The listing as it was before the folder's entries could be handed in: its
// own readdir, a QFileInfo for every entry that is no plain file, and QString's
// case-blind compare for the order.
QStringList referenceSampleList(const QString& folder, const QString& searchText,
                                const std::function<bool(const QString&)>& isUsed)
{
    const QString search = searchText.trimmed();
    const QString listed = QDir(folder).path();
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(listed).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(QLatin1String("._")) || !isSampleFileName(name))
            continue;
        if (!search.isEmpty() && !name.contains(search, Qt::CaseInsensitive))
            continue;
        if (entry->d_type != DT_REG && !QFileInfo(listed + u'/' + name).isFile())
            continue;
        if (isUsed && isUsed(withClosingSlash(folder) + name))
            continue;
        names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace

// Read by the list itself or handed in, the same rows in the same order: names
// of plain ASCII, which sort through folded keys, mixed with others that do not.
TEST(SampleImportRules, HandedInEntriesListAsTheFolderReadItself)
{
    const QString letters = QStringLiteral("aAbBzZ_`[^09.-\u00e4\u00c4\u00df\u00e9\u0130") + QChar(0xd834) + QChar(0xdd1e);
    const char* const endings[] = {".wav", ".WAV", ".Flac", ".txt", ""};
    for (quint32 seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator rng(seed);
        QTemporaryDir dir;
        QTemporaryDir other;
        touch(dir.filePath("plain.wav"));
        for (int i = 0, n = 10 + rng.bounded(60); i < n; ++i) {
            QString name = rng.bounded(4) == 0 ? QStringLiteral(".") : QString();
            for (int k = 0, len = 1 + rng.bounded(4); k < len; ++k) {
                const int at = rng.bounded(letters.size());
                // A surrogate pair goes in whole.
                name += letters.at(at).isSurrogate() ? letters.right(2) : QString(letters.at(at));
            }
            name += QLatin1String(endings[rng.bounded(5)]);
            const QString path = dir.filePath(name);
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                continue;
            const int kind = rng.bounded(8);
            if (kind == 0)
                QDir().mkdir(path);
            else if (kind == 1)
                QFile::link(dir.filePath(rng.bounded(2) ? "plain.wav" : "gone.wav"), path);
            else if (kind == 2)
                ::mkfifo(QFile::encodeName(path).constData(), 0644);
            else
                touch(path);
        }
        const QString search = rng.bounded(3) == 0 ? QString(letters.at(rng.bounded(12))) : QString();
        const auto isUsed = [seed](const QString& path) { return qHash(path, seed) % 5 == 0; };
        const QStringList expected = referenceSampleList(dir.path(), search, isUsed);
        const FolderListing listed = readFolder(dir.path() + "/");
        const FolderListing elsewhere = readFolder(other.path());
        EXPECT_EQ(listSampleFiles(dir.path(), search, isUsed), expected);
        EXPECT_EQ(listSampleFiles(dir.path(), search, isUsed, &listed), expected);
        // Entries of another folder are not taken for this one's.
        EXPECT_EQ(listSampleFiles(dir.path(), search, isUsed, &elsewhere), expected);
        QStringList names;
        for (const FolderEntry& e : listed.entries)
            names << e.name;
        names.sort();
        EXPECT_EQ(names, QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot, QDir::Name));
    }
}
