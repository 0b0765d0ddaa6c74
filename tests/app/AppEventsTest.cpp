#include "AnotherUser.h"
#include "QtPrint.h"
#include "RecordingWindow.h"
#include "app/App.h"
#include "app/SingleInstance.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/PreferencesStore.h"

#include <QDialog>
#include <QDir>
#include <QFileOpenEvent>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <tuple>
#include <utility>

namespace {

// Records every preview call of the application.
struct RecordingSound : PreviewSound {
    QStringList* log;
    QString name;
    bool playing = false;
    RecordingSound(QStringList* l, QString n) : log(l), name(std::move(n)) {}
    void play() override { playing = true; *log << "play " + name; }
    bool isPlaying() const override { return playing; }
    void stop() override { playing = false; *log << "stop " + name; }
};
struct RecordingBackend : PreviewBackend {
    QStringList* log;
    explicit RecordingBackend(QStringList* l) : log(l) {}
    // The player gets a copy of the file, of the same kind.
    std::unique_ptr<PreviewSound> open(const QString& path) override
    {
        return std::make_unique<RecordingSound>(log, QFileInfo(path).suffix());
    }
};

class AppEvents : public ::testing::Test {
protected:
    App& app = *App::instance();
    MemoryStore* store = nullptr;
    RecordingWindow* window = nullptr;
    int windowsMade = 0;
    bool overviewSettingAtCreation = false;
    QString launchFileAtCreation;
    QTemporaryDir dir;

    void SetUp() override
    {
        app.releaseMainWindow();
        app.commandlinefolderitem.clear();
        app.prefs = Preferences();
        auto memory = std::make_unique<MemoryStore>();
        store = memory.get();
        store->entries.insert(QStringLiteral("showglobalzonesoverview"), QStringLiteral("1"));
        app.setStore(std::move(memory));
        app.setMainWindowFactory([this] {
            auto w = std::make_unique<RecordingWindow>();
            window = w.get();
            ++windowsMade;
            overviewSettingAtCreation = app.prefs.prefs_GlobalZonesOverview;
            launchFileAtCreation = app.commandlinefolderitem;
            return w;
        });
    }
    void TearDown() override
    {
        app.releaseMainWindow();
        app.setMainWindowFactory({});
        app.commandlinefolderitem.clear();
    }
    QString file(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
};

TEST_F(AppEvents, PlainStartLoadsTheSettingsBeforeTheWindowIsMade)
{
    app.startUp({});
    QTest::qWait(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(windowsMade, 1);
    EXPECT_TRUE(overviewSettingAtCreation);
    EXPECT_TRUE(launchFileAtCreation.isEmpty());
    EXPECT_EQ(window->calls, QStringList{"Show"});
    EXPECT_TRUE(app.commandlinefolderitem.isEmpty());
}

TEST_F(AppEvents, NoteNamesFollowTheStoredOctaveConvention)
{
    // Middle C named c3: from the first note name the window shows, not only
    // after the convention is chosen again in the settings window.
    store->entries.insert(QStringLiteral("c4is60rol"), QStringLiteral("0"));
    app.startUp({});
    QTest::qWait(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(windowsMade, 1);
    EXPECT_EQ(RootkeyNameConv::NoteNr2NoteName(60), QStringLiteral("c3"));
    EXPECT_EQ(RootkeyNameConv::NoteName2NoteNr(QStringLiteral("c4")), 72);

    store->entries.insert(QStringLiteral("c4is60rol"), QStringLiteral("1"));
    app.ReadRegistry();
    EXPECT_EQ(RootkeyNameConv::NoteNr2NoteName(60), QStringLiteral("c4"));
}

TEST_F(AppEvents, LaunchFileIsStoredBeforeTheWindowIsMade)
{
    const QString kit = file(QStringLiteral("Kit.sfz"));
    app.Event_OpenDocument(kit);
    ASSERT_EQ(windowsMade, 1);
    EXPECT_EQ(launchFileAtCreation, QFileInfo(kit).absoluteFilePath());
    EXPECT_TRUE(overviewSettingAtCreation);
    EXPECT_TRUE(window->dialogs.questions.isEmpty());
    EXPECT_EQ(window->calls, QStringList{"Show"}); // the window's own opening dispatches it
}

// The editor starts and says so, after its window shows.
TEST_F(AppEvents, ALaunchFileThatCannotBeOpenedStartsTheEditorAndIsSaid)
{
    const QString locked = file(QStringLiteral("Locked.sfz"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    giveToAnotherUser(dir.path());
    const struct {
        const char* what;
        QString path;
        QString message;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("gone.sfz")), "The file \"gone.sfz\" could not be found."},
        {"unreadable", locked, "The file \"Locked.sfz\" could not be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto seen = asAnotherUser([&] {
            app.Event_OpenDocument(c.path);
            const QStringList none;
            return std::tuple(windowsMade, overviewSettingAtCreation, app.commandlinefolderitem,
                              window ? window->calls : none, window ? window->dialogs.messages : none);
        });
        ASSERT_TRUE(seen);
        const auto& [made, overviewSetting, launchFile, calls, messages] = *seen;
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(overviewSetting);
        EXPECT_TRUE(launchFile.isEmpty());
        EXPECT_EQ(calls, QStringList{"Show"});
        EXPECT_EQ(messages, QStringList{c.message});
    }
}

TEST_F(AppEvents, DocumentWhileRunningAsksAndOpensByItsKind)
{
    app.Event_NewDocument();
    const QString piano = file(QStringLiteral("Piano.sfz"));
    const QString old = file(QStringLiteral("Old.exs"));
    const QString wav = file(QStringLiteral("Strings.wav"));

    // No and Escape change nothing.
    for (int answer : {1, -1}) {
        window->calls.clear();
        window->dialogs.askAnswers = {answer};
        app.Event_OpenDocument(piano);
        EXPECT_EQ(window->calls, QStringList{"Show"});
    }
    ASSERT_EQ(window->dialogs.questions.size(), 2);
    EXPECT_EQ(window->dialogs.questions.first(),
              QStringLiteral("Do you really want to load a new multisample Piano.sfz?"));
    EXPECT_EQ(window->dialogs.questionButtons.first(), (QStringList{"Yes", "No"}));

    window->calls.clear();
    window->dialogs.askAnswers = {0};
    app.Event_OpenDocument(piano);
    EXPECT_EQ(window->calls, (QStringList{"Show", "sfz:Piano.sfz"}));

    window->calls.clear();
    window->dialogs.askAnswers = {0};
    app.Event_OpenDocument(old);
    EXPECT_EQ(window->calls, (QStringList{"Show", "exs:Old.exs"}));

    // A sample goes to the sample import window; it replaces nothing, so no question.
    window->calls.clear();
    const int asked = int(window->dialogs.questions.size());
    app.Event_OpenDocument(wav);
    EXPECT_EQ(window->calls, (QStringList{"Show", "import", "load:Strings.wav"}));
    EXPECT_EQ(window->dialogs.questions.size(), asked);

    EXPECT_EQ(windowsMade, 1);
    EXPECT_TRUE(app.commandlinefolderitem.isEmpty()); // only a launch sets it
}

TEST_F(AppEvents, NoWarningSettingLoadsWithoutAsking)
{
    app.Event_NewDocument();
    app.prefs.prefs_nowarningfilenew = true;
    app.Event_OpenDocument(file(QStringLiteral("Piano.sfz")));
    EXPECT_TRUE(window->dialogs.questions.isEmpty());
    EXPECT_EQ(window->calls, (QStringList{"Show", "Show", "sfz:Piano.sfz"}));
}

TEST_F(AppEvents, MissingDocumentWhileRunningRaisesTheWindowAndIsSaid)
{
    app.Event_NewDocument();
    // A change made during the run and not yet written survives.
    app.prefs.prefs_GlobalZonesOverview = false;
    app.prefs.prefs_ImportFileText = QStringLiteral("mask?");
    window->calls.clear();
    app.Event_OpenDocument(dir.filePath(QStringLiteral("gone.sfz")));
    EXPECT_EQ(window->calls, QStringList{"Show"});
    EXPECT_FALSE(app.prefs.prefs_GlobalZonesOverview);
    EXPECT_EQ(app.prefs.prefs_ImportFileText, QStringLiteral("mask?"));
    EXPECT_TRUE(window->dialogs.questions.isEmpty());
    EXPECT_EQ(window->dialogs.messages, QStringList{"The file \"gone.sfz\" could not be found."});

    // A hand-over of nothing only brings the window to the front.
    app.Event_OpenDocument(QString());
    EXPECT_EQ(window->dialogs.messages.size(), 1);
}

TEST_F(AppEvents, FileHandedOverBySecondStartOpensInTheRunningEditor)
{
    app.Event_NewDocument();
    const QString name = QStringLiteral("zonaris-test-handover-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    app.acceptHandOvers(first);
    const QString wav = file(QStringLiteral("Strings.wav"));
    window->calls.clear();

    auto second = std::async(std::launch::async, [name, wav] { return SingleInstance(name).handOver({wav}, 2000); });
    while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_TRUE(second.get());
    for (int i = 0; i < 100 && window->calls.size() < 3; ++i)
        QTest::qWait(10);
    EXPECT_EQ(window->calls, (QStringList{"Show", "import", "load:Strings.wav"}));
}

TEST_F(AppEvents, HandOversDuringAModalDialogWaitAndOpenInOrder)
{
    app.Event_NewDocument();
    SingleInstance first(QStringLiteral("zonaris-test-modal-%1").arg(QCoreApplication::applicationPid()));
    app.acceptHandOvers(first);
    const QString a = file(QStringLiteral("a.wav"));
    const QString b = file(QStringLiteral("b.wav"));
    const QString c = file(QStringLiteral("c.wav"));
    window->calls.clear();

    QDialog box;
    box.setModal(true);
    QStringList whileOpen;
    QTimer::singleShot(0, &box, [&] {
        emit first.documentsReceived({a, b});
        emit first.documentsReceived({});
        emit first.documentsReceived({c});
        QTimer::singleShot(150, &box, [&] {
            whileOpen = window->calls;
            box.accept();
        });
    });
    box.exec();
    EXPECT_TRUE(whileOpen.isEmpty()) << whileOpen.join(u',').toStdString();
    for (int i = 0; i < 100 && window->calls.size() < 10; ++i)
        QTest::qWait(10);
    EXPECT_EQ(window->calls, (QStringList{"Show", "import", "load:a.wav", "Show", "import", "load:b.wav", "Show",
                                          "Show", "import", "load:c.wav"}));
}

// A host whose next question lets something happen while it is open.
struct HostWithAnInterruption : ScriptedHost {
    std::function<void()> whileAsking;
    int ask(const QString& text, const QStringList& buttons, const QString& explanation = {}) override
    {
        if (auto interruption = std::exchange(whileAsking, {}))
            interruption();
        return ScriptedHost::ask(text, buttons, explanation);
    }
};
struct InterruptedWindow : RecordingWindow {
    HostWithAnInterruption asking;
    Host& host() override { return asking; }
};

// A file handed over while the keep-open question is open gets a question of
// its own: Quit drops only the file asked about, and Keep Open opens the
// other with no further question.
TEST_F(AppEvents, AFileHandedOverDuringTheKeepOpenQuestionIsAskedAboutInTurn)
{
    InterruptedWindow* w = nullptr;
    app.setMainWindowFactory([&w] {
        auto made = std::make_unique<InterruptedWindow>();
        w = made.get();
        return made;
    });
    app.Event_NewDocument();
    ASSERT_NE(w, nullptr);
    SingleInstance first(QStringLiteral("zonaris-test-keep-%1").arg(QCoreApplication::applicationPid()));
    app.acceptHandOvers(first);
    const QString a = file(QStringLiteral("A.sfz"));
    const QString b = file(QStringLiteral("B.sfz"));
    const auto handOver = [&first](const QString& path) {
        emit first.documentsReceived({path});
        QCoreApplication::processEvents();
    };
    w->calls.clear();
    w->asking.askAnswers = {1, 0}; // Quit for A.sfz, Keep Open for B.sfz
    w->asking.whileAsking = [&] { handOver(b); };
    EXPECT_FALSE(app.askBeforeQuit([&] {
        handOver(a);
        return true;
    }));
    const QString keep = QStringLiteral("The editor was handed a file to open while it was about to quit: \"%1\". "
                                        "Do you want to keep the editor open for it?");
    EXPECT_EQ(w->asking.questions, (QStringList{keep.arg("A.sfz"), keep.arg("B.sfz")}));
    for (int i = 0; i < 100 && w->calls.size() < 2; ++i)
        QTest::qWait(10);
    QTest::qWait(100);
    EXPECT_EQ(w->calls, (QStringList{"Show", "sfz:B.sfz"}));
    EXPECT_EQ(w->asking.questions.size(), 2) << w->asking.questions.join(u'|').toStdString();
}

TEST_F(AppEvents, QuitStopsThePreviewThenWritesTheSettings)
{
    QStringList log;
    app.wavPlayModule().setBackend(std::make_unique<RecordingBackend>(&log));
    const QString wav = file(QStringLiteral("a.wav"));
    app.Audio_Play(wav);

    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    app.setStore(std::make_unique<QSettingsStore>(ini));
    app.prefs.prefs_GlobalZonesOverview = true;
    app.prefs.prefs_nowarningfilenew = true;
    app.Event_Close();

    EXPECT_EQ(log, (QStringList{"play wav", "stop wav"}));
    EXPECT_FALSE(app.wavPlayModule().holdsPlayer());
    QSettings written(ini, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("showglobalzonesoverview")).toString(), QStringLiteral("1"));
    EXPECT_EQ(written.value(QStringLiteral("nowarningfilenew")).toString(), QStringLiteral("1"));
    app.wavPlayModule().setBackend(nullptr);
}

TEST_F(AppEvents, FileOpenEventIsAnOpenDocumentEvent)
{
    app.Event_NewDocument();
    window->dialogs.askAnswers = {0};
    QFileOpenEvent open(file(QStringLiteral("Piano.sfz")));
    QCoreApplication::sendEvent(&app, &open);
    EXPECT_EQ(window->calls, (QStringList{"Show", "Show", "sfz:Piano.sfz"}));
}

TEST_F(AppEvents, ExceptionInAnEventIsReportedNotPassedOn)
{
    QStringList reported;
    app.failureReporter = [&](const QString& what) { reported << what; };
    app.setMainWindowFactory([]() -> std::unique_ptr<MainWindowPort> { throw std::runtime_error("no window"); });
    QFileOpenEvent open(file(QStringLiteral("Piano.sfz")));
    QCoreApplication::sendEvent(&app, &open);
    app.guarded([] { throw 42; });
    EXPECT_EQ(reported, (QStringList{"no window", "unknown error"}));
    app.failureReporter = nullptr;
}

} // namespace
