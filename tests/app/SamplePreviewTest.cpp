#include "app/App.h"
#include "app/SamplePreview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    std::unique_ptr<PreviewSound> open(const QString& path) override
    {
        paths << path;
        if (QFileInfo(path).size() == 0) {
            *last = nullptr;
            return nullptr; // not a sound
        }
        auto sound = std::make_unique<FakeSound>(log, QFileInfo(path).fileName());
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
            f.write("RIFF");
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

TEST_F(Preview, PathReachesThePlayerAsItIs)
{
    const QString path = file(QStringLiteral("Ωμέγα 音.wav"));
    app.Audio_Play(path);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths.first(), path);
    EXPECT_TRUE(last && last->playing);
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
