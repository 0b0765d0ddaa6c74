// The main window's save-with-samples command: its dialogs, its title and
// the panel commit held off while the zones are being repointed.
#include "ui/main/Window1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window with its dialogs scripted. A message keeps the event loop
// running for a while, as a real message box would, so the commit timer
// gets its chance.
class SaveProbeWindow : public Window1 {
public:
    QString saveAnswer;
    QStringList messages;
    int commits = 0;
    int commitsDuringMessages = 0;

    QString chooseSaveFile(const QString&, const QString&, const QStringList&) override { return saveAnswer; }
    int ask(const QString&, const QStringList&, const QString&) override { return -1; }
    void showMessage(const QString& text, const QString& = {}) override
    {
        messages << text;
        const int before = commits;
        QTest::qWait(350);
        commitsDuringMessages += commits - before;
    }
    void UpdateAllFelder() override { ++commits; }
};

mp_Zones zone(const QString& folder, const QString& name)
{
    mp_Zones z;
    z.pathtosample = folder;
    z.Samplename = name;
    z.RootKey = z.KeyLow = z.KeyHigh = 60;
    z.VeloHigh = 127;
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    return z;
}

struct Window1SaveWithSamples : ::testing::Test {
    QTemporaryDir dir;
    QString root = dir.path();
    SaveProbeWindow win;

    void SetUp() override
    {
        QDir().mkpath(root + "/lib/sub");
        QFile f(root + "/lib/sub/a.wav");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        f.close();
        win.instrument.mapGroups = {Instrument::defaultGroup()};
        win.instrument.ZoneSamples = {zone(root + "/lib/", "sub/a.wav")};
    }
};

} // namespace

TEST_F(Window1SaveWithSamples, SavesAndNamesTheWindow)
{
    win.saveAnswer = root + "/Drums";
    EXPECT_TRUE(win._FileSaveSFZinstrumentwithsamples_Action());
    EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join("|").toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + "/Drums.sfz"));
    EXPECT_TRUE(QFileInfo::exists(root + "/Drums Samples/a.wav"));
    EXPECT_EQ(win.instrument.ZoneSamples[0].Samplename, "a.wav");
    EXPECT_EQ(win.instrument.OriginalOpenSFZFile, root + "/Drums.sfz");
    EXPECT_TRUE(win.windowTitle().endsWith(" - Drums.sfz[*]")) << win.windowTitle().toStdString();
}

TEST_F(Window1SaveWithSamples, NoCommitWhileAMessageIsUpAfterRepointing)
{
    ASSERT_TRUE(win.Timer1->isActive());
    QDir().mkpath(root + "/Drums.sfz"); // the SFZ file cannot be written
    win.saveAnswer = root + "/Drums.sfz";
    EXPECT_FALSE(win._FileSaveSFZinstrumentwithsamples_Action());
    ASSERT_EQ(win.messages.size(), 1);
    EXPECT_EQ(win.commitsDuringMessages, 0);
    EXPECT_EQ(win.instrument.ZoneSamples[0].Samplename, "sub/a.wav");
    EXPECT_FALSE(win.instrument.updateInProgress());
    // The timer commits again afterwards.
    const int before = win.commits;
    QTest::qWait(350);
    EXPECT_GT(win.commits, before);
}

TEST_F(Window1SaveWithSamples, NoZonesNoDialog)
{
    win.instrument.ZoneSamples.clear();
    win.saveAnswer = root + "/Drums.sfz";
    EXPECT_FALSE(win._FileSaveSFZinstrumentwithsamples_Action());
    EXPECT_EQ(win.messages, QStringList{"The instrument has no zones, so nothing was written."});
    EXPECT_FALSE(QFileInfo::exists(root + "/Drums.sfz"));
}
