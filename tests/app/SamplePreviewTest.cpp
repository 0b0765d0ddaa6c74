#include "app/App.h"
#include "app/SamplePreview.h"
#include "fileio/FileIo.h"

#include "RecordingWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A player that records what is asked of it; "ends" lets a sound finish.
struct FakeSound : PreviewSound {
    QStringList& log;
    QString name;
    bool playing = false;
    FakeSound(QStringList& l, QString n) : log(l), name(std::move(n)) { log << "open " + name; }
    ~FakeSound() override { log << "release " + name; }
    void play() override { playing = true; log << "play " + name; }
    bool isPlaying() const override { return playing; }
    void stop() override { playing = false; log << "stop " + name; }
};

struct FakeBackend : PreviewBackend {
    QStringList& log;
    QStringList& paths;
    FakeSound** last;
    bool flac = false;
    FakeBackend(QStringList& l, QStringList& p, FakeSound** s, bool withFlac = false)
        : log(l), paths(p), last(s), flac(withFlac)
    {
    }
    bool playsFlac() const override { return flac; }
    bool output = true;
    bool hasOutput() const override { return output; }
    // The sound is named by what the file it gets holds: the test's files
    // hold their own names.
    std::unique_ptr<PreviewSound> open(const QString& path) override
    {
        paths << path;
        QFile f(path);
        if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly) || f.size() == 0) {
            *last = nullptr;
            return nullptr; // not a sound
        }
        auto sound = std::make_unique<FakeSound>(log, QString::fromUtf8(f.readAll()));
        *last = sound.get();
        return sound;
    }
};

class Preview : public ::testing::Test {
protected:
    App& app = *App::instance();
    QTemporaryDir dir;
    QStringList log;
    QStringList paths;
    FakeSound* last = nullptr;

    void SetUp() override { app.wavPlayModule().setBackend(std::make_unique<FakeBackend>(log, paths, &last)); }
    void TearDown() override { app.wavPlayModule().setBackend(nullptr); }

    QString file(const QString& name, bool sound = true)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        if (sound)
            f.write(name.toUtf8());
        return path;
    }
};

TEST_F(Preview, OneSoundAtATime)
{
    const QString a = file(QStringLiteral("a.wav")), b = file(QStringLiteral("B.WAV"));
    app.Audio_Play(a);
    app.Audio_PlayAutoPlay(b);
    app.Audio_Play(b); // the same file again starts anew
    app.Audio_Stop();
    app.Audio_Stop(); // nothing held: nothing happens
    EXPECT_EQ(log, (QStringList{"open a.wav", "play a.wav", "stop a.wav", "release a.wav", "open B.WAV",
                                "play B.WAV", "stop B.WAV", "release B.WAV", "open B.WAV", "play B.WAV",
                                "stop B.WAV", "release B.WAV"}));
    EXPECT_FALSE(app.wavPlayModule().holdsPlayer());
}

TEST_F(Preview, RefusedPathsLeaveThePlayingSoundAlone)
{
    app.Audio_Play(file(QStringLiteral("a.wav")));
    log.clear();
    QDir(dir.path()).mkdir(QStringLiteral("folder.wav"));
    for (const QString& refused : {file(QStringLiteral("c.flac")), dir.filePath(QStringLiteral("gone.wav")),
                                   dir.filePath(QStringLiteral("folder.wav")), file(QStringLiteral("d.wave")),
                                   QString()})
        app.Audio_Play(refused);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(last && last->playing);
}

// The player opens a name itself: a pipe or a device there would hang the
// window, so neither reaches it, and the playing sound goes on.
TEST_F(Preview, APipeOrDeviceNamedAsASoundNeverReachesThePlayer)
{
    app.Audio_Play(file(QStringLiteral("a.wav")));
    log.clear();
    paths.clear();
    const QString pipe = dir.filePath(QStringLiteral("pipe.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString device = dir.filePath(QStringLiteral("zero.wav"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QString& path : {pipe, device})
        app.Audio_Play(path);
    EXPECT_TRUE(paths.isEmpty()) << paths.join(u' ').toStdString();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(last && last->playing);
}

TEST_F(Preview, FlacPlaysWhereTheBackendHasAPlayerForIt)
{
    app.wavPlayModule().setBackend(std::make_unique<FakeBackend>(log, paths, &last, true));
    app.Audio_Play(file(QStringLiteral("a.wav")));
    log.clear();
    app.Audio_Play(file(QStringLiteral("Pad.FLAC")));
    EXPECT_EQ(log, (QStringList{"stop a.wav", "release a.wav", "open Pad.FLAC", "play Pad.FLAC"}));
    EXPECT_FALSE(app.wavPlayModule().plays(dir.filePath(QStringLiteral("gone.flac"))));
}

TEST_F(Preview, EndedSoundIsReleasedWithoutStop)
{
    app.Audio_Play(file(QStringLiteral("a.wav")));
    last->playing = false; // it ended by itself
    log.clear();
    app.Audio_Stop();
    EXPECT_EQ(log, QStringList{"release a.wav"});
}

TEST_F(Preview, UnplayableFileSilencesThePreviousOne)
{
    app.Audio_Play(file(QStringLiteral("a.wav")));
    log.clear();
    app.Audio_Play(file(QStringLiteral("broken.wav"), false));
    EXPECT_EQ(log, (QStringList{"stop a.wav", "release a.wav"}));
    EXPECT_FALSE(app.wavPlayModule().holdsPlayer());
}

// The player gets a private copy of what the check opened, of the same
// kind by its extension, and never the name: a pipe put at the name right
// after the check would keep a player that opened the name loading for good.
TEST_F(Preview, ThePlayerPlaysWhatTheCheckOpened)
{
    const QString path = file(QStringLiteral("Ωμέγα 音.wav"));
    const QByteArray native = QFile::encodeName(path);
    fileio::setAfterOpenForTesting([&](const QByteArray& name) {
        if (name == native && ::unlink(native.constData()) == 0) {
            ASSERT_EQ(::mkfifo(native.constData(), 0644), 0);
        }
    });
    app.Audio_Play(path);
    fileio::setAfterOpenForTesting({});
    ASSERT_EQ(paths.size(), 1);
    EXPECT_NE(paths.first(), path);
    EXPECT_TRUE(paths.first().endsWith(QLatin1String(".wav"))) << paths.first().toStdString();
    EXPECT_EQ(log, (QStringList{"open Ωμέγα 音.wav", "play Ωμέγα 音.wav"}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(paths.first()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the copy is private";
    // The copy goes with its player.
    app.Audio_Stop();
    EXPECT_FALSE(QFileInfo::exists(paths.first()));
}

// Without an audio output nothing plays, and the main window says so once,
// not at every click of an autoplay; the playing sound is not touched.
TEST_F(Preview, WithoutAnAudioOutputThePreviewSaysSo)
{
    app.releaseMainWindow();
    RecordingWindow* window = nullptr;
    app.setMainWindowFactory([&window] {
        auto w = std::make_unique<RecordingWindow>();
        window = w.get();
        return w;
    });
    ASSERT_TRUE(app.Window1());
    auto backend = std::make_unique<FakeBackend>(log, paths, &last);
    FakeBackend& fake = *backend;
    app.wavPlayModule().setBackend(std::move(backend));
    fake.output = false;
    app.Audio_Play(file(QStringLiteral("a.wav")));
    app.Audio_PlayAutoPlay(file(QStringLiteral("b.wav")));
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_EQ(window->dialogs.messages,
              QStringList{QStringLiteral("The sample cannot be played: this system has no audio output.")});
    // Once an output plays, its loss is said again.
    fake.output = true;
    app.Audio_Play(file(QStringLiteral("a.wav")));
    fake.output = false;
    app.Audio_Play(file(QStringLiteral("b.wav")));
    EXPECT_EQ(window->dialogs.messages.size(), 2);
    app.releaseMainWindow();
    app.setMainWindowFactory({});
}

TEST(PreviewWithoutAudio, RealPlayerFailsQuietly)
{
    // Whatever the machine has for audio, a preview never fails loudly.
    WavPlayModule module(makeDefaultPreviewBackend());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noise.wav"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound at all");
    f.close();
    module.PlayASoundFile(path);
    module.StopASound();
    EXPECT_FALSE(module.holdsPlayer());
}

} // namespace
