// Text that names a file names the same file after an open and a save, as
// players look it up: by every character of the value, a tab inside it too,
// and by the bytes the file was written in.
#include "RemovableAtEnd.h"
#include "SfzOpenAndSave.h"
#include "formats/sfz/SfzWriterReadBack.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The sample each region of a text names, as players join it to the
// default_path, with the tabs shown.
QStringList playedSamples(const QString& text)
{
    return sfzeffective::eachRegion(text, [](const sfzeffective::Opcodes& r) {
        return QString(r.value(QStringLiteral("sample"))).replace(u'\t', QLatin1String("<tab>"));
    });
}

// Each zone's sample below the instrument's folder, with the tabs shown, and
// whether its file is there.
QStringList samplesFound(const Instrument& in, const QString& folder)
{
    QStringList out;
    const CompleteSamplePaths paths = in.GetCompleteSamplePaths();
    for (qsizetype z = 0; z < paths.size(); ++z) {
        const QString path = paths[z].toString();
        out << QDir(folder).relativeFilePath(path).replace(u'\t', QLatin1String("<tab>")) +
                   (QFileInfo::exists(path) ? QStringLiteral(" found") : QStringLiteral(" missing"));
    }
    return out;
}

bool writeBytes(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

} // namespace

// At every level a sample name or a default_path can stand.
TEST(SfzFileNames, ATabInsideAFileNameNamesThatFile)
{
    const struct {
        const char* text;
        QStringList samples; // as players join them, as found on disk
    } cases[] = {
        {"<region> sample=a\tb.wav key=60", {"a<tab>b.wav"}},
        {"<region> sample=Drums/\tkick.wav key=60", {"Drums/<tab>kick.wav"}},
        {"<group> sample=a\tb.wav\n<region> key=60", {"a<tab>b.wav"}},
        {"<master> sample=a\tb.wav\n<group>\n<region> key=60", {"a<tab>b.wav"}},
        {"<global> sample=a\tb.wav\n<region> key=60", {"a<tab>b.wav"}},
        {"<control> default_path=My\tSamples/\n<region> sample=x.wav key=60", {"My<tab>Samples/x.wav"}},
        {"<region> sample=a \t b.wav key=60", {"a <tab> b.wav"}},
        {"<region> sample=a\t\tb.wav\t\tkey=60", {"a<tab><tab>b.wav"}},
        // In front of an "=" too: players read it into the value.
        {"<region> sample=a/\t=b.wav key=60", {"a/<tab>=b.wav"}},
        // Behind a ">" of the value's own, that closes no header.
        {"<region> sample=a>\tb.wav key=60", {"a><tab>b.wav"}},
        {"<region> sample=a>\t=b.wav key=60", {"a><tab>=b.wav"}},
        // Behind an "=" of the value's own.
        {"<region> sample==\tb.wav key=60", {"=<tab>b.wav"}},
        {"<region> sample=a/=\tb.wav key=60", {"a/=<tab>b.wav"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QTemporaryDir dir;
        for (const QString& sample : c.samples) {
            QString name = sample;
            name.replace(QLatin1String("<tab>"), QLatin1String("\t"));
            ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path()));
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString file = dir.filePath(QStringLiteral("i.sfz"));
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(playedSamples(text), c.samples);
        QStringList found;
        for (const QString& s : c.samples)
            found << s + QStringLiteral(" found");
        auto o = open(file, text);
        EXPECT_EQ(samplesFound(o->in, dir.path()), found);
        SavedAndReopened s = saveAndReopen(*o);
        EXPECT_EQ(s.messages, QStringList()) << s.text.toStdString();
        EXPECT_EQ(playedSamples(s.text), c.samples) << s.text.toStdString();
        EXPECT_EQ(samplesFound(s.again->in, dir.path()), found) << s.text.toStdString();
        EXPECT_EQ(saveAndReopen(*s.again).text, s.text);
    }
}

// The folder a save writes depends on the zones it writes alone, and a name
// that climbs out of the root keeps its "..": the save of the saved text is
// that text again.
TEST(SfzFileNames, ZonesLeftOutAndNamesAboveTheRootMoveNoFolder)
{
    const struct {
        const char* text;
        QStringList samples; // as players join them, in the save and its save
    } cases[] = {
        // The zone without a sample is not written.
        {"<region> sample=a.wav key=60\n<control> default_path=p/\n<region> key=62\n<region> sample=b.wav key=64",
         {"a.wav", "p/b.wav"}},
        {"<control> default_path=p/\n<region> key=62\n<region> sample=b.wav key=64", {"p/b.wav"}},
        {"<region> sample=/.. key=60", {"/.."}},
        {"<region> sample=/x/../.. key=60", {"/.."}},
        {"<control> default_path=/../\n<region> sample=o key=60", {"/o"}},
        {"<region> sample=/../o key=60", {"/o"}},
        {"<region> sample=/../ o key=60", {"/ o"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QTemporaryDir dir;
        auto o = open(dir.filePath(QStringLiteral("i.sfz")), QString::fromUtf8(c.text));
        SavedAndReopened once = saveAndReopen(*o);
        SavedAndReopened twice = saveAndReopen(*once.again);
        EXPECT_EQ(twice.text, once.text);
        for (const QString& saved : {once.text, twice.text}) {
            QStringList samples = playedSamples(saved);
            for (QString& sample : samples)
                sample = QDir::cleanPath(QDir(dir.path()).relativeFilePath(QDir(dir.path()).filePath(sample)));
            QStringList expected;
            for (const QString& sample : c.samples)
                expected << QDir::cleanPath(QDir(dir.path()).relativeFilePath(QDir(dir.path()).filePath(sample)));
            EXPECT_EQ(samples, expected) << saved.toStdString();
        }
    }
}

// A file read as Windows-1252 names its samples by those bytes. The save
// writes UTF-8, in which a name beyond ASCII is other bytes: it says so for
// each such sample whose file the new name does not find, and only then.
TEST(SfzFileNames, NamesReadAsWindows1252ThatASaveChangesAreNamed)
{
    const struct {
        QByteArray text;       // as the file holds it
        QByteArray fileName;   // the sample file on disk, by its bytes
        bool named;
    } cases[] = {
        {"<region> sample=caf\xe9.wav key=60", "caf\xe9.wav", true},
        {"<group> sample=caf\xe9.wav\n<region> key=60", "caf\xe9.wav", true},
        {"<control> default_path=\xc4nder/\n<region> sample=a.wav key=60", "\xc4nder", true},
        // Found by its name as UTF-8: the save finds it as players will.
        {"<region> sample=caf\xe9.wav key=60", "caf\xc3\xa9.wav", false},
        // Nothing beyond ASCII in a name: its bytes stay.
        {"<region> sample=a.wav key=60 // caf\xe9", "a.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QTemporaryDir dir;
        const RemovableAtEnd removable(dir.path());
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        if (c.fileName.endsWith(".wav")) {
            ASSERT_TRUE(writeBytes(folder + c.fileName, {}));
        } else {
            ASSERT_EQ(::mkdir((folder + c.fileName).constData(), 0755), 0);
            ASSERT_TRUE(writeBytes(folder + c.fileName + "/a.wav", {}));
        }
        ASSERT_TRUE(writeBytes(folder + "i.sfz", c.text));
        const QString file = dir.filePath(QStringLiteral("i.sfz"));
        ScriptedHost host;
        Instrument in{&host};
        RootkeyNameConv::FillNoteListAtStart(true);
        ASSERT_TRUE(OpenSFZFile(in, file, Preferences{}));
        host.messages.clear();
        host.messageExplanations.clear();
        const QString saved = SaveSFZFile(in, Preferences{}, file, -1);
        ASSERT_FALSE(saved.isEmpty());
        if (!c.named) {
            EXPECT_EQ(host.messages, QStringList());
            continue;
        }
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].startsWith(QLatin1String("The SFZ file was read as Windows-1252 text and is "
                                                              "written as UTF-8")))
            << host.messages[0].toStdString();
        EXPECT_EQ(host.messageExplanations[0], sfzZoneWho(in, 0));
        // What players look for now: other bytes than the file's.
        const QByteArray written = saved.toUtf8();
        EXPECT_FALSE(written.contains(c.fileName));
        EXPECT_TRUE(written.contains(QString::fromLatin1(c.fileName).toUtf8()));
    }
}

// A file of UTF-8 opened in its place names its files by those bytes.
TEST(SfzFileNames, AFileOfUtf8OpenedInItsPlaceChangesNoBytes)
{
    QTemporaryDir dir;
    const RemovableAtEnd removable(dir.path());
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    ASSERT_TRUE(writeBytes(folder + "caf\xe9.wav", {}));
    ASSERT_TRUE(writeBytes(folder + "i.sfz", "<region> sample=caf\xe9.wav key=60"));
    ScriptedHost host;
    Instrument in{&host};
    ASSERT_TRUE(OpenSFZFile(in, dir.filePath(QStringLiteral("i.sfz")), Preferences{}));
    EXPECT_TRUE(in.OriginalSFZFileWindows1252);
    ASSERT_TRUE(writeBytes(folder + "u.sfz", "<region> sample=caf\xc3\xa9.wav key=60"));
    ASSERT_TRUE(OpenSFZFile(in, dir.filePath(QStringLiteral("u.sfz")), Preferences{}));
    EXPECT_FALSE(in.OriginalSFZFileWindows1252) << "another file took its place";
    host.messages.clear();
    SaveSFZFile(in, Preferences{}, dir.filePath(QStringLiteral("u.sfz")), -1);
    EXPECT_EQ(host.messages, QStringList());
}
