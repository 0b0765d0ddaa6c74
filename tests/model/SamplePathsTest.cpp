/*
 * Checks how a sample's path is put together and taken apart as text: a zone's folder, the
 * instrument's offset path and the sample name join into a complete path, and the way back finds
 * the folder that names have in common and the default path leading to it. Many of the tests run a
 * table of inputs through instruments built by withZones. The last two hold shortcuts against the
 * plain way of forming each path: all paths at once, and telling that two neighbouring zones share
 * a folder.
 */
#include "model/Instrument.h"

#include <gtest/gtest.h>

namespace {

// Makes one zone for each name. A zone without a folder of its own takes the first one, so a
// single folder serves all names; with no folders at all it is empty.
Instrument withZones(const QStringList& folders, const QStringList& names, const QString& offset = {})
{
    Instrument ins;
    for (qsizetype i = 0; i < names.size(); ++i) {
        mp_Zones z;
        z.pathtosample = folders.value(i, folders.value(0));
        z.Samplename = names[i];
        ins.ZoneSamples.push_back(z);
    }
    ins.setOffsetPath(offset);
    return ins;
}

} // namespace

// The parts are joined with a slash where one is missing, and ".." takes the folder before it
// along: /a/b/ with ../c.wav gives /a/c.wav. An empty folder adds no slash, so the result stays
// relative. A blank offset is a folder name before a relative name, but counts as none before an
// absolute one. Below a real offset, a name's leading slash is merely a doubled one: sub/ and
// /m1.wav give sub/m1.wav.
TEST(SamplePaths, CompletePath)
{
    const struct {
        const char *folder, *offset, *name, *complete;
    } cases[] = {
        {"/Users/a/Instr/", "", "Piano/c4.wav", "/Users/a/Instr/Piano/c4.wav"},
        {"/Users/a/Instr", "", "c4.wav", "/Users/a/Instr/c4.wav"},
        {"/Users/a/Instr/", "Samples", "c4.wav", "/Users/a/Instr/Samples/c4.wav"},
        {"/Users/a/Instr/", "../Samples/", "c4.wav", "/Users/a/Samples/c4.wav"},
        {"/a/b/", "", "../c.wav", "/a/c.wav"},
        {"/a/b/", "", "../.. /c.wav", "/a/.. /c.wav"},
        {"", "", "c4.wav", "c4.wav"},
        {"", "Samples", "c4.wav", "Samples/c4.wav"},
        {"/a/", "", "", "/a/"},
        // "." segments and doubled slashes go; ".." is resolved in the text.
        {"/a//b/", "", "c.wav", "/a/b/c.wav"},
        {"/a//b/", "../", "c.wav", "/a/c.wav"},
        {"/t3/", "./", "a.wav", "/t3/a.wav"},
        {"/t3/", "", "./*sine.wav", "/t3/*sine.wav"},
        {"/t3/./", "sub/.", "./x/./a.wav", "/t3/sub/x/a.wav"},
        {"/t3/", "./../", "a.wav", "/a.wav"},
        {"", "./", "a.wav", "a.wav"},
        {"/t3/", " ./", "a.wav", "/t3/ ./a.wav"},
        {"/t3/", "", ".a/..b/a.", "/t3/.a/..b/a."},
        {"/a/", " ", "c.wav", "/a/ /c.wav"},
        {"  ", "", "c.wav", "  c.wav"},
        // An absolute offset path (as a default_path from the root or a
        // drive reads) names the folder itself, leading blanks aside; so
        // does an absolute name below none.
        {"/t3/", "/samples/", "m1.wav", "/samples/m1.wav"},
        {"/t3/", "/samples", "m1.wav", "/samples/m1.wav"},
        {"/t3/", "  /samples/", "m1.wav", "/samples/m1.wav"},
        {"/t3/", "/", "m1.wav", "/m1.wav"},
        {"/t3/", "C:/Samples/", "m1.wav", "C:/Samples/m1.wav"},
        {"/t3/", "/samples/../other/", "m1.wav", "/other/m1.wav"},
        {"/t3/", "", "/abs/m1.wav", "/abs/m1.wav"},
        {"/t3/", "  ", "/abs/m1.wav", "/abs/m1.wav"},
        {"/t3/", "sub/", "/m1.wav", "/t3/sub/m1.wav"},
    };
    for (const auto& c : cases) {
        const Instrument ins = withZones({c.folder}, {c.name}, c.offset);
        EXPECT_EQ(ins.GetCompleteSamplePath(0), c.complete) << c.folder << " + " << c.offset << " + " << c.name;
    }
    const Instrument ins = withZones({"/a/"}, {"b.wav"});
    EXPECT_EQ(ins.GetCompleteSamplePath(-1), "");
    EXPECT_EQ(ins.GetCompleteSamplePath(5), "") << "past the last zone";
}

// Each ".." that climbs removes the folder before it: /a/b/c/../../d.wav loses c, then b, and
// becomes /a/d.wav. One too many after a folder ends at the root, so /a/../../c.wav gives /c.wav,
// while a ".." that opens the path has nothing to remove and stays, as in /../a/c.wav.
TEST(SamplePaths, DotDotResolution)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"/Users/a/Samples/../Piano/c4.wav", "/Users/a/Piano/c4.wav"},
        {"/a/b/c/../../d.wav", "/a/d.wav"},
        {"/a/b/../c/../d.wav", "/a/d.wav"},
        {"/a/../../c.wav", "/c.wav"},
        {"/../a/c.wav", "/../a/c.wav"},
        {"a/../b.wav", "a/../b.wav"},
        {"../b.wav", "../b.wav"},
        {"/a//b/../c.wav", "/a/c.wav"},
        {"/a/b/../", "/a/"},
        // A ".." as the name is the name: no sample, kept as written.
        {"/a/b/..", "/a/b/.."},
        {"/a/../b/..", "/b/.."},
        // Only ".." itself climbs: ".. " and " .." are folder names.
        {"/a/ .. /b.wav", "/a/ .. /b.wav"},
        {"/i/sub/../.. /s.wav", "/i/.. /s.wav"},
        {"/i/sub/ ../s.wav", "/i/sub/ ../s.wav"},
        {"C:/x/../y.wav", "C:/y.wav"},
        {"//a/b", "/a/b"},
        {"c4.wav", "c4.wav"},
        {"/a/./../b.wav", "/a/b.wav"},
        {"x/y/../../z.wav", "z.wav"}, // stays relative
    };
    for (const auto& c : cases)
        EXPECT_EQ(Instrument::strPathCorrection(c.in), c.out) << c.in;
    // Only the direction of the slashes changes; the drive letter stays.
    EXPECT_EQ(Instrument::strCorrectWinMacPathDirs("C:\\Samples\\Piano\\c4.wav"), "C:/Samples/Piano/c4.wav");
    EXPECT_EQ(Instrument::strCorrectWinMacPathDirs("/a/b.wav"), "/a/b.wav");
}

// Folding moves the offset into the zones' folders and empties it, and no zone may name another
// file afterwards: /a/Instr/ with ../Samples/ becomes /a/Samples/. An absolute offset replaces the
// folder and gets no closing slash if it had none.
TEST(SamplePaths, FoldOffsetIntoZones)
{
    const struct {
        const char *before, *offset, *after;
    } cases[] = {
        {"/a/Instr/", "../Samples/", "/a/Samples/"},
        {"/x/Samples", "Sub/", "/x/Samples/Sub/"},
        {"/x/Samples", "", "/x/Samples/"},
        {"", "Samples/", "Samples/"},
        {"/a//b/", "", "/a/b/"},
        {"/a/Instr/", "/samples/", "/samples/"},
        {"/a/Instr/", " /samples", "/samples"},
        {"/a/Instr/", "..", "/a/"},
    };
    for (const auto& c : cases) {
        Instrument ins = withZones({c.before}, {"c4.wav"}, c.offset);
        // Taken before the fold, which changes both the folder and the offset that the path is
        // formed from.
        const QString fileBefore = Instrument::strPathCorrection(ins.GetCompleteSamplePath(0));
        ins.ConvertAlleFilenativepathToComplete();
        EXPECT_EQ(ins.ZoneSamples[0].pathtosample, c.after) << c.before << " + " << c.offset;
        EXPECT_EQ(ins.offsetPath(), "");
        EXPECT_EQ(Instrument::strPathCorrection(ins.GetCompleteSamplePath(0)), fileBefore);
    }
    Instrument empty;
    empty.setOffsetPath("Samples/");
    // With no zone to take it up, emptying the offset would lose it.
    empty.ConvertAlleFilenativepathToComplete();
    EXPECT_EQ(empty.offsetPath(), "Samples/") << "without zones the offset stays";
}

// The length includes the closing slash and ends at a whole folder: Samples/Piano and
// Samples/Piano2 agree for 13 characters, but only the 8 of Samples/ are a common folder. The long
// texts show a limit: a slash that is character 1001 still counts, one that is character 1101 no
// longer does.
TEST(SamplePaths, CommonFolderLength)
{
    const struct {
        QStringList texts;
        qint64 length;
    } cases[] = {
        {{"Samples/Piano/c4.wav", "Samples/Piano2/e4.wav"}, 8},
        {{"Samples/Piano2/e4.wav", "Samples/Piano/c4.wav"}, 8},
        {{"Loud/c4.wav", "Loud/e4.wav"}, 5},
        {{"Loud/c4.wav", "loud/e4.wav"}, 0}, // letter case counts on this file system
        {{"c4.wav", "e4.wav"}, 0},
        {{"Piano/c4.wav"}, 6},
        {{"Piano/c4.wav", ""}, 0},
        {{}, 0},
        {{QString(1100, u'a') + "/x"}, 0},
        {{QString(1000, u'a') + "/" + QString(100, u'b') + "/x"}, 1001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Instrument::BisWohinIstStringArrayGleich(c.texts), c.length) << c.texts.join(", ").left(60).toStdString();

    EXPECT_EQ(Instrument().BisWohinIstPfadGleich(), 0);
    EXPECT_EQ(withZones({"/i/"}, {"Soft/Piano/c4.wav", "Soft/Piano/e4.wav", "Soft/Harp/e4.wav"}).BisWohinIstPfadGleich(), 5);
    // The sample names' folder leaves each a name, not beginning with a blank.
    EXPECT_EQ(withZones({"/i/"}, {"Samples/Sus/ soft.wav", "Samples/Sus/loud.wav"}).BisWohinIstPfadGleich(), 8);
    // Taking off Samples/ would leave a name beginning with a blank, and there is no shorter
    // folder to fall back on.
    EXPECT_EQ(withZones({"/i/"}, {"Samples/ a.wav"}).BisWohinIstPfadGleich(), 0);
    // All 12 characters of Samples/Sus/ would leave the first zone no name, so the folder above it
    // is used.
    EXPECT_EQ(withZones({"/i/"}, {"Samples/Sus/", "Samples/Sus/a.wav"}).BisWohinIstPfadGleich(), 8);
    // Without Synth/ the names would begin with "*", as generator names such as *sine do.
    EXPECT_EQ(withZones({"/i/"}, {"Synth/*a.wav", "Synth/*b.wav"}).BisWohinIstPfadGleich(), 0);
}

// The default path leads from the instrument's folder to the samples' common folder: one "../" for
// each folder below the common prefix, then down. /Music/Instr/ and /Music/Samples/Piano/ share
// /Music/, so one ../ leaves Instr and Samples/Piano/ follows. With no common prefix the samples'
// folder is given as it stands, as for rel/.
TEST(SamplePaths, DefaultPath)
{
    const struct {
        const char* instrumentFolder;
        QStringList samples;
        const char *commonFolder, *commonPrefix, *defaultPath;
    } cases[] = {
        {"/Music/Piano/", {"/Music/Piano/c4.wav", "/Music/Piano/e4.wav"}, "/Music/Piano/", "/Music/Piano/", ""},
        {"/Music/Piano/", {"/Music/Piano/Samples/c4.wav", "/Music/Piano/Samples/e4.wav"}, "/Music/Piano/Samples/",
         "/Music/Piano/", "Samples/"},
        {"/Music/Piano/", {"/Music/Piano/Samples/Soft/c4.wav", "/Music/Piano/Samples/Loud/c4.wav"},
         "/Music/Piano/Samples/", "/Music/Piano/", "Samples/"},
        {"/Music/Instr/", {"/Music/Samples/Piano/c4.wav", "/Music/Samples/Piano/e4.wav"}, "/Music/Samples/Piano/",
         "/Music/", "../Samples/Piano/"},
        {"/Music/Piano/Sub/", {"/Music/Piano/c4.wav"}, "/Music/Piano/", "/Music/Piano/", "../"},
        {"/Music/Piano2/", {"/Music/Piano/c4.wav"}, "/Music/Piano/", "/Music/", "../Piano/"},
        {"/Music/Instr/", {"/Music/Samples/Piano/c4.wav", "/Music/Samples/Piano2/e4.wav"}, "/Music/Samples/",
         "/Music/", "../Samples/"},
        {"/Music/Instr/", {"/Volumes/Disk2/c4.wav", "/Music/Instr/e4.wav"}, "/", "/", "../../"},
        // Another letter case is another folder: never climb into it as if it were ours.
        {"/Music/Piano/", {"/music/piano/Samples/c4.wav"}, "/music/piano/Samples/", "/",
         "../../music/piano/Samples/"},
        {"/Music/Piano/", {"rel/c4.wav"}, "rel/", "", "rel/"},
    };
    for (const auto& c : cases) {
        Instrument ins;
        for (const QString& s : c.samples) {
            mp_Zones z;
            // The whole path sits in the name; folder and offset are empty, so an absolute name is
            // taken as it is.
            z.Samplename = s;
            ins.ZoneSamples.push_back(z);
        }
        QString folder, prefix;
        EXPECT_EQ(ins.GetDefaultPath(c.instrumentFolder, folder, prefix, false), c.defaultPath) << c.instrumentFolder;
        EXPECT_EQ(folder, c.commonFolder) << c.instrumentFolder;
        EXPECT_EQ(prefix, c.commonPrefix) << c.instrumentFolder;
    }

    Instrument none;
    QString folder = "keep", prefix = "keep";
    // Without zones the two output texts are left as they were, so a caller must not count on
    // their being set.
    EXPECT_EQ(none.GetDefaultPath("/a/", folder, prefix, false), "");
    EXPECT_EQ(folder, "keep");
    EXPECT_EQ(prefix, "keep");

    Instrument lower = withZones({""}, {"/Music/Piano/Samples/C4.wav"});
    // With the last argument true, letter case does not divide folders, and the result comes in
    // lower case.
    EXPECT_EQ(lower.GetDefaultPath("/music/piano/", folder, prefix, true), "samples/");
}

TEST(SamplePaths, AllCompletePathsAtOnce)
{
    // Seven names but five folders: the last two zones take /a/b/ again.
    Instrument ins = withZones({"/a/b/", "", "/a/b", "  ", "/x/"},
                               {"c.wav", "*sine", "../d.wav", "e.wav", "", "sub//f.wav", " *noise"}, "Samples");
    const CompleteSamplePaths all = ins.GetCompleteSamplePaths();
    ASSERT_EQ(all.size(), static_cast<qsizetype>(ins.ZoneSamples.size()));
    for (qint64 i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].toString(), ins.GetCompleteSamplePath(i)) << i;
        EXPECT_EQ(all.isGenerator(i), ins.isGeneratorZone(i)) << i;
    }
    // The default path is the same over the paths formed before.
    QString folder, prefix, folderAgain, prefixAgain;
    ins.ZoneSamples.erase(ins.ZoneSamples.begin() + 2, ins.ZoneSamples.end());
    // Each call fills its own pair of output texts, so that these can be compared as well as the
    // returned paths.
    EXPECT_EQ(ins.GetDefaultPath(ins.GetCompleteSamplePaths(), "/a/q/", folderAgain, prefixAgain, true),
              ins.GetDefaultPath("/a/q/", folder, prefix, true));
    EXPECT_EQ(folderAgain, folder);
    EXPECT_EQ(prefixAgain, prefix);
    EXPECT_EQ(Instrument().GetCompleteSamplePaths().size(), 0);
}

// Told without forming the paths, a zone in the folder of the one before
// never lies elsewhere: dot segments, "..", a drive's name, offsets.
TEST(SamplePaths, AZoneInTheFolderOfTheOneBefore)
{
    // Both zones of a pair share one folder, so only their names can set them apart. 6 offsets, 4
    // folders and 16 by 16 names make 6144 pairs.
    const QStringList folders{"/a/b/", "/a/./b/", "", "  "};
    const QStringList names{"c.wav",  "d.wav",  ".",         "..",       "x/.",     "x/..",  "x/c.wav", "x/d.wav",
                            "./c.wav", "../c.wav", "C:\\c.wav", "C:/c.wav", "/c.wav", "*sine", "",        "x//c.wav"};
    for (const char* offset : {"", "Samples/", "./", "../", " /abs/", "C:/"}) {
        for (const QString& folder : folders) {
            for (const QString& first : names) {
                for (const QString& second : names) {
                    const Instrument ins = withZones({folder}, {first, second}, QString::fromUtf8(offset));
                    // Only a yes makes a promise; a no may be mere caution and is not held against
                    // the paths.
                    if (!ins.sampleFolderAsZoneBefore(1))
                        continue;
                    const QString a = ins.GetCompleteSamplePath(0), b = ins.GetCompleteSamplePath(1);
                    // Compares up to and with the last slash. Without one, lastIndexOf gives -1
                    // and the folder is the empty text.
                    EXPECT_EQ(a.left(a.lastIndexOf(u'/') + 1), b.left(b.lastIndexOf(u'/') + 1))
                        << offset << " " << folder.toStdString() << ": " << first.toStdString() << ", "
                        << second.toStdString();
                }
            }
        }
    }
    const Instrument common = withZones({"/a/"}, {"Layer 1/c.wav", "Layer 1/d.wav", "Layer 2/d.wav", "Layer 2/*x"});
    EXPECT_TRUE(common.sampleFolderAsZoneBefore(1));
    EXPECT_FALSE(common.sampleFolderAsZoneBefore(2));
    EXPECT_TRUE(common.sampleFolderAsZoneBefore(3)); // a file's name, though it begins with "*"
    // The first zone has none before it, and index 4 lies past the four zones: both get a no.
    EXPECT_FALSE(common.sampleFolderAsZoneBefore(0));
    EXPECT_FALSE(common.sampleFolderAsZoneBefore(4));
}
