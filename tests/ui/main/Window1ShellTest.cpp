#include "QtPrint.h"
#include "WhenModalShows.h"
#include "app/App.h"
#include "app/SingleInstance.h"
#include "settings/PreferencesStore.h"
#include "ui/main/Window1.h"
#include "ui/main/Window1Factory.h"
#include "ui/tools/wndwGlobalZones.h"
#include "ui/tools/wndwNewZone.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "ShellFixture.h"

namespace {

class Shell : public ShellFixture {
protected:
    QTemporaryDir dir;
    Window1* window() { return dynamic_cast<Window1*>(app.existingMainWindow()); }
    QUrl file(const char* name)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(path);
    }
    static bool acceptsDrag(QWidget* target, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
        return e.isAccepted();
    }
};

TEST_F(Shell, StartUpLoadsTheSettingsAndShowsTheWindowWithTheDefaultInstrument)
{
    store->entries.insert(QStringLiteral("nowarningfilenew"), QStringLiteral("1"));
    app.startUp({});
    QCoreApplication::processEvents();
    Window1* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(app.prefs.prefs_nowarningfilenew);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zonaris 0.7.0.8[*]"));
    EXPECT_EQ(app.strAppNameAndVersion, QStringLiteral("Zonaris 0.7.0.8"));
    ASSERT_EQ(w->instrument.mapGroups.size(), 1u);
    EXPECT_EQ(w->instrument.mapGroups[0].Name, QStringLiteral("Group 01"));
    EXPECT_TRUE(w->instrument.ZoneSamples.empty());
    EXPECT_EQ(w->instrument.SelectedGroup, 0);
    EXPECT_EQ(w->instrument.SampleNrWirdPerMausEditiert, -1);
    EXPECT_EQ(w->offscreenCanvas1.size(), w->Canvas1->size());
    // The focus field is out of sight but still there for the zone map's keys.
    EXPECT_EQ(w->blankEditField->mapTo(w->form(), QPoint(0, 0)), QPoint(-100, -100));
    EXPECT_TRUE(w->blankEditField->isEnabled());
    EXPECT_FALSE(w->blankEditField->isHidden());

    const qint64 W = app.GibMirMaximalScreenWidth(), H = app.GibMirMaximalScreenHeight();
    EXPECT_EQ(app.gitterdisplay.size(), QSize(int(W), int(H)));
    EXPECT_EQ(app.gitterdisplaytastatur.size(), QSize(int(W), 51));
    EXPECT_EQ(w->maximumWidth(), std::max<int>(int(W), w->minimumWidth()));
    EXPECT_GE(w->frameGeometry().top(), QGuiApplication::screens().first()->availableGeometry().top());
}

TEST_F(Shell, TitleFollowsTheVersionFields)
{
    struct Case {
        AppVersion version;
        const char* title;
    };
    const Case cases[] = {
        {{0, 7, 0, 8, 3}, "Zonaris 0.7.0.8"},
        {{2, 10, 3, 0, 3}, "Zonaris 2.10.3"},
        {{1, 4, 0, 12, 2}, "Zonaris 1.4.0.12 - Beta v12 (Linux)"},
        {{3, 0, 0, 0, 0}, "Zonaris 3.0 - Development v0 (Linux)"},
    };
    for (const Case& c : cases) {
        app.releaseMainWindow();
        app.version = c.version;
        app.Event_NewDocument();
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(window()->windowTitle().toStdString(), std::string(c.title) + "[*]");
    }
}

TEST_F(Shell, OverviewShowsAtStartAsItsSettingSays)
{
    for (const bool on : {true, false}) {
        app.releaseMainWindow();
        store->entries.insert(QStringLiteral("showglobalzonesoverview"), on ? QStringLiteral("1") : QStringLiteral("0"));
        app.startUp({});
        QCoreApplication::processEvents();
        Window1* w = window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->DisclosureTriangle1->value(), on);
        EXPECT_EQ(app.prefs.prefs_GlobalZonesOverview, on);
        wndwGlobalZones* overview = w->globalZones();
        EXPECT_EQ(overview->isVisible(), on);
        if (on) {
            EXPECT_EQ(overview->x(), w->x());
            EXPECT_EQ(overview->width(), w->width());
            EXPECT_GT(overview->y(), w->y());
        }
    }
}

TEST_F(Shell, WindowAndZoneMapAcceptSamplesAndFoldersOnly)
{
    app.Event_NewDocument();
    Window1* w = window();
    ASSERT_NE(w, nullptr);
    const QUrl folder = QUrl::fromLocalFile(dir.path());
    for (QWidget* target : {static_cast<QWidget*>(w), static_cast<QWidget*>(w->Canvas1)}) {
        EXPECT_TRUE(acceptsDrag(target, {file("a.wav")}));
        EXPECT_TRUE(acceptsDrag(target, {file("b.FLAC")}));
        EXPECT_TRUE(acceptsDrag(target, {folder}));
        EXPECT_FALSE(acceptsDrag(target, {file("Kit.sfz")}));
        EXPECT_FALSE(acceptsDrag(target, {file("Kit.exs")}));
    }
}

TEST_F(Shell, ResizeMakesANewBitmapOfTheZoneMapsSize)
{
    app.Event_NewDocument();
    Window1* w = window();
    ASSERT_NE(w, nullptr);
    w->resize(w->width() + 120, w->height() + 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->offscreenCanvas1.size(), w->Canvas1->size());
    EXPECT_FALSE(w->Event_KeyDown(QString(QChar(8))));
}

TEST_F(Shell, ClosingTheMainWindowQuitsAndWritesTheSettings)
{
    app.Event_NewDocument();
    ASSERT_NE(window(), nullptr);
    window()->DisclosureTriangle1->setValue(true); // the overview stays open through the quit
    ASSERT_TRUE(window()->globalZones()->isVisible());
    window()->showSampleImport();
    window()->sampleImportWindow.existing()->chkbox_Drummode->setChecked(true);
    QTimer::singleShot(0, window(), [this] { window()->close(); });
    QTimer guard; // a close that does not quit fails instead of hanging
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &app, [this] { app.exit(1); });
    guard.start(5000);
    EXPECT_EQ(app.exec(), 0);
    EXPECT_EQ(store->entries.value(QStringLiteral("showglobalzonesoverview")), QStringLiteral("1"));
    EXPECT_EQ(store->entries.value(QStringLiteral("importdrummode")), QStringLiteral("1")); // the import window's choice
}

void pressInBox(QMessageBox* box, const QString& caption)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == caption) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
    box->reject();
}

// A file handed over while the quit's save-first question is open. Each
// answer counts once: Save or Don't Save and then Keep Open opens the file
// with no further question; Quit drops it; Cancel keeps the editor, and the
// file then asks as any hand-over does, once, by its name.
TEST_F(Shell, AFileHandedOverWhileTheQuitAsksAsksEachQuestionOnce)
{
    const QString unsaved =
        QStringLiteral("This instrument has changes that were not saved. Do you want to save the instrument first?");
    const QString unsavedForKit = QStringLiteral(
        "This instrument has changes that were not saved. Do you want to save the instrument before \"Kit.sfz\" "
        "opens?");
    const QString keepQuestion = QStringLiteral(
        "The editor was handed a file to open while it was about to quit: \"Kit.sfz\". Do you want to keep the "
        "editor open for it?");
    const QString kit = dir.filePath(QStringLiteral("Kit.sfz"));
    const QString piano = dir.filePath(QStringLiteral("Piano.sfz"));
    {
        QFile f(kit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<region> sample=kit.wav\n");
    }
    file("kit.wav");
    const struct {
        QStringList answers; // the quit's question first
        QStringList asked;
        bool quits;
        bool opened; // Kit.sfz is the instrument afterwards
        bool saved;  // Piano.sfz was written
    } cases[] = {
        {{"Save", "Keep Open"}, {unsaved, keepQuestion}, false, true, true},
        {{"Save", "Quit"}, {unsaved, keepQuestion}, true, false, true},
        {{"Don't Save", "Keep Open"}, {unsaved, keepQuestion}, false, true, false},
        {{"Don't Save", "Quit"}, {unsaved, keepQuestion}, true, false, false},
        {{"Cancel", "Don't Save"}, {unsaved, unsavedForKit}, false, true, false},
        {{"Cancel", "Cancel"}, {unsaved, unsavedForKit}, false, false, false},
        {{"Cancel", "Save"}, {unsaved, unsavedForKit}, false, true, true},
    };
    for (const bool byClose : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.answers.join(", ").toStdString()
                                            << (byClose ? ", the window closed" : ", File > Exit"));
            QFile::remove(piano);
            app.releaseMainWindow();
            app.Event_NewDocument();
            Window1* w = window();
            ASSERT_NE(w, nullptr);
            w->instrument.OriginalOpenSFZFile = piano; // Save writes there, asking nothing
            mp_Zones zone;
            zone.Samplename = QStringLiteral("kit.wav");
            zone.pathtosample = dir.path() + u'/';
            w->instrument.ZoneSamples.push_back(zone); // a change
            SingleInstance first(QStringLiteral("zonaris-test-quit-%1").arg(QCoreApplication::applicationPid()));
            app.acceptHandOvers(first);

            // Every message box is recorded and answered in turn; the first
            // one, the quit's, gets the hand-over while it is open.
            QStringList asked;
            QStringList answers = c.answers;
            QTimer answering;
            answering.setInterval(10);
            QObject::connect(&answering, &QTimer::timeout, &app, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || box->property("answered").toBool())
                    return;
                box->setProperty("answered", true);
                asked << box->text();
                const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
                if (asked.size() == 1)
                    emit first.documentsReceived({kit});
                QTimer::singleShot(asked.size() == 1 ? 150 : 0, box, [box, answer] {
                    if (answer.isEmpty())
                        box->reject(); // a question too many: recorded, then escaped
                    else
                        pressInBox(box, answer);
                });
            });
            answering.start();
            QAction* exit = w->menuBar()->findChild<QAction*>(QStringLiteral("FileQuit"));
            ASSERT_NE(exit, nullptr);
            QTimer::singleShot(0, &app, [byClose, w, exit] {
                if (byClose)
                    w->close();
                else
                    exit->trigger();
            });
            // Still running once every answer is given and the file is in
            // (or a moment for a question too many has passed): 7.
            QTimer settled;
            settled.setInterval(10);
            QElapsedTimer quiet;
            QObject::connect(&settled, &QTimer::timeout, &app, [&] {
                const bool done = answers.isEmpty() && !QApplication::activeModalWidget()
                    && (!c.opened || w->instrument.OriginalOpenSFZFile == kit);
                if (!done)
                    quiet.invalidate();
                else if (!quiet.isValid())
                    quiet.start();
                else if (quiet.elapsed() > 200)
                    app.exit(7);
            });
            settled.start();
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, &app, [this] { app.exit(8); });
            guard.start(10000);
            EXPECT_EQ(app.exec(), c.quits ? 0 : 7);
            EXPECT_EQ(asked, c.asked);
            EXPECT_EQ(w->instrument.OriginalOpenSFZFile, c.opened ? kit : piano);
            EXPECT_EQ(QFile::exists(piano), c.saved);
        }
    }
}

// Closing the main window asks the application to quit: where no event loop
// runs there is nothing to end, and no exit is left behind to end the next
// modal window at once.
TEST_F(Shell, ClosingTheMainWindowLeavesTheNextModalWindowWaiting)
{
    app.Event_NewDocument();
    ASSERT_NE(window(), nullptr);
    window()->show();
    ASSERT_TRUE(window()->close());
    QCoreApplication::processEvents();
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(7); });
    EXPECT_EQ(dialog.exec(), 7);
}

} // namespace

namespace {

QStringList listed(const wndwNewZone* w, bool selectedOnly = false)
{
    QStringList rows;
    for (int i = 0; i < w->ListBox1->topLevelItemCount(); ++i)
        if (!selectedOnly || w->ListBox1->topLevelItem(i)->isSelected())
            rows << w->ListBox1->topLevelItem(i)->text(0);
    return rows;
}

} // namespace

TEST_F(Shell, NewZoneButtonOpensTheImportOnTheActiveZonesFolderAndImports)
{
    app.startUp({});
    QCoreApplication::processEvents();
    Window1* w = window();
    ASSERT_NE(w, nullptr);
    file("a.wav");
    file("b.wav");
    file("c.wav");
    w->instrument.LegeNeueZoneAn(dir.path() + '/', "a.wav", 60, 0, 127, false);
    w->instrument.ZoneSamples.back().Selected = true;

    ASSERT_TRUE(w->btnNewZone->isEnabled());
    QTest::mouseClick(w->btnNewZone, Qt::LeftButton);
    wndwNewZone* import = w->sampleImportWindow.existing();
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isVisible());
    EXPECT_EQ(import->folderFolderitem, dir.path());
    EXPECT_EQ(import->StaticText2->text(), dir.path());
    EXPECT_TRUE(import->chkboxImportToBewGroup->isChecked()); // the shown group holds a zone
    EXPECT_TRUE(import->pshBtnImportDoIt->isDefault());
    EXPECT_EQ(listed(import), QStringList({"b.wav", "c.wav"})); // a.wav is in use

    import->chkboxImportToBewGroup->setChecked(false);
    QTest::mouseClick(import->pshBtnImportDoIt, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->sampleImportWindow.existing(), nullptr); // closed and gone
    ASSERT_EQ(w->instrument.ZoneSamples.size(), 3u);
    EXPECT_EQ(w->instrument.ZoneSamples[2].Samplename, "c.wav");
    EXPECT_EQ(w->instrument.tmpSampleZoneFolder, dir.path());
    EXPECT_EQ(w->instrument.instrumentName(), QDir(dir.path()).dirName());
    EXPECT_FALSE(w->instrument.GeraedeLaeuftUpdate);
}

TEST_F(Shell, ALaunchImportOpensOverTheShownMainWindow)
{
    file("Pad C3.wav");
    for (const QString& launched : {dir.filePath("Pad C3.wav"), dir.path()}) {
        SCOPED_TRACE(launched.toStdString());
        app.releaseMainWindow();
        app.commandlinefolderitem = launched;
        app.startUp({});
        ASSERT_TRUE(QTest::qWaitFor([this] { return window() != nullptr; }));
        Window1* w = window();
        ASSERT_TRUE(QTest::qWaitFor([w] {
            const wndwNewZone* import = w->sampleImportWindow.existing();
            return import && import->isVisible();
        }));
        const QRect mainPlace = w->frameGeometry();
        const wndwNewZone* import = w->sampleImportWindow.existing();
        EXPECT_TRUE(w->isVisible());
        EXPECT_LE((import->geometry().center() - w->geometry().center()).manhattanLength(), 2);
        QTest::qWait(20);
        EXPECT_EQ(w->frameGeometry(), mainPlace);
        EXPECT_EQ(listed(import, true), QStringList({"Pad C3.wav"}));
    }
}

TEST_F(Shell, LaunchedOrDroppedSamplesOpenTheImportWithThemSelected)
{
    app.commandlinefolderitem = file("Pad C3.flac").toLocalFile();
    file("Pad D3.flac");
    app.startUp({});
    // The import window opens once the main window is on screen.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window() && window()->sampleImportWindow.existing(); }));
    Window1* w = window();
    wndwNewZone* import = w->sampleImportWindow.existing();
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(listed(import, true), QStringList({"Pad C3.flac"}));
    EXPECT_FALSE(import->chkboxImportToBewGroup->isChecked());
    import->close();
    QCoreApplication::processEvents();

    // Two files dropped on the window: both selected, the names used up.
    w->FolderItemDropOnWindow({dir.filePath("Pad C3.flac"), dir.filePath("Pad D3.flac")});
    import = w->sampleImportWindow.existing();
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(listed(import, true), QStringList({"Pad C3.flac", "Pad D3.flac"}));
    EXPECT_TRUE(w->mehreredateienalsuebergabe.isEmpty());
}
