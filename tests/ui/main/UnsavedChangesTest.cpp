// What another instrument taking the place of one with unsaved changes asks,
// and what marks the window's title, on the real main window with its
// dialogs answered by script.
#include "DocumentCommandsFixture.h"
#include "QtPrint.h"

#include "../../formats/exs/ExsBuilder.h"

#include "app/LaunchDispatch.h"
#include "ui/main/MenuBar1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const char kUnsavedQuestion[] =
    "This instrument has changes that were not saved. Do you want to save the instrument first?";

// Every way another instrument (the SFZ or EXS24 file given) takes the place
// of the one shown, and quit.
struct Replacement {
    const char* what;
    std::function<void(ScriptedWindow1&, const QString& sfz, const QString& exs)> run;
};

} // namespace

class UnsavedChanges : public DocumentCommands {
protected:
    void SetUp() override
    {
        DocumentCommands::SetUp();
        writeFile(path("Piano.sfz"), "<group>\n<region> sample=Samples/soft.wav pitch_keycenter=60\n");
        writeFile(path("Keys.sfz"), "<group>\n<region> sample=Samples/low.wav\n<region> sample=Samples/hard.wav\n"
                                    "<region> sample=Samples/soft.wav\n");
        win->OpenSFZFile(path("Piano.sfz"));
        ASSERT_EQ(ins().ZoneSamples.size(), 1u);
        win->show();
        settle();
    }
    static void settle() { QCoreApplication::processEvents(); }
    // The zone shown in the panel, its root key typed over and not yet
    // committed by the timer.
    void typeRootKey(const char* text)
    {
        win->SelectSingleSampleByNumber(0);
        win->editFieldRootkey->setText(QLatin1String(text));
    }
    static std::vector<Replacement> replacements()
    {
        using W = ScriptedWindow1;
        return {
            {"open", [](W& w, const QString& sfz, const QString&) {
                 w.openAnswers = {{sfz}};
                 w._FileOpenMultisample_Action();
             }},
            {"drop", [](W& w, const QString& sfz, const QString&) { w.FolderItemDropOnWindow({sfz}); }},
            {"hand-over", [](W& w, const QString& sfz, const QString&) { dispatchDocument(sfz, w); }},
            {"EXS24 import", [](W& w, const QString&, const QString& exs) {
                 w.openAnswers = {{exs}};
                 w._FileImportEXS24_Action();
             }},
            {"new", [](W& w, const QString&, const QString&) { w._FileNewMultisample_Action(); }},
            {"quit", [](W& w, const QString&, const QString&) { w.close(); }},
        };
    }
    void writeKeysExs()
    {
        ExsBuilder exs;
        exs.instrument(1, 1, 1);
        exs.sample({.name = "low.wav", .path = samples.toUtf8()});
        exs.group({.name = "Low"});
        exs.zone({.root = 40, .group = 0, .sample = 0});
        writeFile(path("Keys.exs"), exs.bytes());
    }
};

TEST_F(UnsavedChanges, AnEditAsksToSaveFirstWhereverAnotherInstrumentWouldTakeItsPlace)
{
    const QStringList buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
    const struct {
        const char* what;
        QList<int> answers;
        bool goesAhead;
        bool saved;
    } answers[] = {
        {"Cancel", {2}, false, false},
        {"escaped", {}, false, false},
        {"Don't Save", {1}, true, false},
        {"Save", {0}, true, true},
    };
    for (const Replacement& r : replacements()) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(r.what) + ", " + a.what);
            nextCase();
            writeKeysExs();
            // The key typed just before the command, before the timer stored it.
            typeRootKey("d4");
            ASSERT_EQ(ins().ZoneSamples[0].RootKey, 60);
            win->askAnswers = a.answers;
            r.run(*win, path("Keys.sfz"), path("Keys.exs"));
            ASSERT_EQ(win->questions, QStringList{QString::fromLatin1(kUnsavedQuestion)});
            EXPECT_EQ(win->questionButtons.value(0), buttons);
            EXPECT_EQ(win->questionExplanations.value(0), QStringLiteral("Unless it is saved, the changes are lost."));
            EXPECT_EQ(read(path("Piano.sfz")).contains(QStringLiteral("pitch_keycenter=60")), !a.saved);
            const bool replaced = ins().ZoneSamples.size() != 1u || ins().OriginalOpenSFZFile != path("Piano.sfz");
            if (QLatin1String(r.what) == QLatin1String("quit"))
                EXPECT_EQ(win->isVisible(), !a.goesAhead);
            else
                EXPECT_EQ(replaced, a.goesAhead);
            if (!a.goesAhead) {
                EXPECT_NE(ins().ZoneSamples[0].RootKey, 60) << "the edit stays";
                EXPECT_TRUE(win->isWindowModified());
            }
        }
    }
}

TEST_F(UnsavedChanges, AFailedOrCancelledSaveStopsTheCommand)
{
    // Without a document the save asks for a file; none chosen.
    ins().OriginalOpenSFZFile.clear();
    typeRootKey("70");
    win->askAnswers = {0};
    win->openAnswers = {{path("Keys.sfz")}};
    win->_FileOpenMultisample_Action();
    EXPECT_EQ(win->saveSuggestions.size(), 1);
    EXPECT_EQ(ins().ZoneSamples.size(), 1u);
    EXPECT_EQ(ins().ZoneSamples[0].RootKey, 70);

    // An opened file with unsupported opcodes refuses the plain save.
    nextCase();
    ins().KeinSpeichernDaUnsupportedParams = true;
    typeRootKey("70");
    win->askAnswers = {0};
    EXPECT_FALSE(win->close());
    EXPECT_EQ(win->messages, QStringList{QString::fromLatin1(kRefusal)});
    EXPECT_TRUE(win->isVisible());
}

// A save that wrote nothing leaves the mark in the title, and quit still
// asks before the edit is lost.
TEST_F(UnsavedChanges, AFailedSaveLeavesTheTitleMarkAndTheQuestion)
{
    const struct {
        const char* what;
        std::function<void()> save;
    } cases[] = {
        {"save as into a folder that cannot be made",
         [this] {
             writeFile(path("blocker"), "a file");
             win->saveAnswers = {path("blocker") + QStringLiteral("/New.sfz")};
             win->_FileSaveas_Action();
         }},
        {"a plain save of a text that would not open again",
         [this] {
             ins().ZoneSamples[0].ExtendedParameters = QStringLiteral(" x=") + QChar(u'\0');
             win->_FileSaveMultisample_Action();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        const QString before = read(path("Piano.sfz"));
        typeRootKey("70");
        win->UpdateAllFelder();
        settle();
        ASSERT_TRUE(win->isWindowModified());
        c.save();
        settle();
        EXPECT_EQ(win->messages.size(), 1) << win->messages.join(u'|').toStdString();
        EXPECT_EQ(read(path("Piano.sfz")), before);
        EXPECT_TRUE(win->isWindowModified());
        win->askAnswers = {2};
        EXPECT_FALSE(win->close());
        EXPECT_EQ(win->questions, QStringList{QString::fromLatin1(kUnsavedQuestion)});
        EXPECT_TRUE(win->isVisible());
    }
}

// Sort zones on a file as it was opened changes the zones' order, which a
// save writes: the title's mark shows at once, chosen from the menu or by
// its shortcut, with no click in the map, and quit asks.
TEST_F(UnsavedChanges, SortingZonesMarksTheTitleAtOnce)
{
    for (const bool byShortcut : {false, true}) {
        SCOPED_TRACE(byShortcut ? "by the shortcut" : "from the menu");
        nextCase();
        writeFile(path("Unsorted.sfz"), "<group>\n<region> sample=Samples/hard.wav key=64\n"
                                        "<region> sample=Samples/soft.wav key=60\n");
        win->OpenSFZFile(path("Unsorted.sfz"));
        ASSERT_EQ(ins().ZoneSamples.size(), 2u);
        settle();
        ASSERT_FALSE(win->isWindowModified());
        ASSERT_FALSE(win->windowHandle()->title().contains(u'*')) << win->windowHandle()->title().toStdString();
        if (byShortcut) {
            QApplication::setActiveWindow(win.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
            win->Canvas1->setFocus();
            QTest::keyClick(win->Canvas1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            MenuBar1::instance()->item(QStringLiteral("ToolsSortItem"))->trigger();
        }
        ASSERT_EQ(ins().ZoneSamples[0].KeyLow, 60) << "sorted";
        settle();
        EXPECT_TRUE(win->isWindowModified());
        EXPECT_TRUE(win->windowHandle()->title().contains(u'*')) << win->windowHandle()->title().toStdString();
        win->askAnswers = {2};
        EXPECT_FALSE(win->close());
        EXPECT_EQ(win->questions, QStringList{QString::fromLatin1(kUnsavedQuestion)});
    }
}

// An export onto the document's own file, by its path, through a "." or a
// linked folder, or by a link that names it, leaves one group or a preset
// there: the instrument is unsaved, quit and open ask, and the next save
// writes every group back without another question. An export elsewhere
// leaves it saved.
TEST_F(UnsavedChanges, AnExportOntoTheDocumentsOwnFileLeavesTheInstrumentUnsaved)
{
    const QString changed = QStringLiteral("The file was changed by another program since it was opened or last "
                                           "saved. Replace it with this instrument?");
    const struct {
        const char* what;
        const char* target;
        bool preset;
        bool ontoDocument;
        bool theirsFirst; // another program's rename-save of the document before the export
    } cases[] = {
        {"group export by the document's path", "Two.sfz", false, true, false},
        {"group export through a \".\"", "./Two.sfz", false, true, false},
        {"group export through a linked folder", "Linked/Two.sfz", false, true, false},
        {"group export through a \".\" after another program's save", "./Two.sfz", false, true, true},
        {"preset export by a link to the document", "Two.dspreset", true, true, false},
        {"preset export by a link after another program's save", "Two.dspreset", true, true, true},
        {"group export elsewhere", "Soft.sfz", false, false, false},
        {"preset export elsewhere", "Two2.dspreset", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        const QString document = path("Two.sfz");
        const QByteArray twoGroups = "<group>\n<region> sample=Samples/soft.wav key=60\n"
                                     "<group>\n<region> sample=Samples/hard.wav key=64\n";
        writeFile(document, twoGroups);
        // The folder stays from a case before.
        for (const char* name : {"Linked", "Two.dspreset", "Soft.sfz", "Two2.dspreset"})
            QFile::remove(path(name));
        ASSERT_TRUE(QFile::link(dir.path(), path("Linked")));
        ASSERT_TRUE(QFile::link(document, path("Two.dspreset")));
        win->OpenSFZFile(document);
        ASSERT_EQ(ins().ZoneSamples.size(), 2u);
        ASSERT_EQ(ins().OriginalOpenSFZFile, document);
        settle();
        ASSERT_FALSE(win->isWindowModified());
        QStringList asked;
        if (c.theirsFirst) {
            writeFile(document + QStringLiteral(".new"), twoGroups + "// theirs\n");
            ASSERT_EQ(::rename(QFile::encodeName(document + QStringLiteral(".new")).constData(),
                               QFile::encodeName(document).constData()),
                      0);
            asked << changed;
            win->askAnswers = {1};
        }

        win->saveAnswers = {dir.path() + u'/' + QLatin1String(c.target)};
        c.preset ? win->_FileExportdspresetfile_Action() : win->_FileExportGroupasSFZinstrument_Action();
        settle();
        EXPECT_EQ(win->questions, asked);
        const QString now = read(document);
        EXPECT_EQ(c.preset ? now.contains(QStringLiteral("<DecentSampler")) : !now.contains(QStringLiteral("hard.wav")),
                  c.ontoDocument);
        EXPECT_EQ(win->isWindowModified(), c.ontoDocument);
        EXPECT_EQ(win->hasUnsavedChanges(), c.ontoDocument);

        win->askAnswers = {2};
        EXPECT_EQ(win->close(), !c.ontoDocument);
        if (c.ontoDocument)
            asked << QString::fromLatin1(kUnsavedQuestion);
        EXPECT_EQ(win->questions, asked);
        if (!c.ontoDocument)
            continue;
        win->askAnswers = {2};
        win->openAnswers = {{path("Keys.sfz")}};
        win->_FileOpenMultisample_Action();
        asked << QString::fromLatin1(kUnsavedQuestion);
        EXPECT_EQ(win->questions, asked);
        EXPECT_EQ(ins().OriginalOpenSFZFile, document);

        // The export was this editor's own write: nothing to ask.
        win->_FileSaveMultisample_Action();
        settle();
        EXPECT_EQ(win->questions, asked);
        EXPECT_TRUE(read(document).contains(QStringLiteral("soft.wav")));
        EXPECT_TRUE(read(document).contains(QStringLiteral("hard.wav")));
        EXPECT_FALSE(win->isWindowModified());
    }
}

// Showing is not changing: the panel, the selection, the shown group and the
// map leave an opened instrument unchanged, and nothing is asked.
TEST_F(UnsavedChanges, OpeningShowingAndSavingLeaveNothingToAsk)
{
    auto expectNoQuestionOnOpen = [this](const char* what) {
        SCOPED_TRACE(what);
        settle();
        EXPECT_FALSE(win->isWindowModified());
        win->openAnswers = {{path("Keys.sfz")}};
        win->_FileOpenMultisample_Action();
        EXPECT_TRUE(win->questions.isEmpty());
        EXPECT_EQ(ins().OriginalOpenSFZFile, path("Keys.sfz"));
        EXPECT_FALSE(win->isWindowModified());
    };
    win->SelectSingleSampleByNumber(0);
    win->UpdateAllFelder();
    win->SelectSingleSampleByNumber(-1);
    win->mnuGroup->setListIndex(0);
    win->CheckGroupsUndPasseFelderAn();
    win->RefreshZoneImage();
    expectNoQuestionOnOpen("after showing");

    // A typed value that was saved is no change any more.
    nextCase();
    typeRootKey("70");
    win->UpdateAllFelder();
    settle();
    EXPECT_TRUE(win->isWindowModified()) << "the title marks the edit";
    EXPECT_TRUE(win->windowHandle()->title().endsWith(QStringLiteral("Piano.sfz*")))
        << win->windowHandle()->title().toStdString();
    win->_FileSaveMultisample_Action();
    EXPECT_TRUE(read(path("Piano.sfz")).contains(QStringLiteral(" key=70")));
    expectNoQuestionOnOpen("after a save");

    // An EXS24 import is what was last opened, too.
    nextCase();
    writeKeysExs();
    win->openAnswers = {{path("Keys.exs")}};
    win->_FileImportEXS24_Action();
    ASSERT_EQ(ins().instrumentName(), QStringLiteral("Keys"));
    win->show();
    EXPECT_TRUE(win->close());
    EXPECT_TRUE(win->questions.isEmpty());
}

// A file handed over by a second start asks one question, as New does: the
// save-first question naming the file when something changed, the load
// question otherwise.
TEST_F(UnsavedChanges, AHandedOverFileAsksOneQuestion)
{
    const QString load = QStringLiteral("Do you really want to load a new multisample Keys.sfz?");
    const QString unsaved = QStringLiteral(
        "This instrument has changes that were not saved. Do you want to save the instrument before \"Keys.sfz\" "
        "opens?");
    const struct {
        const char* what;
        const char* rootKey; // typed, or null for no change
        int answer;
        QString question;
        bool opened;
    } cases[] = {
        {"no change, Yes", nullptr, 0, load, true},
        {"no change, No", nullptr, 1, load, false},
        {"a change, Save", "70", 0, unsaved, true},
        {"a change, Don't Save", "70", 1, unsaved, true},
        {"a change, Cancel", "70", 2, unsaved, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        if (c.rootKey)
            typeRootKey(c.rootKey);
        // The application hands the file to this window, then gives it back.
        app.setMainWindowFactory([this] { return std::unique_ptr<MainWindowPort>(win.release()); });
        ScriptedWindow1* w = static_cast<ScriptedWindow1*>(app.Window1());
        w->askAnswers = {c.answer};
        app.Event_OpenDocument(path("Keys.sfz"));
        EXPECT_EQ(w->questions, QStringList{c.question});
        EXPECT_EQ(w->instrument.OriginalOpenSFZFile, path(c.opened ? "Keys.sfz" : "Piano.sfz"));
        win.reset(static_cast<ScriptedWindow1*>(app.releaseMainWindow().release()));
        app.setMainWindowFactory({});
    }
}

// The mark says what the save-first question would say: an edit taken back
// takes it away again.
TEST_F(UnsavedChanges, TheMarkGoesWhenTheEditIsTakenBack)
{
    typeRootKey("62");
    win->UpdateAllFelder();
    settle();
    EXPECT_TRUE(win->isWindowModified());
    typeRootKey("60");
    win->UpdateAllFelder();
    settle();
    EXPECT_FALSE(win->isWindowModified());

    QTest::keyClicks(win->edtFieldInstrumentName, "x");
    settle();
    EXPECT_TRUE(win->isWindowModified());
    QTest::keyClick(win->edtFieldInstrumentName, Qt::Key_Backspace);
    settle();
    EXPECT_FALSE(win->isWindowModified());

    EXPECT_TRUE(win->mayReplaceInstrument());
    EXPECT_TRUE(win->questions.isEmpty());
}

// New keeps its own question while nothing changed; a change puts the
// save-first question in its place.
TEST_F(UnsavedChanges, NewAsksItsOwnQuestionOnlyWhileNothingChanged)
{
    app.prefs.prefs_nowarningfilenew = false;
    win->askAnswers = {1};
    win->_FileNewMultisample_Action();
    EXPECT_EQ(win->questions, QStringList{QStringLiteral("Do you really want to create a new multisample?")});

    nextCase();
    typeRootKey("70");
    win->askAnswers = {1};
    win->_FileNewMultisample_Action();
    EXPECT_EQ(win->questions, QStringList{QString::fromLatin1(kUnsavedQuestion)});
    EXPECT_TRUE(ins().ZoneSamples.empty());
    settle();
    EXPECT_FALSE(win->isWindowModified());

    // The instrument name typed in its field is a change too.
    nextCase();
    app.prefs.prefs_nowarningfilenew = true;
    QTest::keyClicks(win->edtFieldInstrumentName, "x");
    settle();
    EXPECT_TRUE(win->isWindowModified());
    win->askAnswers = {2};
    win->_FileNewMultisample_Action();
    EXPECT_EQ(win->questions, QStringList{QString::fromLatin1(kUnsavedQuestion)});
    EXPECT_EQ(ins().ZoneSamples.size(), 1u);
    app.prefs.prefs_nowarningfilenew = false;
}

// The preview's text is written for the opened file: a save to another file
// shows at once.
