// The File menu's document commands and the editing commands of the Edit and
// Tools menus, on the real main window with its dialogs answered by script.
#include "QtPrint.h"
#include "RemovableAtEnd.h"
#include "DocumentCommandsFixture.h"

#include "../../formats/exs/ExsBuilder.h"

#include "app/App.h"
#include "settings/PreferencesStore.h"
#include "ui/main/MenuBar1.h"
#include "ui/tools/wndwExtraParameter.h"
#include "update/wndwUpdateMe.h"

#include <QCheckBox>
#include <QLabel>
#include "ui/tools/wndwViewOriginalSFZFile.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every zone of every group deleted, as the user does it: each writing
// command says why it writes nothing, asks for no file, and leaves the file
// on disk and the title mark as they were.
TEST_F(DocumentCommands, WithoutZonesEveryWritingCommandSaysSoAndWritesNothing)
{
    // Two groups of one region each, so that deleting has to be done group by group. The same
    // bytes are compared at the end, and a rewrite in another layout would show as well as a lost
    // region.
    const QByteArray onDisk = "<group>\n<region> sample=Samples/soft.wav\n<group>\n<region> sample=Samples/hard.wav\n";
    const QString noZones = QStringLiteral("The instrument has no zones, so nothing was written.");
    const struct {
        const char* command;
        bool byShortcut;
    } cases[] = {
        {"FileSaveMultisample", true},
        {"FileSaveMultisample", false},
        {"FileSaveas", false},
        {"FileSaveSFZinstrumentwithsamples", false},
        {"FileExportGroupasSFZinstrument", false},
        {"FileExportdspresetfile", false},
    };
    // Plain save stands in the table twice, since Ctrl+S and the menu item are two ways to the
    // same command and both have to give the one message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        SetUp();
        writeFile(path("Two.sfz"), onDisk);
        // The outer list holds one entry per open dialog, the inner one the files chosen in it. An
        // answer is used up by the dialog that takes it; a dialog left without one counts as
        // cancelled.
        win->openAnswers = {{path("Two.sfz")}};
        win->_FileOpenMultisample_Action();
        ASSERT_EQ(ins().ZoneSamples.size(), 2u);
        // The command deletes from the shown group, so both groups are shown in turn. The groups
        // themselves stay, which leaves an instrument that has groups but no zones.
        for (int g = 0; g < 2; ++g) {
            win->mnuGroup->setListIndex(g);
            win->askAnswers = {1}; // "Remove all zones from current group"
            MenuBar1::instance()->item(QStringLiteral("EditDeleteallzonesfromgroup"))->trigger();
        }
        ASSERT_TRUE(ins().ZoneSamples.empty());
        // Pending events are run first so that a late update of the title mark falls into the
        // baseline taken next and is not blamed on the writing command.
        QCoreApplication::processEvents();
        const bool marked = win->isWindowModified();
        const QString title = win->windowTitle();
        // The open and the two deletions have left their own records. They are dropped here so
        // that the checks below see what the writing command alone has caused.
        win->messages.clear();
        win->messageExplanations.clear();
        win->openTypes.clear();
        // An answer lies ready although no dialog is expected. A command that did ask would be
        // given the opened file itself, and the byte comparison below would then catch the
        // overwrite too.
        win->saveAnswers = {path("Two.sfz")};
        if (c.byShortcut) {
            // A shortcut reaches its action only in an active window, so the window is shown,
            // activated and waited for, and the canvas gets the focus before the key is sent.
            win->show();
            QApplication::setActiveWindow(win.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
            win->Canvas1->setFocus();
            QTest::keyClick(win->Canvas1, Qt::Key_S, Qt::ControlModifier);
        } else {
            // Looked up anew for each case, because the window and its menu belong to this pass of
            // the loop.
            QAction* command = MenuBar1::instance()->item(QLatin1String(c.command));
            ASSERT_TRUE(command);
            command->trigger();
        }
        // The whole list is compared, so a second message, such as a report of success, would fail
        // as well.
        EXPECT_EQ(win->messages, QStringList{noZones});
        EXPECT_EQ(win->messageExplanations, QStringList{QStringLiteral("A file already on disk is left as it was.")});
        EXPECT_FALSE(win->askedForAFile());
        QFile f(path("Two.sfz"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), onDisk);
        // QDir::Files leaves folders out, so the Samples folder of the fixture does not count
        // here. For the same reason the folder "Two Samples" needs the separate check that
        // follows.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Two.sfz")});
        EXPECT_FALSE(QFileInfo::exists(path("Two Samples")));
        // Events are run once more before the comparison, so that a mark set by a queued update is
        // seen and does not slip past the check.
        QCoreApplication::processEvents();
        EXPECT_EQ(win->isWindowModified(), marked);
        EXPECT_EQ(win->windowTitle(), title);
        EXPECT_EQ(ins().OriginalOpenSFZFile, path("Two.sfz"));
    }
}

// The handlers keep their results: true for an instrument without zones.
TEST_F(DocumentCommands, WithoutZonesTheWritingCommandsReturnTrue)
{
    // Emptied directly in the model, so this covers the handlers without the menu and without the
    // deleting command.
    ins().ZoneSamples.clear();
    // With this flag set a plain save is otherwise refused and returns false. The true expected
    // below therefore shows that the check for zones comes before that refusal.
    ins().KeinSpeichernDaUnsupportedParams = true;
    EXPECT_TRUE(win->_FileSaveMultisample_Action());
    EXPECT_TRUE(win->_FileSaveas_Action());
    EXPECT_TRUE(win->_FileExportGroupasSFZinstrument_Action());
    EXPECT_TRUE(win->_FileExportdspresetfile_Action());
    EXPECT_FALSE(win->askedForAFile());
    // Four commands, one message each: none of them stays silent and none reports twice.
    EXPECT_EQ(win->messages.size(), 4);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The group export of a shown group without zones says so, though other
// groups have some.
TEST_F(DocumentCommands, TheGroupExportOfAGroupWithoutZonesSaysSo)
{
    // The last zone is hard.wav, the one zone of group 1. What remains is soft.wav in group 0, so
    // the instrument as a whole is not empty.
    ins().ZoneSamples.pop_back();
    ins().SelectedGroup = 1;
    // False here, where an instrument without zones at all gives true. The two cases are told
    // apart by the result as well as by the text of the message.
    EXPECT_FALSE(win->_FileExportGroupasSFZinstrument_Action());
    EXPECT_EQ(win->messages, QStringList{QStringLiteral("The group \"Hard\" has no zones, so nothing was written.")});
    EXPECT_FALSE(win->askedForAFile());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The answers are button indexes, 0 for "Yes" and 1 for "No". An empty list stands for a question
// closed without a button, which has to count as "No".
TEST_F(DocumentCommands, NewAsksUnlessTheSettingSaysNot)
{
    const struct {
        bool noWarning;
        QList<int> answers;
        bool cleared;
    } cases[] = {
        {false, {1}, false}, // "No"
        {false, {}, false},  // escaped
        {false, {0}, true},  // "Yes"
        {true, {}, true},
    };
    for (const auto& c : cases) {
        nextCase();
        // Set after nextCase, so that the setting belongs to the window this case works on.
        app.prefs.prefs_nowarningfilenew = c.noWarning;
        // A document path and a title are planted so that both outcomes can be seen: a kept
        // instrument still has them, a cleared one has lost them.
        ins().OriginalOpenSFZFile = path("old.sfz");
        win->setWindowTitle(QStringLiteral("before"));
        win->askAnswers = c.answers;
        // The result is false whether the instrument was cleared or kept, so it says nothing about
        // the outcome; the state checked below does.
        EXPECT_FALSE(win->_FileNewMultisample_Action());
        if (c.noWarning) {
            EXPECT_TRUE(win->questions.isEmpty());
        } else {
            // ASSERT and not EXPECT, because the next line takes the first entry of the button
            // lists and there has to be one.
            ASSERT_EQ(win->questions, QStringList{QStringLiteral("Do you really want to create a new multisample?")});
            EXPECT_EQ(win->questionButtons.first(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        }
        if (c.cleared) {
            // A new instrument is not without groups: it starts with a single one, "Group 01", and
            // no zones.
            ASSERT_EQ(ins().mapGroups.size(), 1u);
            EXPECT_EQ(ins().mapGroups[0].Name, QStringLiteral("Group 01"));
            EXPECT_TRUE(ins().ZoneSamples.empty());
            EXPECT_EQ(ins().instrumentName(), QString());
            EXPECT_EQ(win->edtFieldInstrumentName->text(), QString());
            EXPECT_EQ(win->windowTitle(), app.strAppNameAndVersion + QStringLiteral("[*]"));
            EXPECT_EQ(ins().OriginalOpenSFZFile, QString());
        } else {
            EXPECT_EQ(ins().ZoneSamples.size(), 2u);
            EXPECT_EQ(ins().mapGroups.size(), 2u);
            // The title was set as "before" and reads back as "before[*]". The window adds the
            // placeholder at which Qt shows its modified mark, so a title set by hand has it too.
            EXPECT_EQ(win->windowTitle(), QStringLiteral("before[*]"));
            EXPECT_EQ(ins().OriginalOpenSFZFile, path("old.sfz"));
        }
    }
}

// The first save as of an instrument that has no file yet. The path chosen becomes the document,
// which the plain save afterwards relies on.
TEST_F(DocumentCommands, SaveAsWritesTheFileAndMakesItTheDocument)
{
    win->saveAnswers = {path("Piano.sfz")};
    EXPECT_FALSE(win->_FileSaveas_Action());
    // The instrument is named " Piano " with blanks around it; the proposal is trimmed and gets
    // the extension. With no document there is no folder in it either.
    EXPECT_EQ(win->saveSuggestions, QStringList{QStringLiteral("Piano.sfz")});
    EXPECT_EQ(win->saveTypes, QStringList{QStringLiteral("SFZMultisample")});
    const QString text = read(path("Piano.sfz"));
    EXPECT_TRUE(text.contains(QStringLiteral("soft.wav")));
    EXPECT_TRUE(text.contains(QStringLiteral("hard.wav")));
    // The path is taken over after the write, and the title follows it with the bare file name.
    EXPECT_EQ(ins().OriginalOpenSFZFile, path("Piano.sfz"));
    EXPECT_EQ(win->windowTitle(), titleFor("Piano.sfz"));
    EXPECT_TRUE(win->messages.isEmpty());
    EXPECT_TRUE(win->questions.isEmpty());

    // The plain save goes to the document without a dialog.
    ins().ZoneSamples[0].RootKey = 61;
    // The root key went from 60 to 61 in the model alone, so the new value can reach the file only
    // through this save.
    EXPECT_FALSE(win->_FileSaveMultisample_Action());
    // Still the one suggestion from the save as above, hence no second dialog.
    EXPECT_EQ(win->saveSuggestions.size(), 1);
    EXPECT_NE(read(path("Piano.sfz")), text);
    // The zones span 58 to 62 and 62 to 66 with roots 61 and 64, so among the keys "=61" can only
    // come from the changed root.
    EXPECT_TRUE(read(path("Piano.sfz")).contains(QStringLiteral("=61")));
}

// Save as proposes the document's own file: in its folder, also after an
// open by a path relative to the working folder, and by the name the last
// save as gave it.
TEST_F(DocumentCommands, SaveAsProposesTheDocumentsOwnFile)
{
    QDir().mkpath(path("Sub"));
    writeFile(path("Sub/Grand.sfz"), "<region> sample=../Samples/low.wav key=60\n");
    const QString workingFolder = QDir::currentPath();
    // The working folder is changed just for the open and put back before save as is asked. A path
    // kept as "Sub/Grand.sfz" would then point elsewhere, so the full path expected below has to
    // be settled during the open.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    win->OpenSFZFile(QStringLiteral("Sub/Grand.sfz"));
    ASSERT_TRUE(QDir::setCurrent(workingFolder));
    // The sample is named relative to the SFZ file, one folder up from Sub. Without the zone
    // loaded, save as would have nothing to write and would not ask at all.
    ASSERT_EQ(ins().ZoneSamples.size(), 1u);
    win->_FileSaveas_Action(); // cancelled
    // The proposal is the full path of the document and not a name made from the instrument, as it
    // would be without a document.
    EXPECT_EQ(win->saveSuggestions, QStringList{path("Sub/Grand.sfz")});

    // One answer for the three calls in this test: the first and the last are cancelled, the
    // middle one writes other.sfz.
    win->saveAnswers = {path("Sub/other.sfz")};
    win->_FileSaveas_Action();
    ASSERT_TRUE(QFileInfo::exists(path("Sub/other.sfz")));
    win->_FileSaveas_Action();
    // Index 2 is the third dialog, opened after the save. It has to follow the document to its new
    // name and not go back to Grand.sfz.
    EXPECT_EQ(win->saveSuggestions.value(2), path("Sub/other.sfz"));
}

// The save lets the zone's extra text override its One shot flag and asks
// for no redisplay: the panel, still showing the box ticked, must not tick
// it again at its next pass.
TEST_F(DocumentCommands, AFlagTheSaveClearedStaysClearAfterTheNextPass)
{
    // The timer is stopped so that a pass of the panel happens only where the test calls it. A
    // pass of its own between the steps could hide the order that matters here.
    win->setTimerEnabled(false);
    ins().ZoneSamples[0].Selected = true;
    // Flag and extra text contradict each other on purpose: the flag says one shot, the text says
    // no_loop.
    ins().ZoneSamples[0].OneShot = true;
    ins().ZoneSamples[0].ExtendedParameters = QStringLiteral("loop_mode=no_loop");
    // This pass fills the panel from the selected zone. The box must really be ticked before the
    // save, or the second pass would have no stale state to bring back.
    win->Timer1_Action(win->Timer1);
    ASSERT_TRUE(win->chkOneShot->isChecked());

    win->saveAnswers = {path("Piano.sfz")};
    EXPECT_FALSE(win->_FileSaveas_Action());
    // The save itself has changed the model: the extra text won and the flag is gone, while the
    // panel has not been told.
    EXPECT_FALSE(ins().ZoneSamples[0].OneShot);
    // The pass that could go wrong. It has to take the cleared flag over into the box and not
    // write the ticked box back into the zone.
    win->Timer1_Action(win->Timer1);
    EXPECT_FALSE(ins().ZoneSamples[0].OneShot);
    EXPECT_FALSE(win->chkOneShot->isChecked());
    EXPECT_FALSE(read(path("Piano.sfz")).contains(QStringLiteral("one_shot")));
    EXPECT_TRUE(win->messages.isEmpty());
}

// A cancelled dialog comes first and a chosen file second, so that the same instrument shows that
// the one leaves it alone and the other replaces it.
TEST_F(DocumentCommands, OpenReadsTheChosenFileAndMakesItTheDocument)
{
    writeFile(path("Keys.sfz"), "<group>\n<region> sample=Samples/low.wav lokey=20 hikey=40 pitch_keycenter=30\n");
    // No answer is set yet, so the dialog is escaped. It is recorded all the same, which is why
    // two entries are expected in openTypes below.
    EXPECT_FALSE(win->_FileOpenMultisample_Action()); // cancelled: nothing changes
    EXPECT_EQ(ins().ZoneSamples.size(), 2u);
    win->openAnswers = {{path("Keys.sfz")}};
    EXPECT_FALSE(win->_FileOpenMultisample_Action());
    EXPECT_EQ(win->openTypes, (QStringList{QStringLiteral("SFZMultisample"), QStringLiteral("SFZMultisample")}));
    // One zone, not three: the two zones of the fixture are replaced and the opened one is not
    // added to them.
    ASSERT_EQ(ins().ZoneSamples.size(), 1u);
    EXPECT_EQ(ins().ZoneSamples[0].RootKey, 30);
    EXPECT_EQ(ins().OriginalOpenSFZFile, path("Keys.sfz"));
    EXPECT_EQ(win->windowTitle(), titleFor("Keys.sfz"));
    // The fixture marks the instrument as unchanged and nothing was renamed on disk, so replacing
    // it needs no question.
    EXPECT_TRUE(win->questions.isEmpty());
}

// Two ways to fail are tried: a file that is there but holds no opcodes, and one that does not
// exist. After both, zones, name, document path and title have to be those from before.
TEST_F(DocumentCommands, AFileTheReaderRefusesIsNeverTheDocument)
{
    writeFile(path("Opened.sfz"), "<region> sample=Samples/soft.wav\n");
    ins().OriginalOpenSFZFile = path("Opened.sfz");
    win->setWindowTitle(QStringLiteral("before"));
    writeFile(path("Notes.sfz"), "no opcodes in here\n");
    // Two entries for two dialogs, used in this order: Notes.sfz for the first open, the missing
    // gone.sfz for the second.
    win->openAnswers = {{path("Notes.sfz")}, {path("gone.sfz")}};
    win->_FileOpenMultisample_Action();
    win->_FileOpenMultisample_Action();
    // One message for each refused file, so the missing one is reported just as the unreadable one
    // is.
    EXPECT_EQ(win->messages.size(), 2);
    EXPECT_EQ(ins().ZoneSamples.size(), 2u);
    EXPECT_EQ(ins().OriginalOpenSFZFile, path("Opened.sfz"));
    EXPECT_EQ(ins().instrumentName(), QStringLiteral(" Piano "));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("before[*]"));

    // A plain save still goes to the document, not to the refused file.
    win->_FileSaveMultisample_Action();
    EXPECT_EQ(read(path("Notes.sfz")), QStringLiteral("no opcodes in here\n"));
    // Opened.sfz was written with soft.wav alone. That it now names hard.wav proves that the save
    // went there, with the zones that were kept.
    EXPECT_TRUE(read(path("Opened.sfz")).contains(QStringLiteral("hard.wav")));
}

// The whole way round: file to model, model to panel, typed text back to the model, then to the
// file and in again. Two values are changed and one is left, so a loss at some step shows.
TEST_F(DocumentCommands, OpenChangeSaveAndReopenKeepsTheChange)
{
    writeFile(path("Round.sfz"), "<group>\n<region> sample=Samples/low.wav lokey=20 hikey=40 pitch_keycenter=30\n");
    // The same file is answered twice, for the open at the start and for the one after File > New.
    win->openAnswers = {{path("Round.sfz")}, {path("Round.sfz")}};
    win->_FileOpenMultisample_Action();
    ASSERT_EQ(ins().ZoneSamples.size(), 1u);
    // Select the zone and type into its fields, as the user would.
    win->SelectSingleSampleByNumber(0);
    // Selecting the zone has filled the panel; without that the text typed below would belong to
    // no zone.
    ASSERT_EQ(win->editFieldRootkey->text(), QStringLiteral("30"));
    // The text is set and nothing more: no pass of the timer is called before the save. The
    // reopened file has to hold 33 and 45 all the same, so the typed values must be taken over by
    // the time it is written.
    win->editFieldRootkey->setText(QStringLiteral("33"));
    win->editFieldKeyHigh->setText(QStringLiteral("45"));
    // Saved from the menu: to the opened file, without a dialog.
    QAction* save = MenuBar1::instance()->item(QStringLiteral("FileSaveMultisample"));
    // The menu items are brought up to date first, since a disabled action ignores trigger and the
    // save would silently not happen.
    MenuBar1::instance()->enableMenuItems();
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_TRUE(win->saveSuggestions.isEmpty());

    // Spares the question of File > New, which without an answer would count as "No" and leave the
    // instrument in place.
    app.prefs.prefs_nowarningfilenew = true;
    win->_FileNewMultisample_Action();
    // The instrument must be empty at this point, otherwise the values read below could be left
    // over from before and not come from the file.
    ASSERT_TRUE(ins().ZoneSamples.empty());
    win->_FileOpenMultisample_Action();
    ASSERT_EQ(ins().ZoneSamples.size(), 1u);
    // The root went from 30 to 33 and the high key from 40 to 45; the low key 20 was not touched
    // and has to survive next to them.
    EXPECT_EQ(ins().ZoneSamples[0].RootKey, 33);
    EXPECT_EQ(ins().ZoneSamples[0].KeyLow, 20);
    EXPECT_EQ(ins().ZoneSamples[0].KeyHigh, 45);
    // The relative name in the file is resolved against the folder of the SFZ file and leads to
    // the sample folder of the fixture.
    EXPECT_EQ(ins().GetCompleteSamplePath(0), samples + QStringLiteral("/low.wav"));
    EXPECT_TRUE(win->messages.isEmpty());
}

TEST_F(DocumentCommands, AnOpenedFileWithAnIncludeRefusesThePlainSave)
{
    // The file holds an include line, a control opcode and a region with end=-1. The plain save
    // has to leave it byte for byte, as rewriting it would cost what the program cannot write.
    const QByteArray original = "#include \"more.sfz\"\n<control>\nset_cc7=100\n"
                                "<region> sample=Samples/low.wav end=-1\n";
    writeFile(path("Cc.sfz"), original);
    win->openAnswers = {{path("Cc.sfz")}};
    win->_FileOpenMultisample_Action();
    // The open has to raise this flag, which the plain save obeys; without it the refusal below
    // would have another cause.
    ASSERT_TRUE(ins().KeinSpeichernDaUnsupportedParams);
    // Whatever the open reported is dropped, so that the refusal is compared alone.
    win->messages.clear();
    win->_FileSaveMultisample_Action();
    EXPECT_EQ(win->messages, QStringList{QString::fromLatin1(kRefusal)});
    EXPECT_EQ(read(path("Cc.sfz")).toUtf8(), original);

    // Save as writes the copy; the control opcode and the silent region's
    // end stay as text.
    win->saveAnswers = {path("Copy.sfz")};
    win->_FileSaveas_Action();
    // Both texts are looked for in the copy, not in the opened file: save as goes ahead where the
    // plain save refuses, and it takes over what the model keeps as plain text.
    EXPECT_TRUE(read(path("Copy.sfz")).contains(QStringLiteral("end=-1")));
    EXPECT_TRUE(read(path("Copy.sfz")).contains(QStringLiteral("set_cc7=100")));
}

// What the open made of a file by its own rule (a zone it placed, a region
// no note plays, a value held in a field's range) is shown in the file's
// viewer, but the plain save writes all the same, the region still to no note.
TEST_F(DocumentCommands, AnOpenedFileWithOnlyNotesSavesPlainly)
{
    // One cause for each kind of note: polyphony 256 lies above what the field holds, the two
    // low.wav regions name no key, and the p.wav region has key=-1, which no note reaches.
    writeFile(path("Pedal.sfz"), "<group> polyphony=256\n<region> sample=Samples/low.wav\n"
                                 "<region> sample=Samples/low.wav\n<region> sample=p.wav key=-1 on_locc64=0\n");
    win->openAnswers = {{path("Pedal.sfz")}};
    win->_FileOpenMultisample_Action();
    ASSERT_EQ(ins().ZoneSamples.size(), 3u);
    // Notes alone must not raise the flag, or the plain save at the end would be refused.
    EXPECT_FALSE(ins().KeinSpeichernDaUnsupportedParams);
    // The viewer is looked up and not opened here: existing gives null as long as no such window
    // was made, so the open itself must have brought it up.
    wndwViewOriginalSFZFile* viewer = win->originalSfzWindow.existing();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    const QString shown = viewer->EditField1->toPlainText();
    // Zones are counted from 0 in these lines, so "zone 2" is the third region, p.wav, and "zone
    // 1" the second of the two low.wav regions.
    for (const char* line : {"group 1 (Group 1 LoVel: 0 HiVel: 127): polyphony=256 shown and saved as 100",
                             "zone 1 (Samples/low.wav) names no key; placed on 60-60, players play it on every key",
                             "zone 2 (p.wav): no note plays it (key=-1)"})
        EXPECT_TRUE(shown.contains(QLatin1String(line))) << line << "\n" << shown.toStdString();
    win->messages.clear();
    win->_FileSaveMultisample_Action();
    EXPECT_EQ(win->messages, QStringList());
    const QString saved = read(path("Pedal.sfz"));
    // In the opened file key=-1 stands before on_locc64=0, in the saved one after it. What counts
    // is that the key is still -1 and was not turned into a key that a note could play.
    EXPECT_TRUE(saved.contains(QStringLiteral("on_locc64=0 key=-1"))) << saved.toStdString();
    // The file now holds the value that was shown: 256 went in, 100 comes out.
    EXPECT_TRUE(saved.contains(QStringLiteral("polyphony=100"))) << saved.toStdString();
}

// A file read as Windows-1252 names its samples by those bytes: the save
// that writes it as UTF-8 names the names whose bytes change, and the next
// save, which changes none, names nothing.
TEST_F(DocumentCommands, SampleNamesWhoseBytesASaveChangesAreNamedOnce)
{
    // The byte E9 followed by a dot is not valid UTF-8, so the file cannot be read as such; in
    // Windows-1252 the same byte is the letter é.
    writeFile(path("Old.sfz"), "<region> sample=caf\xe9.wav key=60\n");
    win->openAnswers = {{path("Old.sfz")}};
    win->_FileOpenMultisample_Action();
    ASSERT_EQ(ins().ZoneSamples.size(), 1u);
    // Messages from the open are dropped, so that the one counted below belongs to the save.
    win->messages.clear();
    win->_FileSaveMultisample_Action();
    ASSERT_EQ(win->messages.size(), 1) << win->messages.join(u'\n').toStdString();
    EXPECT_TRUE(win->messages[0].startsWith(QLatin1String("The SFZ file was read as Windows-1252 text")));
    // The letter is the same but its bytes are not: the single E9 has become the pair C3 A9. A
    // player that looks for the sample by bytes now looks for another name, which is why the save
    // speaks up.
    EXPECT_TRUE(read(path("Old.sfz")).contains(QString::fromUtf8("sample=caf\u00e9.wav key=60")))
        << "written as UTF-8";
    win->messages.clear();
    // The name is now held and written in the same bytes, so there is nothing left to report. A
    // second message here would mean one at every save.
    win->_FileSaveMultisample_Action();
    EXPECT_EQ(win->messages, QStringList());
}

// With no document the plain save behaves as save as does, once; the chosen file then becomes its
// target.
TEST_F(DocumentCommands, PlainSaveWithoutADocumentAsksOnceThenWritesThere)
{
    // The name is chosen without an extension. File and document path both have to carry the
    // completed one, First.sfz, or the next plain save would go to another file.
    win->saveAnswers = {path("First")};
    EXPECT_FALSE(win->_FileSaveMultisample_Action());
    EXPECT_EQ(win->saveSuggestions, QStringList{QStringLiteral("Piano.sfz")});
    EXPECT_EQ(ins().OriginalOpenSFZFile, path("First.sfz"));
    EXPECT_TRUE(QFileInfo::exists(path("First.sfz")));
    EXPECT_FALSE(win->_FileSaveMultisample_Action());
    // The count stays at one: the second save had a document and did not ask.
    EXPECT_EQ(win->saveSuggestions.size(), 1);

    // A cancelled dialog changes nothing.
    ins().OriginalOpenSFZFile.clear();
    win->setWindowTitle(QStringLiteral("before"));
    // The only answer was used up by the first save, so this dialog is cancelled. Document path
    // and title have to stay as they were.
    EXPECT_FALSE(win->_FileSaveMultisample_Action());
    EXPECT_EQ(ins().OriginalOpenSFZFile, QString());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("before[*]"));
}

// The refusal protects the opened file, so it holds for the plain save alone. Save as writes
// wherever the user points it, and is the way the message itself recommends.
TEST_F(DocumentCommands, PlainSaveIsRefusedWhileTheReportStandsAndSaveAsIsNot)
{
    writeFile(path("Opened.sfz"), "original");
    ins().OriginalOpenSFZFile = path("Opened.sfz");
    // Set by hand in place of opening a file that cannot be written back in full, so the case does
    // not depend on what the reader supports.
    ins().KeinSpeichernDaUnsupportedParams = true;
    EXPECT_FALSE(win->_FileSaveMultisample_Action());
    EXPECT_EQ(win->messages, QStringList{QString::fromLatin1(kRefusal)});
    EXPECT_EQ(read(path("Opened.sfz")), QStringLiteral("original"));
    EXPECT_FALSE(win->askedForAFile());

    win->saveAnswers = {path("Checked.sfz")};
    EXPECT_FALSE(win->_FileSaveas_Action());
    EXPECT_TRUE(QFileInfo::exists(path("Checked.sfz")));
    // Writing a copy does not lift the flag: the plain save that follows is refused as before,
    // with the same text as its second message.
    EXPECT_TRUE(ins().KeinSpeichernDaUnsupportedParams);
    EXPECT_FALSE(win->_FileSaveMultisample_Action());
    EXPECT_EQ(win->messages.size(), 2);
    EXPECT_EQ(win->messages.last(), QString::fromLatin1(kRefusal));
}

TEST_F(DocumentCommands, TheExtensionIsMadeSureOf)
{
    // An extension counts in upper or lower case and is left as typed. Another one is not replaced
    // but added to, so "Piano.sfz.txt" ends as "Piano.sfz.txt.sfz", and a bare ".sfz" already ends
    // as it should.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"Piano", "Piano.sfz"},
        {"Piano.SFZ", "Piano.SFZ"},
        {"Piano.sfz.txt", "Piano.sfz.txt.sfz"},
        {".sfz", ".sfz"},
    };
    for (const auto& c : cases) {
        win->saveAnswers = {path(c.chosen)};
        win->_FileSaveas_Action();
        EXPECT_TRUE(QFileInfo::exists(path(c.written))) << c.chosen;
        // Document and title take the completed name, not the chosen one. If they kept the chosen
        // one, both would point to a file that was not written.
        EXPECT_EQ(ins().OriginalOpenSFZFile, path(c.written)) << c.chosen;
        EXPECT_EQ(win->windowTitle(), titleFor(c.written)) << c.chosen;
    }
    EXPECT_FALSE(QFileInfo::exists(path("Piano.sfz.txt")));
    EXPECT_TRUE(win->questions.isEmpty());
}

// The file dialog can ask about the name typed into it, but not about the name made of it
// afterwards. Here "Piano.txt" does not exist while "Piano.txt.sfz" does, so the command has to
// ask for itself.
TEST_F(DocumentCommands, ACompletedNameNeverReplacesAnExistingFileWithoutAsking)
{
    writeFile(path("Piano.txt.sfz"), "keep me");
    // "Replace" comes last on purpose: it destroys the text "keep me" that the two cases before it
    // need to find.
    const struct {
        QList<int> answers;
        bool replaced;
    } cases[] = {
        {{}, false},  // escaped
        {{0}, false}, // "Cancel"
        {{1}, true},  // "Replace"
    };
    for (const auto& c : cases) {
        // The document path is cleared so that a path left by an earlier case cannot pass for the
        // result of this one.
        ins().OriginalOpenSFZFile.clear();
        win->questions.clear();
        win->askAnswers = c.answers;
        win->saveAnswers = {path("Piano.txt")};
        win->_FileSaveas_Action();
        ASSERT_EQ(win->questions.size(), 1);
        EXPECT_TRUE(win->questions[0].contains(QStringLiteral("Piano.txt.sfz")));
        EXPECT_EQ(win->questionButtons.last(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Replace")}));
        // The file still reads "keep me" exactly when it was not replaced; comparing the two truth
        // values covers both outcomes in one line.
        EXPECT_EQ(read(path("Piano.txt.sfz")) == QStringLiteral("keep me"), !c.replaced);
        EXPECT_EQ(ins().OriginalOpenSFZFile, c.replaced ? path("Piano.txt.sfz") : QString());
    }
    // The same holds for the exports.
    writeFile(path("Piano.txt.dspreset"), "keep me");
    // No answer is set for the question, so it is escaped, and for the preset too that has to mean
    // that the existing file stays.
    win->saveAnswers = {path("Piano.txt")};
    win->_FileExportdspresetfile_Action();
    EXPECT_EQ(read(path("Piano.txt.dspreset")), QStringLiteral("keep me"));
}

// A document under a foreign extension is not overwritten. The extension is completed as in save
// as, but without a dialog, and the new file beside it becomes the document.
TEST_F(DocumentCommands, PlainSaveOfADocumentNotNamedSfzWritesBesideIt)
{
    writeFile(path("piano.txt"), "untouched");
    ins().OriginalOpenSFZFile = path("piano.txt");
    win->_FileSaveMultisample_Action();
    EXPECT_EQ(read(path("piano.txt")), QStringLiteral("untouched"));
    EXPECT_TRUE(read(path("piano.txt.sfz")).contains(QStringLiteral("soft.wav")));
    // From here on a plain save goes to piano.txt.sfz and has no more to do with piano.txt.
    EXPECT_EQ(ins().OriginalOpenSFZFile, path("piano.txt.sfz"));
    EXPECT_FALSE(win->askedForAFile());
}

TEST_F(DocumentCommands, AFailedWriteIsReportedAndKeepsTheOldDocumentAndTitle)
{
    win->saveAnswers = {path("Old.sfz")};
    win->_FileSaveas_Action();
    // Kept for the comparison after the failed save, which must not touch the file written before
    // it.
    const QString oldText = read(path("Old.sfz"));
    ASSERT_EQ(ins().OriginalOpenSFZFile, path("Old.sfz"));

    // A folder that cannot be written: a file stands where the folder would be.
    writeFile(path("blocker"), "a file");
    win->saveAnswers = {path("blocker") + QStringLiteral("/New.sfz")};
    // False is also what a successful save returns, so the failure is read from the message and
    // from the unchanged document.
    EXPECT_FALSE(win->_FileSaveas_Action());
    ASSERT_EQ(win->messages.size(), 1);
    EXPECT_EQ(win->messages[0], QStringLiteral("The SFZ file could not be written."));
    // The document path may move only after a write that went through. If it moved before, the
    // next plain save would go to a path that cannot be written.
    EXPECT_EQ(ins().OriginalOpenSFZFile, path("Old.sfz"));
    EXPECT_EQ(win->windowTitle(), titleFor("Old.sfz"));
    EXPECT_EQ(read(path("Old.sfz")), oldText);

    // And a folder without write permission, where permissions hold.
    const RemovableAtEnd removable(path("locked"));
    QDir().mkpath(path("locked"));
    // The owner keeps the rights to read and enter the folder but not to create files in it.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some users and file systems ignore these rights. Then the folder is still writable, the save
    // would succeed, and the case is left out.
    if (!QFileInfo(path("locked")).isWritable()) {
        win->saveAnswers = {path("locked") + QStringLiteral("/New.sfz")};
        win->_FileSaveas_Action();
        // The second message of this test, after the one for the blocked folder.
        EXPECT_EQ(win->messages.size(), 2);
        EXPECT_EQ(ins().OriginalOpenSFZFile, path("Old.sfz"));
        EXPECT_FALSE(QFileInfo::exists(path("locked") + QStringLiteral("/New.sfz")));
    }
    // The right to write is given back before the temporary folder is cleaned up.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// An export writes a copy of a part. Document path, title and the flag that blocks the plain save
// must all be as before, and that flag must not block the export either.
TEST_F(DocumentCommands, GroupExportWritesTheShownGroupAndLeavesTheDocumentAlone)
{
    ins().OriginalOpenSFZFile = path("Opened.sfz");
    ins().KeinSpeichernDaUnsupportedParams = true;
    win->setWindowTitle(QStringLiteral("before"));
    win->saveAnswers = {path("Soft part")};
    EXPECT_FALSE(win->_FileExportGroupasSFZinstrument_Action());
    // Built from the instrument and the group: " Piano " and " Soft " are trimmed and joined by an
    // underscore.
    EXPECT_EQ(win->saveSuggestions, QStringList{QStringLiteral("Piano_Soft.sfz")});
    EXPECT_EQ(win->saveTypes, QStringList{QStringLiteral("SFZMultisample")});
    const QString text = read(path("Soft part.sfz"));
    EXPECT_TRUE(text.contains(QStringLiteral("soft.wav")));
    // The zone of the other group must be missing, otherwise the export has written the whole
    // instrument.
    EXPECT_FALSE(text.contains(QStringLiteral("hard.wav")));
    EXPECT_EQ(ins().OriginalOpenSFZFile, path("Opened.sfz"));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("before[*]"));
    EXPECT_TRUE(ins().KeinSpeichernDaUnsupportedParams);

    ins().SelectedGroup = 1;
    // The extension in upper case is accepted, so the file is read back below under exactly this
    // name.
    win->saveAnswers = {path("Hard part.SFZ")};
    win->_FileExportGroupasSFZinstrument_Action();
    EXPECT_EQ(win->saveSuggestions.last(), QStringLiteral("Piano_Hard.sfz"));
    EXPECT_TRUE(read(path("Hard part.SFZ")).contains(QStringLiteral("hard.wav")));
    EXPECT_FALSE(read(path("Hard part.SFZ")).contains(QStringLiteral("soft.wav")));
}

// The preset is an export like the group's: it is written to the chosen file with the extension
// completed, and the instrument still has no document afterwards.
TEST_F(DocumentCommands, DecentSamplerExportWritesThePresetAndLeavesTheDocumentAlone)
{
    win->setWindowTitle(QStringLiteral("before"));
    win->saveAnswers = {path("Piano")};
    EXPECT_FALSE(win->_FileExportdspresetfile_Action());
    EXPECT_EQ(win->saveSuggestions, QStringList{QStringLiteral("Piano.dspreset")});
    EXPECT_EQ(win->saveTypes, QStringList{QStringLiteral("dspreset files (XML)")});
    const QString text = read(path("Piano.dspreset"));
    EXPECT_TRUE(text.contains(QStringLiteral("<DecentSampler")));
    EXPECT_TRUE(text.contains(QStringLiteral("soft.wav")));
    EXPECT_TRUE(text.contains(QStringLiteral("hard.wav")));
    // The helper opens the file without text translation, so the carriage returns can be seen here
    // as they are on disk.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(ins().OriginalOpenSFZFile, QString());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("before[*]"));

    win->saveAnswers = {path("Loud.DSPRESET")};
    win->_FileExportdspresetfile_Action();
    EXPECT_TRUE(QFileInfo::exists(path("Loud.DSPRESET")));
    // An extension in upper case counts as present and gets no second one.
    EXPECT_FALSE(QFileInfo::exists(path("Loud.DSPRESET.dspreset")));
}

// A value the open showed otherwise than players play it is named by the
// export while the file still holds it; once a save has written the value
// shown, the file plays what the preset plays.
TEST_F(DocumentCommands, TheExportNamesAnOpenedValueChangeUntilASaveWritesIt)
{
    // A low velocity of 130 lies above the top of 127. The open holds it at 127, while the file on
    // disk still says 130.
    writeFile(path("High.sfz"), "<region> sample=a.wav key=60 lovel=130\n");
    win->openAnswers = {{path("High.sfz")}};
    win->_FileOpenMultisample_Action();
    ASSERT_EQ(ins().ZoneSamples.size(), 1u);
    // Runs the export anew at each call and clears the messages first, so the answer rests on this
    // export alone and not on what the open or an earlier call reported.
    const auto namesIt = [&] {
        win->messages.clear();
        win->saveAnswers = {path("High.dspreset")};
        win->_FileExportdspresetfile_Action();
        return win->messages.join(u'\n').contains(QLatin1String("that an SFZ player plays otherwise"));
    };
    EXPECT_TRUE(namesIt()) << win->messages.join(u'\n').toStdString();
    win->_FileSaveMultisample_Action();
    // Required before the last check: the silence of the export is right only because the file now
    // really says 127.
    ASSERT_TRUE(read(path("High.sfz")).contains(QStringLiteral("lovel=127")));
    EXPECT_FALSE(namesIt()) << win->messages.join(u'\n').toStdString();
}

// Sorting changes the order of the zones in the instrument, so it must not happen for a dialog the
// user then cancels.
TEST_F(DocumentCommands, TheSortSettingSortsOnceTheTargetIsSettled)
{
    app.prefs.prefs_alwayssortzones = true;
    // The new zone spans 28 to 32 but is appended at the end, behind those starting at 58 and 62.
    // Sorting by key has to bring it to the front, which makes the sort visible in a single value.
    addZone("low.wav", 30, 0);
    auto firstKey = [this] { return ins().ZoneSamples.front().KeyLow; };
    ASSERT_EQ(firstKey(), 58);
    win->_FileExportGroupasSFZinstrument_Action(); // cancelled
    win->_FileSaveas_Action();                     // cancelled
    EXPECT_EQ(firstKey(), 58);
    win->saveAnswers = {path("Sorted.dspreset")};
    win->_FileExportdspresetfile_Action();
    // 58 has become 28: once a file was chosen the instrument itself was sorted, not just the
    // written text.
    EXPECT_EQ(firstKey(), 28);
}

// After a rename on disk the file on disk names files that are gone: until
// it is saved, opening, importing or quitting asks to save first.
TEST_F(DocumentCommands, AfterARenameOnDiskReplacingTheInstrumentAsksToSaveFirst)
{
    const QString question =
        QStringLiteral("Sample files of this instrument were renamed on disk. Do you want to save the instrument "
                       "first?");
    const QStringList buttons = {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
    // These files lie in the folder that belongs to the test, not to the window, so they outlast
    // nextCase and serve every case below.
    writeFile(path("Keys.sfz"), "<group>\n<region> sample=Samples/low.wav pitch_keycenter=30\n");
    writeFile(path("bad.exs"), "not an instrument");
    // The answers are the indexes of Save, Don't Save and Cancel, and escaping has to act like
    // Cancel. The last two columns tell whether the new instrument came in and whether the old one
    // was written first.
    const struct {
        const char* what;
        QList<int> answers;
        bool replaced;
        bool saved;
    } cases[] = {
        {"Cancel", {2}, false, false},
        {"escaped", {}, false, false},
        {"Don't Save", {1}, true, false},
        {"Save", {0}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        // Written anew for each case with the old sample name, so that "soft2.wav" in it can only
        // come from a save made in that case.
        writeFile(path("Piano.sfz"), "<region> sample=Samples/soft.wav\n");
        ins().OriginalOpenSFZFile = path("Piano.sfz");
        renameSoftOnDisk();
        // The rename has to leave this mark on the instrument; the questions below depend on it.
        ASSERT_TRUE(ins().sampleFilesRenamedOnDisk);

        // Opening another instrument.
        win->askAnswers = c.answers;
        win->openAnswers = {{path("Keys.sfz")}};
        win->_FileOpenMultisample_Action();
        EXPECT_EQ(win->questions, QStringList{question});
        EXPECT_EQ(win->questionButtons.value(0), buttons);
        EXPECT_EQ(ins().ZoneSamples.size(), c.replaced ? 1u : 2u);
        // For "Save" the instrument must reach its own file before the other one takes its place;
        // for the other answers the file still names soft.wav.
        EXPECT_EQ(read(path("Piano.sfz")).contains(QStringLiteral("soft2.wav")), c.saved);
        // The mark belongs to the instrument: it stays with one that was kept and does not pass to
        // one just opened.
        EXPECT_EQ(ins().sampleFilesRenamedOnDisk, !c.replaced);
        if (c.replaced) {
            EXPECT_EQ(ins().OriginalOpenSFZFile, path("Keys.sfz"));
            // The opened instrument carries no mark, so importing and quitting would not ask. The
            // rest is for the two answers that keep the old one.
            continue;
        }
        // Importing and quitting ask alike; a refused import leaves the mark.
        win->askAnswers = c.answers;
        win->openAnswers = {{path("bad.exs")}};
        win->_FileImportEXS24_Action();
        EXPECT_EQ(win->questions.size(), 2);
        // Had bad.exs been read, it would have been refused with a message. That there is none
        // shows that the import stopped at the question.
        EXPECT_TRUE(win->messages.isEmpty()) << "nothing was imported";
        win->show();
        win->askAnswers = c.answers;
        // close returns false when the window declines it, so the window is expected to be still
        // visible.
        EXPECT_FALSE(win->close());
        EXPECT_EQ(win->questions.size(), 3);
        EXPECT_TRUE(win->isVisible());
        EXPECT_TRUE(ins().sampleFilesRenamedOnDisk);
    }

    // File > New asks too: Cancel keeps the instrument, Don't Save clears it.
    for (const int answer : {2, 1}) {
        nextCase();
        // The usual question of File > New is switched off, so the one expected is the one about
        // renamed files. The setting must not silence that one.
        app.prefs.prefs_nowarningfilenew = true;
        renameSoftOnDisk();
        win->askAnswers = {answer};
        win->_FileNewMultisample_Action();
        EXPECT_EQ(win->questions, QStringList{question});
        // Answer 2 is Cancel and keeps the two zones; answer 1 is Don't Save and leaves none.
        EXPECT_EQ(ins().ZoneSamples.size(), answer == 2 ? 2u : 0u);
    }
    // Set back so that the cases below run under the usual setting.
    app.prefs.prefs_nowarningfilenew = false;

    // A save clears the mark: nothing more is asked.
    nextCase();
    renameSoftOnDisk();
    win->saveAnswers = {path("Saved.sfz")};
    win->_FileSaveas_Action();
    // The file just written names the new sample files, so nothing is left to warn about.
    EXPECT_FALSE(ins().sampleFilesRenamedOnDisk);
    win->openAnswers = {{path("Keys.sfz")}};
    win->_FileOpenMultisample_Action();
    EXPECT_TRUE(win->questions.isEmpty());
    EXPECT_EQ(ins().OriginalOpenSFZFile, path("Keys.sfz"));

    // A save that does not go through keeps the instrument.
    nextCase();
    renameSoftOnDisk();
    win->askAnswers = {0}; // Save, then no file chosen
    win->openAnswers = {{path("Keys.sfz")}};
    win->_FileOpenMultisample_Action();
    // The instrument has no document, so "Save" leads to a file dialog, which is cancelled for
    // want of an answer. The open must then be given up: going on would lose the instrument the
    // user wanted to save.
    EXPECT_EQ(win->saveSuggestions.size(), 1);
    EXPECT_EQ(ins().ZoneSamples.size(), 2u);
    EXPECT_TRUE(ins().sampleFilesRenamedOnDisk);
}

// The question after a rename on disk says what is on disk: an SFZ file
// that names the old files, or, for an imported EXS24 instrument, none.
TEST_F(DocumentCommands, AfterARenameOnDiskTheQuestionSaysWhichFileNamesTheOldNames)
{
    ExsBuilder exs;
    exs.instrument(1, 1, 1);
    // The path points to the fixture's sample folder, so that the rename finds a real soft.wav to
    // rename.
    exs.sample({.name = "soft.wav", .path = samples.toUtf8()});
    exs.group({.name = "Soft"});
    // Group and sample are given by index, both the first and only one.
    exs.zone({.root = 60, .group = 0, .sample = 0});
    writeFile(path("Piano.exs"), exs.bytes());
    writeFile(path("Keys.sfz"), "<region> sample=Samples/low.wav\n");
    for (const bool fromExs : {false, true}) {
        SCOPED_TRACE(fromExs ? "EXS24" : "SFZ");
        nextCase();
        if (fromExs) {
            win->openAnswers = {{path("Piano.exs")}};
            win->_FileImportEXS24_Action();
            ASSERT_EQ(ins().ZoneSamples.size(), 1u);
            // An import leaves the document path empty. That is what the two explanations differ
            // by: with no SFZ file there is none that could still hold the old names.
            ASSERT_TRUE(ins().OriginalOpenSFZFile.isEmpty());
        } else {
            writeFile(path("Piano.sfz"), "<region> sample=Samples/soft.wav\n");
            ins().OriginalOpenSFZFile = path("Piano.sfz");
        }
        renameSoftOnDisk();
        win->questions.clear();
        // Cancel, so that the instrument and its mark are still there for the last check.
        win->askAnswers = {2};
        win->openAnswers = {{path("Keys.sfz")}};
        win->_FileOpenMultisample_Action();
        ASSERT_EQ(win->questionExplanations.size(), 1);
        EXPECT_EQ(win->questionExplanations[0],
                  fromExs ? "Unless it is saved, no file on disk names the sample files by their new names."
                          : "Unless it is saved, its SFZ file on disk still names the sample files by their old "
                            "names.");
        EXPECT_EQ(win->questionButtons.value(0),
                  QStringList({QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")}));
        EXPECT_TRUE(ins().sampleFilesRenamedOnDisk) << "cancelled: the instrument stays";
    }
}

// Three ways to end without an import: cancelled, a file that is gone, and a file that is no
// instrument. The first two pass without a word, the third gives a message, and the instrument is
// kept each time.
TEST_F(DocumentCommands, ImportEXS24AsksForAnExsFileAndIgnoresOneThatIsGone)
{
    ins().OriginalOpenSFZFile = path("Opened.sfz");
    EXPECT_FALSE(win->_FileImportEXS24_Action()); // cancelled
    win->openAnswers = {{path("gone.exs")}};
    EXPECT_FALSE(win->_FileImportEXS24_Action());
    // Both dialogs ask for the same type, the cancelled one included.
    EXPECT_EQ(win->openTypes, (QStringList{QStringLiteral("EXSFiles"), QStringLiteral("EXSFiles")}));
    EXPECT_TRUE(win->messages.isEmpty());
    EXPECT_EQ(ins().ZoneSamples.size(), 2u);
    EXPECT_EQ(ins().OriginalOpenSFZFile, path("Opened.sfz"));

    // A file that is no EXS24 instrument is refused and changes nothing.
    writeFile(path("bad.exs"), "not an instrument");
    win->openAnswers = {{path("bad.exs")}};
    win->_FileImportEXS24_Action();
    EXPECT_EQ(win->messages.size(), 1);
    EXPECT_EQ(ins().ZoneSamples.size(), 2u);
}

TEST_F(DocumentCommands, ConvertOffsetPathFoldsItIntoTheZonesAndClearsTheFlag)
{
    // The ".." takes "sub" away again, so what is left to fold into the zone's path is "deep"
    // alone.
    ins().setOffsetPath(QStringLiteral("sub/../deep"));
    // A zone is selected and shown in the panel first, otherwise the empty field at the end would
    // prove nothing.
    ins().ZoneSamples[0].Selected = true;
    win->CheckGroupsUndPasseFelderAn();
    ASSERT_EQ(win->edtFieldSampleName->text(), QStringLiteral("soft.wav"));
    ins().GeraedeLaeuftUpdate = true;
    EXPECT_FALSE(win->_EditConvertoffsetpathtofullpathnames_Action());
    // The zone's path now holds the offset in tidied form. The offset itself has to be emptied
    // with it, or it would be applied a second time.
    EXPECT_EQ(ins().ZoneSamples[0].pathtosample, samples + QStringLiteral("/deep"));
    EXPECT_EQ(ins().offsetPath(), QString());
    EXPECT_EQ(win->edtInstrumentOffsetPath->text(), QString());
    EXPECT_FALSE(ins().ZoneSamples[0].Selected);
    EXPECT_FALSE(ins().GeraedeLaeuftUpdate);
    EXPECT_EQ(win->edtFieldSampleName->text(), QString()); // the panel shows no zone
}

TEST_F(DocumentCommands, RemoveUnusedGroupsDeselectsAndClearsTheFlag)
{
    mp_Groups unused = Instrument::defaultGroup();
    unused.Name = QStringLiteral("Unused");
    // Put at the front, the unused group moves the others up by one, so the zones are renumbered
    // to 1 and 2 to match.
    ins().mapGroups.insert(ins().mapGroups.begin(), unused);
    for (mp_Zones& z : ins().ZoneSamples) {
        ++z.GroupNumber;
        z.Selected = true;
    }
    EXPECT_FALSE(win->_EditRemoveallunusedgroups_Action());
    ASSERT_EQ(ins().mapGroups.size(), 2u);
    EXPECT_EQ(ins().mapGroups[0].Name, QStringLiteral(" Soft "));
    // With the front group gone the numbers have to come down again: the zone of "Hard" goes from
    // 2 back to 1. Left alone, it would point past the end of the two groups.
    EXPECT_EQ(ins().ZoneSamples[1].GroupNumber, 1);
    for (const mp_Zones& z : ins().ZoneSamples)
        EXPECT_FALSE(z.Selected);
    EXPECT_FALSE(ins().GeraedeLaeuftUpdate);

    // One group: it stays, the zones are deselected all the same.
    ins().mapGroups.resize(1);
    // Both zones are put into the one group that is left, since group 1 no longer exists.
    for (mp_Zones& z : ins().ZoneSamples) {
        z.GroupNumber = 0;
        z.Selected = true;
    }
    // Raised by hand, so that the check at the end shows that the command lowers it even when it
    // has no group to remove.
    ins().GeraedeLaeuftUpdate = true;
    win->_EditRemoveallunusedgroups_Action();
    EXPECT_EQ(ins().mapGroups.size(), 1u);
    EXPECT_FALSE(ins().ZoneSamples[0].Selected);
    EXPECT_FALSE(ins().GeraedeLaeuftUpdate);
}

TEST_F(DocumentCommands, SortReturnsTrueAndTheWindowCommandsGiveTheirResults)
{
    addZone("low.wav", 30, 0);
    EXPECT_TRUE(win->_ToolsSortItem_Action());
    // The zone added last starts at key 28, below the others, and so comes first.
    EXPECT_EQ(ins().ZoneSamples.front().Samplename, QStringLiteral("low.wav"));
    EXPECT_TRUE(win->_ToolsTuneFinetunezones_Action());
    // A server that refuses at once: the check ends with no information.
    app.prefs.prefs_updateserver = QStringLiteral("https://127.0.0.1:1");
    // While the check waits, the main window takes no input and commits nothing.
    bool enabledDuring = true;
    // Both flags start as true, the value that fails below, so a callback that never ran cannot
    // pass for a correct result.
    bool timerDuring = true;
    // Queued with no delay, this runs as soon as the check processes events, that is, while the
    // call below is still waiting.
    QTimer::singleShot(0, win.get(), [&] {
        enabledDuring = win->isEnabled();
        timerDuring = win->Timer1->isActive();
    });
    // Returns only when the wait is over, so the lines after it see the window back in its normal
    // state.
    EXPECT_TRUE(win->_HelpCheckforupdates_Action());
    EXPECT_FALSE(enabledDuring);
    EXPECT_FALSE(timerDuring);
    // The timer has to run again, as it is what carries typed values from the panel to the zones.
    EXPECT_TRUE(win->Timer1->isActive());
    ASSERT_NE(win->updateWindow.existing(), nullptr);
    EXPECT_EQ(win->updateWindow.existing()->lblInfoBoldLine->text(),
              QStringLiteral("There is currently no newer version or the service is not available."));
    EXPECT_TRUE(win->isEnabled()) << "the main window takes input again";
    app.prefs.prefs_unifyplugingurumode = true; // returns at once, opening nothing
    EXPECT_FALSE(win->_EditEditextendedparameters_Action(1));
    EXPECT_EQ(win->extraParameterWindow.existing(), nullptr);
}

TEST_F(DocumentCommands, FillCommandsWidenOneWayEachAndEndWithTheFlagClear)
{
    // Zones at 38..42 and 58..62 in the shown group.
    ins().ZoneSamples[1].GroupNumber = 0;
    ins().ZoneSamples[1].RootKey = 40;
    ins().ZoneSamples[1].KeyLow = 38;
    ins().ZoneSamples[1].KeyHigh = 42;
    ins().ZoneSamples[0].Selected = true;
    win->CheckGroupsUndPasseFelderAn();
    // The text shown before the fill, to be compared once the zone itself has grown.
    const QString shownHigh = win->editFieldKeyHigh->text();
    ASSERT_FALSE(shownHigh.isEmpty());
    // Raised by hand, so that finding it lowered afterwards is the work of the command.
    ins().GeraedeLaeuftUpdate = true;
    EXPECT_FALSE(win->_ToolsFillemptykeyzonesUp_Action());
    // The map shows the widened zones; the panel keeps what it showed.
    EXPECT_EQ(win->editFieldKeyHigh->text(), shownHigh);
    EXPECT_FALSE(ins().GeraedeLaeuftUpdate);
    // Filling up moves the upper ends only. The lower zone grows from 42 to 57, one below the next
    // zone's 58, and the topmost from 62 to 127; both lower ends stay.
    EXPECT_EQ(ins().ZoneSamples[0].KeyLow, 58);
    EXPECT_EQ(ins().ZoneSamples[1].KeyLow, 38);
    EXPECT_EQ(ins().ZoneSamples[1].KeyHigh, 57);
    EXPECT_EQ(ins().ZoneSamples[0].KeyHigh, 127);
    EXPECT_FALSE(ins().ZoneSamples[0].Selected);

    // Now the lower ends: the lowest zone goes from 38 to 0. The other starts right above 57 and
    // has no room to grow.
    EXPECT_FALSE(win->_ToolsFillemptykeyzonesDown_Action());
    EXPECT_EQ(ins().ZoneSamples[1].KeyLow, 0);
    EXPECT_EQ(ins().ZoneSamples[1].KeyHigh, 57);
    // A copy of the zones, not a reference, so the command below cannot change it along with them.
    const auto before = ins().ZoneSamples;
    // The zones now cover 0 to 57 and 58 to 127 without a gap, so filling both ways has nothing to
    // do and must not make them overlap.
    win->_ToolsFillemptykeyzones_Action();
    EXPECT_EQ(ins().ZoneSamples[0].KeyLow, before[0].KeyLow);
    EXPECT_EQ(ins().ZoneSamples[1].KeyHigh, before[1].KeyHigh);
}

TEST_F(DocumentCommands, DeleteAllZonesOfTheGroupGoesAheadOnlyOnItsButton)
{
    win->askAnswers = {0}; // "Cancel"
    // True means that nothing was deleted, false that it was. Cancel and escape have to give the
    // same result.
    EXPECT_TRUE(win->_EditDeleteallzonesfromgroup_Action());
    EXPECT_EQ(ins().ZoneSamples.size(), 2u);
    // The answer was used up by the call before, so this question is closed without a button.
    EXPECT_TRUE(win->_EditDeleteallzonesfromgroup_Action()); // escaped
    EXPECT_EQ(ins().ZoneSamples.size(), 2u);
    win->askAnswers = {1};
    // The shown group is the first one, so soft.wav goes and hard.wav in the other group stays.
    // The emptied group itself is not removed.
    EXPECT_FALSE(win->_EditDeleteallzonesfromgroup_Action());
    ASSERT_EQ(ins().ZoneSamples.size(), 1u);
    EXPECT_EQ(ins().ZoneSamples[0].Samplename, QStringLiteral("hard.wav"));
    EXPECT_EQ(ins().mapGroups.size(), 2u);
}

} // namespace
