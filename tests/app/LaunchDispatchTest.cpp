#include "AnotherUser.h"
#include "RecordingWindow.h"
#include "app/LaunchDispatch.h"
#include "model/SampleImportRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

#include <sys/stat.h>

namespace {

class Dispatch : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingWindow window;

    QString file(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    QString folder(const QString& name)
    {
        EXPECT_TRUE(QDir(dir.path()).mkpath(name));
        return dir.filePath(name);
    }
};

TEST_F(Dispatch, LaunchItemOpensByItsKind)
{
    struct Case {
        QString path;
        DocumentKind kind;
        QStringList calls;
    };
    const QString setSfz = folder(QStringLiteral("Set.sfz"));
    file(QStringLiteral("Set.sfz/x.wav"));
    const Case cases[] = {
        {file(QStringLiteral("Strings.wav")), DocumentKind::Sample, {"import", "load:Strings.wav"}},
        {file(QStringLiteral("Strings.WAV")), DocumentKind::Sample, {"import", "load:Strings.WAV"}},
        {file(QStringLiteral("Pad.flac")), DocumentKind::Sample, {"import", "load:Pad.flac"}},
        {file(QStringLiteral("Kit.SFZ")), DocumentKind::Sfz, {"sfz:Kit.SFZ"}},
        {file(QStringLiteral(".sfz")), DocumentKind::Sfz, {"sfz:.sfz"}},
        {file(QStringLiteral("Kit.exs")), DocumentKind::Exs, {"exs:Kit.exs"}},
        {folder(QStringLiteral("Samples")), DocumentKind::Folder, {"import", "load:Samples"}},
        // A folder is a folder whatever its name says.
        {setSfz, DocumentKind::Folder, {"import", "load:x.wav"}},
        {folder(QStringLiteral("Set.exs")), DocumentKind::Folder, {"import", "load:Set.exs"}},
        {file(QStringLiteral("abc")), DocumentKind::Unknown, {}},
        {file(QStringLiteral("Kit.sfz ")), DocumentKind::Unknown, {}},
        {file(QStringLiteral("Kit.sfz.bak")), DocumentKind::Unknown, {}},
        {dir.filePath(QStringLiteral("deleted.sfz")), DocumentKind::None, {}},
        {QString(), DocumentKind::None, {}},
    };
    for (const Case& c : cases) {
        window.calls.clear();
        EXPECT_EQ(dispatchDocument(c.path, window), c.kind) << c.path.toStdString();
        EXPECT_EQ(window.calls, c.calls) << c.path.toStdString();
    }
}

TEST_F(Dispatch, UnreadableLaunchFileOpensNothing)
{
    const QString path = file(QStringLiteral("Locked.sfz"));
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    giveToAnotherUser(dir.path());
    const auto seen = asAnotherUser(
        [&] { return std::tuple(QFileInfo::exists(path), dispatchDocument(path, window), window.calls); });
    ASSERT_TRUE(seen);
    const auto& [found, kind, calls] = *seen;
    EXPECT_TRUE(found) << "only its permissions keep the file from being read";
    EXPECT_EQ(kind, DocumentKind::None);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u' ').toStdString();
}

TEST_F(Dispatch, DroppedSamplesAreHandedOverWithTheirNames)
{
    const QString a = file(QStringLiteral("a.wav")), b = file(QStringLiteral("b.wav")),
                  c = file(QStringLiteral("c.flac"));
    window.handOver = {QStringLiteral("stale")};
    FolderItemDropOnWindow({a, b, c}, window);
    EXPECT_EQ(window.calls, (QStringList{"import", "load:c.flac"}));
    ASSERT_EQ(window.handOverAtLoad.size(), 1);
    EXPECT_EQ(window.handOverAtLoad.first(), (QStringList{"a.wav", "b.wav", "c.flac"}));
}

TEST_F(Dispatch, DropDecidesByItsFirstEntry)
{
    const QString wav = file(QStringLiteral("a.wav"));
    const QString kit = file(QStringLiteral("Kit.SFZ"));
    const QString exs = file(QStringLiteral("Old.exs "));
    const QString drums = folder(QStringLiteral("Drums.sfz"));
    file(QStringLiteral("Drums.sfz/k.wav"));
    folder(QStringLiteral("Drums.sfz/sub"));

    struct Case {
        QStringList dropped;
        QStringList calls;
        QStringList handOver;
    };
    const Case cases[] = {
        {{kit, wav}, {"sfz:Kit.SFZ"}, {}},
        {{exs}, {"exs:Old.exs "}, {}},
        {{drums, wav}, {"import", "load:k.wav"}, {"k.wav", "sub"}},
        {{wav, drums}, {"import", "load:Drums.sfz"}, {"a.wav", "Drums.sfz"}},
        {{dir.filePath(QStringLiteral("gone.wav")), wav}, {}, {}},
        {{QString(), wav}, {}, {}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        window.calls.clear();
        window.handOverAtLoad.clear();
        window.handOver = {QStringLiteral("stale")};
        FolderItemDropOnWindow(c.dropped, window);
        EXPECT_EQ(window.calls, c.calls) << c.dropped.join(',').toStdString();
        if (!window.handOverAtLoad.isEmpty()) {
            EXPECT_EQ(window.handOverAtLoad.first(), c.handOver) << c.dropped.join(',').toStdString();
        } else {
            EXPECT_TRUE(window.handOver.isEmpty()) << c.dropped.join(',').toStdString();
        }
    }
}

TEST_F(Dispatch, OpenDirectoryTakesReadableItemsAndStartsOnTheFirstFile)
{
    const QString empty = folder(QStringLiteral("Empty"));
    OpenDirectory(empty, window);
    EXPECT_EQ(window.calls, (QStringList{"import", "load:Empty"}));
    EXPECT_TRUE(window.handOverAtLoad.first().isEmpty());

    const QString kit = folder(QStringLiteral("Kit"));
    folder(QStringLiteral("Kit/A sub"));
    file(QStringLiteral("Kit/b.wav"));
    file(QStringLiteral("Kit/c.txt"));
    window.calls.clear();
    window.handOverAtLoad.clear();
    OpenDirectory(kit, window);
    // The first item is a folder: the window starts on the dropped folder.
    EXPECT_EQ(window.calls, (QStringList{"import", "load:Kit"}));
    EXPECT_EQ(window.handOverAtLoad.first(), (QStringList{"A sub", "b.wav", "c.txt"}));

    window.calls.clear();
    window.handOver = {QStringLiteral("kept")};
    OpenDirectory(file(QStringLiteral("plain.wav")), window);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(window.handOver, QStringList{QStringLiteral("kept")});
}

// The folder's own listing, item by item as a file-system item sees it: what
// the hand-over has to match for any mix of names and kinds of entry.
TEST_F(Dispatch, OpenDirectoryHandsOverWhatTheFolderListsForAnyContents)
{
    struct PathWindow : RecordingWindow {
        QString loaded;
        void LoadActionWithFolderitem(const QString& path) override { loaded = path; }
    };
    const QString alphabet =
        QStringLiteral("aAbBzZ09 _-.~#\u00e4\u00c4\u00e9\u00df") + QString::fromUtf8("\xf0\x9d\x84\x9e");
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator rng(seed);
        const QString root = folder(QStringLiteral("f%1").arg(seed));
        folder(QStringLiteral("f%1/target").arg(seed));
        const int count = rng.bounded(25);
        for (int i = 0; i < count; ++i) {
            QString name;
            const int len = 1 + rng.bounded(6);
            for (int k = 0; k < len; ++k)
                name += alphabet.mid(rng.bounded(alphabet.size() - 1), 1);
            if (name.at(name.size() - 1).isHighSurrogate())
                name.chop(1);
            if (rng.bounded(4) == 0)
                name.prepend(rng.bounded(2) ? QStringLiteral("._") : QStringLiteral("."));
            const QString path = root + u'/' + name;
            if (name.isEmpty() || name == u'.' || name == QStringLiteral("..") || QFileInfo::exists(path) ||
                QFileInfo(path).isSymLink())
                continue;
            const QByteArray native = QFile::encodeName(path);
            switch (rng.bounded(6)) {
            case 0:
                QDir().mkdir(path);
                break;
            case 1:
                QFile::link(root + QStringLiteral("/gone"), path);
                break;
            case 2:
                QFile::link(root + QStringLiteral("/target"), path);
                break;
            case 3:
                ::mkfifo(native.constData(), 0644);
                break;
            default:
                QFile(path).open(QIODevice::WriteOnly);
                break;
            }
        }
        QStringList expected;
        QString expectedFirst;
        const QFileInfoList items =
            QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
        for (const QFileInfo& item : items) {
            if (!item.exists() || !item.isReadable())
                continue;
            expected << item.fileName();
            if (expectedFirst.isEmpty())
                expectedFirst = item.isDir() ? root : item.filePath();
        }
        PathWindow w;
        OpenDirectory(root, w);
        EXPECT_EQ(w.handOver, expected) << seed;
        EXPECT_EQ(w.loaded, expectedFirst.isEmpty() ? root : expectedFirst) << seed;
    }
}

// The folder's entries, read for the hand-over, go with it to the import
// window: all of them, hidden ones too, as the window would read them.
TEST_F(Dispatch, OpenDirectoryHandsTheFolderEntriesItReadToTheWindow)
{
    struct ListingWindow : RecordingWindow {
        SampleImport::FolderListing listed;
        QString loaded;
        void LoadActionWithListedFolder(const QString& path, const SampleImport::FolderListing& entries) override
        {
            loaded = path;
            listed = entries;
        }
    };
    const QString kit = folder(QStringLiteral("Kit"));
    for (const char* name : {"b.wav", ".hidden.wav", "A.WAV", "._b.wav", "notes.txt"})
        file(QStringLiteral("Kit/") + QLatin1String(name));
    folder(QStringLiteral("Kit/sub.wav"));
    ASSERT_TRUE(QFile::link(kit + QStringLiteral("/b.wav"), kit + QStringLiteral("/link.wav")));
    ListingWindow w;
    OpenDirectory(kit + u'/', w);
    EXPECT_EQ(w.loaded, kit + QStringLiteral("/A.WAV"));
    QStringList names;
    for (const SampleImport::FolderEntry& e : w.listed.entries)
        names << e.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"._b.wav", ".hidden.wav", "A.WAV", "b.wav", "link.wav", "notes.txt", "sub.wav"}));
    EXPECT_EQ(SampleImport::listSampleFiles(QFileInfo(w.loaded).absolutePath(), {}, {}, &w.listed),
              (QStringList{".hidden.wav", "A.WAV", "b.wav", "link.wav"}));
    EXPECT_EQ(w.listed.folder, QDir(kit).path());
}

} // namespace
