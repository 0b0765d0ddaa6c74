// The menu bar: its menus and entries, the command table of the main window,
// the enabling, and the way a chosen entry or its shortcut reaches a handler.
#include "ScriptedWindowFixture.h"

#include "app/App.h"
#include "settings/PreferencesStore.h"
#include "ui/main/MenuBar1.h"
#include "ui/tools/wndwAboutBox.h"
#include "ui/tools/wndwErgebnis.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Entry {
    const char* name;
    const char* caption;
    const char* shortcut; // nullptr: never set (separators)
    const char* kind;
};

const Entry kFile[] = {
    {"FileNewMultisample", "New SFZ instrument", "", "MenuItem"},
    {"FileOpenMultisample", "Open SFZ instrument...", "Cmd+O", "MenuItem"},
    {"FileSaveMultisample", "Save SFZ instrument", "Cmd+S", "MenuItem"},
    {"FileSaveas", "Save SFZ instrument as...", "", "MenuItem"},
    {"FileSaveSFZinstrumentwithsamples", "Save SFZ instrument with samples...", "", "MenuItem"},
    {"UntitledMenu14", "-", nullptr, "MenuItem"},
    {"FileExportGroupasSFZinstrument", "Export current group as SFZ instrument...", "", "MenuItem"},
    {"UntitledSeparator1", "-", nullptr, "MenuItem"},
    {"FileExportdspresetfile", "Export dspreset XML (DecentSampler)...", "", "MenuItem"},
    {"UntitledSeparator0", "-", nullptr, "MenuItem"},
    {"FileImportEXS24", "Import EXS24 instrument...", "", "MenuItem"},
    {"UntitledMenu13", "-", nullptr, "MenuItem"},
    {"FileQuit", "E&xit", "Cmd+Q", "QuitMenuItem"},
};

const Entry kEdit[] = {
    {"EditUndo", "&Undo", "Cmd+Z", "MenuItem"},
    {"UntitledMenu11", "-", nullptr, "MenuItem"},
    {"EditCut", "Cu&t", "Cmd+X", "MenuItem"},
    {"EditCopy", "&Copy", "Cmd+C", "MenuItem"},
    {"EditPaste", "&Paste", "Cmd+V", "MenuItem"},
    {"EditClear", "Clear", "", "MenuItem"},
    {"UntitledMenu10", "-", nullptr, "MenuItem"},
    {"EditNewZoneSample", "New zone / sample", "Cmd+N", "MenuItem"},
    {"EditNewGroup", "New group", "Cmd+g", "MenuItem"},
    {"EditDeleteZone", "Delete zone", "", "MenuItem"},
    {"EditDeleteGroup", "Delete group", "", "MenuItem"},
    {"EditDeleteallzonesfromgroup", "Delete all zones from group", "", "MenuItem"},
    {"EditRemoveallunusedgroups", "Remove all unused groups", "", "MenuItem"},
    {"UntitledMenu9", "-", nullptr, "MenuItem"},
    {"EditEditextendedparameters", "Edit extended parameters", "Cmd+E", "MenuItem"},
    {"EditRemovaallextendedparameters", "Remove all extended parameters (all zones/groups)", "", "MenuItem"},
    {"UntitledMenu8", "-", nullptr, "MenuItem"},
    {"EditConvertoffsetpathtofullpathnames", "Convert offset path to full pathnames", "", "MenuItem"},
    {"EditSetoverwriteglobalfolderforallzones", "Set / overwrite global path for all zones", "", "MenuItem"},
};

const Entry kTools[] = {
    {"ToolsFillemptykeyzones", "Fill empty key zones - up/down", "Cmd+F", "MenuItem"},
    {"ToolsFillemptykeyzonesUp", "Fill empty key zones - up", "Cmd+U", "MenuItem"},
    {"ToolsFillemptykeyzonesDown", "Fill empty key zones - down", "Cmd+D", "MenuItem"},
    {"ToolsFixkeyrangestorootkey", "Fix key ranges to root key", "Cmd+R", "MenuItem"},
    {"UntitledMenu6", "-", nullptr, "MenuItem"},
    {"ToolsSortItem", "Sort zones by pitch and velocity", "Cmd+Shift+S", "MenuItem"},
    {"UntitledSeparator", "-", nullptr, "MenuItem"},
    {"ToolsMovezonestonewgroup", "Move zones to new group", "", "MenuItem"},
    {"ToolsKeyshiftzones", "Transpose / key shift zones", "", "MenuItem"},
    {"ToolsTuneFinetunezones", "Tune / Fine tune zones", "", "MenuItem"},
    {"ToolsRearrangevelocitysplits", "Rearrange velocity splits", "Cmd+Shift+R", "MenuItem"},
    {"ToolsConvertGroupVelocitytoZones", "Trim group velocity range to zones", "Cmd+Shift+T", "MenuItem"},
    {"ToolsSetgroupvelocitytofullrange", "Set group velocity to full range", "", "MenuItem"},
    {"UntitledMenu5", "-", nullptr, "MenuItem"},
    {"ToolsUpdateloopinfofromwavheader", "Read start/end/loop/root key/tune from wav header", "", "MenuItem"},
    {"ToolsRemovestartendloopinformation", "Remove start/end/loop/oneshot/const.pitch/tune information", "",
     "MenuItem"},
    {"ToolsActivateoneshotconstantpitchforallzones", "Activate one shot / constant pitch for all zones", "",
     "MenuItem"},
    {"UntitledMenu4", "-", nullptr, "MenuItem"},
    {"ToolsReplacetextinfilenamesonlyinternal", "Rename files / replace text in filenames", "", "MenuItem"},
    {"ToolsUpdaterootkeyinwavheader", "Write root keys to wav header", "", "MenuItem"},
    {"UntitledMenu3", "-", nullptr, "MenuItem"},
    {"mnuToolsPreferencesSettings", "Preferences / settings", "", "PrefsMenuItem"},
};

const Entry kHelp[] = {
    {"mnuFilePreViewSFZEXport", "Preview SFZ export", "", "MenuItem"},
    {"HelpAbout", "About Zonaris", "", "ApplicationMenuItem"},
    {"HelpCheckforupdates", "Check for Updates...", "", "ApplicationMenuItem"},
};

const QSet<QString> kWithoutHandler = {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "FileQuit"};

class MenuBar : public ScriptedWindowFixture {
protected:
    MenuBar1* bar() const { return MenuBar1::instance(); }
    QAction* item(const char* name) const { return bar()->item(QLatin1String(name)); }
};

TEST_F(MenuBar, HoldsTheFourMenusWithEveryEntryInOrder)
{
    struct Menu {
        const char* title;
        const char* caption;
        const Entry* entries;
        size_t count;
    };
    const Menu menus[] = {
        {"FileMenu", "&File", kFile, std::size(kFile)},
        {"EditMenu", "&Edit", kEdit, std::size(kEdit)},
        {"ToolsMenu", "Tools", kTools, std::size(kTools)},
        {"HelpMenu", "Help", kHelp, std::size(kHelp)},
    };
    const QList<QAction*> titles = bar()->actions();
    ASSERT_EQ(titles.size(), 4);
    for (size_t m = 0; m < std::size(menus); ++m) {
        QAction* title = titles[int(m)];
        EXPECT_EQ(title->objectName(), QLatin1String(menus[m].title));
        EXPECT_EQ(title->text(), QLatin1String(menus[m].caption));
        EXPECT_EQ(title->property("Shortcut").toString(), QString());
        ASSERT_NE(title->menu(), nullptr);
        const QList<QAction*> entries = title->menu()->actions();
        ASSERT_EQ(size_t(entries.size()), menus[m].count) << menus[m].title;
        for (size_t i = 0; i < menus[m].count; ++i) {
            const Entry& e = menus[m].entries[i];
            QAction* a = entries[int(i)];
            EXPECT_EQ(a->objectName(), QLatin1String(e.name));
            const bool separator = QByteArray(e.caption) == "-";
            EXPECT_EQ(a->isSeparator(), separator) << e.name;
            // A separator shows a line only, never its "-" beside it.
            EXPECT_EQ(a->text(), separator ? QString() : QString::fromUtf8(e.caption)) << e.name;
            EXPECT_EQ(a->property("Shortcut").isValid(), e.shortcut != nullptr) << e.name;
            if (e.shortcut) {
                EXPECT_EQ(a->property("Shortcut").toString(), QLatin1String(e.shortcut)) << e.name;
            }
            EXPECT_EQ(a->property("MenuKind").toString(), QLatin1String(e.kind)) << e.name;
            EXPECT_TRUE(a->property("AutoEnabled").toBool()) << e.name;
            EXPECT_TRUE(a->isVisible()) << e.name;
            // Only the extended-parameter entry belongs to an item array.
            EXPECT_EQ(a->property("Index").isValid(), QByteArray(e.name) == "EditEditextendedparameters") << e.name;
        }
    }
    EXPECT_EQ(item("EditEditextendedparameters")->property("Index").toInt(), 1);
    // Found by name although it stands in the Help menu.
    EXPECT_EQ(MenuBar1::Child(item("FileMenu"), QStringLiteral("mnuFilePreViewSFZEXport")), nullptr);
    EXPECT_NE(MenuBar1::Child(item("HelpMenu"), QStringLiteral("mnuFilePreViewSFZEXport")), nullptr);
    EXPECT_EQ(item("NoSuchItem"), nullptr);
}

TEST_F(MenuBar, ShortcutsUseCtrlForTheCommandKeyAndNoTwoShareOne)
{
    const struct {
        const char* name;
        QKeySequence keys;
    } cases[] = {
        {"FileOpenMultisample", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"FileSaveMultisample", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"FileQuit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"EditNewGroup", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"EditNewZoneSample", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"ToolsSortItem", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"ToolsFixkeyrangestorootkey", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"ToolsRearrangevelocitysplits", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
        {"FileNewMultisample", QKeySequence()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(item(c.name)->shortcut(), c.keys) << c.name;

    QSet<QString> seen;
    for (QAction* title : bar()->actions())
        for (QAction* a : title->menu()->actions()) {
            if (a->shortcut().isEmpty())
                continue;
            const QString keys = a->shortcut().toString();
            EXPECT_FALSE(seen.contains(keys)) << qPrintable(keys);
            seen.insert(keys);
        }
    EXPECT_EQ(seen.size(), 17);
}

TEST_F(MenuBar, OneBarServesTheRunAndOutlivesAMainWindow)
{
    MenuBar1* first = bar();
    EXPECT_EQ(MenuBar1::instance(), first);
    EXPECT_EQ(win->menuWidget(), first);
    win.reset();
    ASSERT_EQ(MenuBar1::existingInstance(), first);
    EXPECT_EQ(first->parentWidget(), nullptr);
    EXPECT_EQ(first->actions().size(), 4);

    win = std::make_unique<ScriptedWindow1>();
    EXPECT_EQ(win->menuWidget(), first);
    EXPECT_EQ(first->actions().size(), 4); // nothing built twice
}

TEST_F(MenuBar, MainWindowRegistersThirtyEightHandlersByItemName)
{
    const QStringList names = win->menuHandlerNames();
    EXPECT_EQ(names.size(), 38);
    QSet<QString> expected;
    for (QAction* title : bar()->actions()) {
        EXPECT_FALSE(win->hasMenuHandler(title->objectName()));
        for (QAction* a : title->menu()->actions())
            if (!a->isSeparator() && !kWithoutHandler.contains(a->objectName()))
                expected.insert(a->objectName());
    }
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), expected);
    for (const QString& name : kWithoutHandler)
        EXPECT_FALSE(win->hasMenuHandler(name)) << qPrintable(name);
}

TEST_F(MenuBar, CommandsAreEnabledWhenTheirTargetExistsAndTheQuitEntryAlways)
{
    bar()->enableMenuItems();
    for (const QString& name : win->menuHandlerNames())
        EXPECT_TRUE(bar()->item(name)->isEnabled()) << qPrintable(name);
    EXPECT_TRUE(item("FileQuit")->isEnabled());
    // A bar held by no window runs nothing and offers nothing.
    win.reset();
    bar()->enableMenuItems();
    EXPECT_FALSE(item("FileSaveas")->isEnabled());
    EXPECT_TRUE(item("FileQuit")->isEnabled());
}

TEST_F(MenuBar, ExtendedParametersFollowTheUnifyModeBeforeEveryMenuOpens)
{
    int runs = 0;
    int index = -1;
    // Stands in for the extended-parameter editor.
    win->AddMenuHandler(QStringLiteral("EditEditextendedparameters"), [&](int i) {
        ++runs;
        index = i;
        return false;
    });
    QMenu* edit = bar()->menuNamed(QStringLiteral("EditMenu"));
    QAction* extended = item("EditEditextendedparameters");
    QAction* newGroupEntry = item("EditNewGroup");

    app.prefs.prefs_unifyplugingurumode = true;
    emit edit->aboutToShow();
    EXPECT_FALSE(extended->isEnabled());
    extended->trigger();
    EXPECT_EQ(runs, 0);

    app.prefs.prefs_unifyplugingurumode = false;
    emit edit->aboutToShow();
    EXPECT_TRUE(extended->isEnabled());
    extended->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(index, 1);

    app.prefs.prefs_unifyplugingurumode = true;
    emit bar()->menuNamed(QStringLiteral("ToolsMenu"))->aboutToShow();
    EXPECT_FALSE(extended->isEnabled());
    EXPECT_TRUE(newGroupEntry->isEnabled()); // untouched by the mode, left to the automatic rule
}

TEST_F(MenuBar, AChosenEntryAndItsShortcutRunTheHandlerOnce)
{
    mp_Zones high;
    high.KeyLow = 60;
    mp_Zones low;
    low.KeyLow = 10;
    win->instrument.ZoneSamples = {high, low};
    item("ToolsSortItem")->trigger();
    EXPECT_EQ(win->instrument.ZoneSamples[0].KeyLow, 10);

    int saves = 0;
    win->AddMenuHandler(QStringLiteral("FileSaveMultisample"), [&](int) {
        ++saves;
        return false;
    });
    win->show();
    QApplication::setActiveWindow(win.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    win->Canvas1->setFocus();
    QTest::keyClick(win->Canvas1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);

    // A disabled entry runs nothing, neither chosen nor by its shortcut.
    win->AddMenuHandler(
        QStringLiteral("FileSaveMultisample"),
        [&](int) {
            ++saves;
            return false;
        },
        false);
    bar()->enableMenuItems();
    item("FileSaveMultisample")->trigger();
    QTest::keyClick(win->Canvas1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
}

// Every command's shortcut runs it whether a panel field or the zone map has
// the focus; the keys a text field edits with keep their text meaning.
TEST_F(MenuBar, ShortcutsRunTheirCommandsWhateverHasTheFocus)
{
    QStringList ran;
    struct Shortcut {
        QString name;
        QKeySequence keys;
    };
    QList<Shortcut> shortcuts;
    for (const QString& name : win->menuHandlerNames()) {
        QAction* a = bar()->item(name);
        if (!a || a->shortcut().isEmpty())
            continue;
        win->AddMenuHandler(name, [&ran, name](int) {
            ran << name;
            return false;
        });
        shortcuts.push_back({name, a->shortcut()});
    }
    ASSERT_GE(shortcuts.size(), 12);
    win->show();
    QApplication::setActiveWindow(win.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    bar()->enableMenuItems();

    TextField* fields[] = {win->edtFieldInstrumentName, win->blankEditField};
    win->btnInstrument->click();
    for (TextField* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        for (const Shortcut& s : shortcuts) {
            field->setFocus();
            field->setText(QString());
            QTest::keyClicks(field, QStringLiteral("12"));
            ran.clear();
            const QKeyCombination k = s.keys[0];
            QTest::keyClick(field, k.key(), k.keyboardModifiers());
            EXPECT_EQ(ran, QStringList{s.name}) << s.keys.toString().toStdString();
        }
    }

    // A field that takes every Ctrl key, as the line edits do with the key
    // bindings of some desktops (Ctrl+U clearing the line).
    struct GreedyField : QLineEdit {
        using QLineEdit::QLineEdit;
        QList<QKeyCombination> pressed;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::ShortcutOverride &&
                (static_cast<QKeyEvent*>(e)->modifiers() & Qt::ControlModifier)) {
                e->accept();
                return true;
            }
            if (e->type() == QEvent::KeyPress) {
                const auto* key = static_cast<QKeyEvent*>(e);
                if (key->key() != Qt::Key_Control && key->key() != Qt::Key_Shift)
                    pressed << key->keyCombination();
            }
            return QLineEdit::event(e);
        }
    };
    auto* greedy = new GreedyField(win->centralWidget() ? win->centralWidget() : win.get());
    greedy->show();
    greedy->setFocus();
    for (const Shortcut& s : shortcuts) {
        ran.clear();
        const QKeyCombination k = s.keys[0];
        QTest::keyClick(greedy, k.key(), k.keyboardModifiers());
        EXPECT_EQ(ran, QStringList{s.name}) << "greedy field " << s.keys.toString().toStdString();
    }
    greedy->pressed.clear();
    ran.clear();
    for (Qt::Key k : {Qt::Key_A, Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_Z})
        QTest::keyClick(greedy, k, Qt::ControlModifier);
    QTest::keyClick(greedy, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(greedy, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(greedy->pressed.size(), 7);
    EXPECT_TRUE(ran.isEmpty());
    delete greedy;

    // In a panel field the text keys stay the field's.
    {
        TextField* field = win->edtFieldInstrumentName;
        field->setFocus();
        field->setText(QString());
        QTest::keyClicks(field, QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_Left);
        EXPECT_EQ(field->cursorPosition(), 1);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(field->selectedText(), QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QStringLiteral("12"));
    }
}

TEST_F(MenuBar, HelpEntriesOpenOnePreviewAndOneAboutWindow)
{
    bar()->enableMenuItems();
    for (int i = 0; i < 2; ++i) {
        item("mnuFilePreViewSFZEXport")->trigger();
        item("HelpAbout")->trigger();
    }
    ASSERT_NE(win->sfzPreviewWindow.existing(), nullptr);
    EXPECT_TRUE(win->SFZPreviewSichtbar);
    ASSERT_NE(win->aboutWindow.existing(), nullptr);
    EXPECT_TRUE(win->aboutWindow.existing()->isVisible());
    EXPECT_TRUE(win->questions.isEmpty());
    EXPECT_TRUE(win->messages.isEmpty());
}

TEST_F(MenuBar, EditingEntriesWorkOnTheFocusedTextField)
{
    win->show();
    QApplication::setActiveWindow(win.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    win->btnInstrument->click();
    TextField* name = win->edtFieldInstrumentName;
    name->setFocus();
    name->setText(QStringLiteral("Piano"));
    name->selectAll();
    bar()->enableMenuItems();
    EXPECT_TRUE(item("EditCopy")->isEnabled());
    item("EditCut")->trigger();
    EXPECT_EQ(name->text(), QString());
    // Where the platform has a clipboard, the cut text comes back. Opening
    // the menu refreshes the entries first.
    if (QGuiApplication::clipboard()->text() == QStringLiteral("Piano")) {
        bar()->enableMenuItems();
        item("EditPaste")->trigger();
        EXPECT_EQ(name->text(), QStringLiteral("Piano"));
    }
    name->setText(QStringLiteral("Piano"));
    name->setSelection(0, 2);
    bar()->enableMenuItems();
    item("EditClear")->trigger();
    EXPECT_EQ(name->text(), QStringLiteral("ano"));

    win->Canvas1->setFocus();
    bar()->enableMenuItems();
    for (const char* n : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"})
        EXPECT_FALSE(item(n)->isEnabled()) << n;
}

TEST_F(MenuBar, ExitQuitsTheApplication)
{
    QTimer::singleShot(0, &app, [this] { item("FileQuit")->trigger(); });
    QTimer guard; // a quit that does not happen fails instead of hanging
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &app, [this] { app.exit(1); });
    guard.start(5000);
    EXPECT_EQ(app.exec(), 0);
}

TEST_F(MenuBar, ExitAfterARenameOnDiskAsksFirstAndCancelKeepsRunning)
{
    win->instrument.ZoneSamples.emplace_back();
    win->instrument.sampleFilesRenamedOnDisk = true;
    win->show();
    for (const int answer : {2, 1}) { // Cancel, then Don't Save
        win->askAnswers = {answer};
        QTimer::singleShot(0, &app, [this] { item("FileQuit")->trigger(); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &app, [this] { app.exit(7); });
        guard.start(500);
        EXPECT_EQ(app.exec(), answer == 2 ? 7 : 0);
    }
    EXPECT_EQ(win->questions.size(), 2);
}

TEST_F(MenuBar, TheUpdateAddressIsTheServerSettingWithTheFixedPath)
{
    Preferences p;
    EXPECT_EQ(Window1::versionInfoAddress(p), QStringLiteral("https://zonaris.org/resources/downloadversion.txt"));
    const struct {
        const char* stored;
        const char* address;
    } cases[] = {
        {"https://updates.example.net/", "https://updates.example.net/resources/downloadversion.txt"},
        {" https://mirror.example.org ", "https://mirror.example.org/resources/downloadversion.txt"},
        {"http://plain.example.org", "https://zonaris.org/resources/downloadversion.txt"},
        {"not an address", "https://zonaris.org/resources/downloadversion.txt"},
    };
    for (const auto& c : cases) {
        MemoryStore store;
        store.entries.insert(QStringLiteral("updateserver"), QString::fromLatin1(c.stored));
        Preferences read;
        PreferencesStore::ReadRegistry(read, store);
        EXPECT_EQ(Window1::versionInfoAddress(read), QLatin1String(c.address)) << c.stored;
    }
}

} // namespace
