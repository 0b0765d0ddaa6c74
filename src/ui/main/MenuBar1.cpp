// The application's menu bar: its four menus with every entry's name,
// caption, shortcut and kind, the automatic enabling of the entries and the
// dispatch of a chosen entry to the handler its window registered.
#include "ui/main/MenuBar1.h"

#include "ui/main/MenuShortcutsOverFields.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <stdexcept>

// ---- MenuHandlerRegistry ----

void MenuHandlerRegistry::AddMenuHandler(const QString& itemName, Handler handler, bool available)
{
    // Registering a name again replaces its handler and availability but keeps its first place in
    // m_order, which so holds no name twice.
    if (!m_handlers.contains(itemName))
        m_order << itemName;
    m_handlers.insert(itemName, Entry{std::move(handler), available});
}

bool MenuHandlerRegistry::hasMenuHandler(const QString& itemName) const
{
    return m_handlers.contains(itemName);
}

// Three things must hold: the name is registered, it was registered as available, and its handler
// is not an empty function. runMenuHandler relies on the last one, since calling an empty
// std::function throws.
bool MenuHandlerRegistry::menuHandlerAvailable(const QString& itemName) const
{
    const auto it = m_handlers.constFind(itemName);
    return it != m_handlers.cend() && it->available && it->handler;
}

// The return value tells whether a handler ran; the handler's own answer goes to result. When
// nothing ran, result is left untouched, so a caller that reads it must set it beforehand or check
// the return value.
bool MenuHandlerRegistry::runMenuHandler(const QString& itemName, int index, bool* result)
{
    if (!menuHandlerAvailable(itemName))
        return false;
    // A copy: the handler may register anew while it runs.
    const Handler handler = m_handlers.value(itemName).handler;
    const bool r = handler(index);
    if (result)
        *result = r;
    return true;
}

// ---- MenuBar1 ----

namespace {

// Becomes null by itself when the bar is deleted elsewhere, for example along with the window that
// holds it. The cleanup then deletes null, which does nothing, and instance() builds a new bar.
QPointer<MenuBar1> g_instance;

void destroyInstance()
{
    delete g_instance.data();
}

// The shortcut texts name the command key "Cmd"; here it is Ctrl.
QKeySequence keySequenceOf(const QString& text)
{
    // "Cmd+Shift+S" becomes "Ctrl+Shift+S". The portable format keeps the parsing independent of
    // the user's language, and an empty text gives an empty sequence, that is, no shortcut.
    QString portable = text;
    portable.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
    return QKeySequence::fromString(portable, QKeySequence::PortableText);
}

// On macOS, Qt moves entries with one of these roles into the application menu. The others get
// NoRole explicitly, because a new action's default role lets Qt guess from the caption and could
// move an entry that merely sounds like settings or quitting.
QAction::MenuRole roleOf(const QString& kind)
{
    if (kind == QLatin1String("QuitMenuItem"))
        return QAction::QuitRole;
    if (kind == QLatin1String("PrefsMenuItem"))
        return QAction::PreferencesRole;
    if (kind == QLatin1String("ApplicationMenuItem"))
        return QAction::ApplicationSpecificRole;
    return QAction::NoRole;
}

// ---- the five standard editing entries act on the focused text field ----

bool isEditingEntry(const QString& name)
{
    // These names must match the ones Untitled1() gives its entries. An entry named here is
    // enabled and run by the bar itself, without the window's registry.
    return name == QLatin1String("EditUndo") || name == QLatin1String("EditCut") ||
        name == QLatin1String("EditCopy") || name == QLatin1String("EditPaste") ||
        name == QLatin1String("EditClear");
}

// A snapshot of the focused widget, taken on construction. The three classes do not derive from
// one another, so at most one pointer is set; subclasses such as TextField count as their base.
// Make a new one for each query, since the focus can move and the pointers do not follow it.
struct FocusedText {
    QLineEdit* line = nullptr;
    QPlainTextEdit* plain = nullptr;
    QTextEdit* rich = nullptr;

    FocusedText()
    {
        QWidget* w = QApplication::focusWidget();
        line = qobject_cast<QLineEdit*>(w);
        plain = qobject_cast<QPlainTextEdit*>(w);
        rich = qobject_cast<QTextEdit*>(w);
    }
    bool any() const { return line || plain || rich; }
    bool readOnly() const
    {
        // No field counts as read-only, so nothing that changes text is offered without one.
        return line ? line->isReadOnly() : plain ? plain->isReadOnly() : rich ? rich->isReadOnly() : true;
    }
    bool hasSelection() const
    {
        if (line)
            return line->hasSelectedText();
        if (plain)
            return plain->textCursor().hasSelection();
        return rich && rich->textCursor().hasSelection();
    }
    bool canUndo() const
    {
        if (line)
            return line->isUndoAvailable();
        if (plain)
            return plain->document()->isUndoAvailable();
        return rich && rich->document()->isUndoAvailable();
    }
};

// Copy is the one entry that also works in a read-only field. Paste asks for text on the
// clipboard, so a picture alone leaves it disabled. Any other name falls through to the rule for
// cut and clear, so callers check isEditingEntry first.
bool editingEntryEnabled(const QString& name)
{
    const FocusedText f;
    if (!f.any())
        return false;
    if (name == QLatin1String("EditUndo"))
        return !f.readOnly() && f.canUndo();
    if (name == QLatin1String("EditCopy"))
        return f.hasSelection();
    if (name == QLatin1String("EditPaste"))
        return !f.readOnly() && !QGuiApplication::clipboard()->text().isEmpty();
    return !f.readOnly() && f.hasSelection(); // cut, clear
}

void runEditingEntry(const QString& name)
{
    const FocusedText f;
    // Checked again here, because the entry's enabled state dates from the last refresh, and the
    // focus, selection or clipboard may have changed since.
    if (!f.any() || !editingEntryEnabled(name))
        return;
    // del() removes the selection if there is one, but otherwise the character after the caret;
    // the check above makes sure of a selection. For the other two, textCursor() returns a copy,
    // yet removing text through it edits the document itself.
    auto removeSelection = [&f] {
        if (f.line)
            f.line->del();
        else if (f.plain)
            f.plain->textCursor().removeSelectedText();
        else
            f.rich->textCursor().removeSelectedText();
    };
    if (name == QLatin1String("EditUndo"))
        f.line ? f.line->undo() : f.plain ? f.plain->undo() : f.rich->undo();
    else if (name == QLatin1String("EditCut"))
        f.line ? f.line->cut() : f.plain ? f.plain->cut() : f.rich->cut();
    else if (name == QLatin1String("EditCopy"))
        f.line ? f.line->copy() : f.plain ? f.plain->copy() : f.rich->copy();
    else if (name == QLatin1String("EditPaste"))
        f.line ? f.line->paste() : f.plain ? f.plain->paste() : f.rich->paste();
    else
        removeSelection();
}

} // namespace

// Builds the bar on the first call, and again if the earlier one has been deleted. g_instance is
// set only once the constructor has returned, so code that runs during construction must not call
// this: it would start a second bar.
MenuBar1* MenuBar1::instance()
{
    if (g_instance)
        return g_instance.data();
    // A failing build throws out of the constructor: nothing is stored.
    auto* bar = new MenuBar1();
    g_instance = bar;
    // Static, so that a rebuilt bar does not register the cleanup a second time.
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        // Widgets must go while the application object still exists.
        qAddPostRoutine(destroyInstance);
        cleanupRegistered = true;
    }
    return bar;
}

// Never builds a bar: null before the first instance() call and after the bar is gone.
MenuBar1* MenuBar1::existingInstance()
{
    return g_instance.data();
}

MenuBar1::MenuBar1() : QMenuBar(nullptr)
{
    setObjectName(QStringLiteral("MenuBar1"));
    Constructor();
    new MenuShortcutsOverFields(this);
}

// The order of the calls is the order of the menus from left to right.
void MenuBar1::Constructor()
{
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

// Must run before the addEntry calls for the same menu, which find it by the object name set on
// its title action.
void MenuBar1::addTitle(const char* name, const char* caption)
{
    auto* menu = new QMenu(QString::fromUtf8(caption), this);
    menu->setObjectName(QLatin1String(name));
    QAction* title = menu->menuAction();
    title->setObjectName(QLatin1String(name));
    title->setProperty("AutoEnabled", true);
    title->setProperty("MenuKind", QStringLiteral("MenuItem"));
    title->setVisible(true);
    title->setProperty("Shortcut", QString());
    // Refreshes the enabling just before the menu opens, so the user sees the state of that
    // moment.
    connect(menu, &QMenu::aboutToShow, this, &MenuBar1::enableMenuItems);
    addMenu(menu);
}

// Builds one entry and appends it to its menu, so the order of the calls is the order shown. The
// name is the key under which a window registers its handler; renaming it here alone leaves the
// entry disabled. The bar owns the entry, as adding an action to a menu does not pass ownership.
void MenuBar1::addEntry(const char* titleName, const char* name, const char* kind, const char* caption,
                        const char* shortcut, int index)
{
    const QString kindText = QLatin1String(kind);
    auto* entry = new QAction(this);
    entry->setObjectName(QLatin1String(name));
    entry->setProperty("AutoEnabled", true);
    if (index >= 0)
        entry->setProperty("Index", index);
    const QString text = QString::fromUtf8(caption);
    entry->setText(text);
    // The caption "-" makes a separator, which is never connected to choose() and is skipped when
    // entries are enabled.
    if (text == QLatin1String("-"))
        entry->setSeparator(true);
    entry->setVisible(true);
    entry->setProperty("MenuKind", kindText);
    entry->setMenuRole(roleOf(kindText));
    // Null leaves the Shortcut property unset, as for separators; an empty text sets it, but
    // assigns no key.
    if (shortcut) {
        const QString shortcutText = QString::fromUtf8(shortcut);
        entry->setProperty("Shortcut", shortcutText);
        entry->setShortcut(keySequenceOf(shortcutText));
    }
    QMenu* menu = menuNamed(QLatin1String(titleName));
    // Reached when addTitle has not run for this name. The exception leaves the constructor, so
    // instance() passes it on to its caller.
    if (!menu) {
        delete entry;
        throw std::runtime_error(std::string("menu bar has no menu ") + titleName);
    }
    menu->addAction(entry);
    if (!entry->isSeparator())
        connect(entry, &QAction::triggered, this, [this, entry] { choose(entry); });
}

void MenuBar1::Untitled0()
{
    const char* m = "FileMenu";
    addTitle(m, "&File");
    addEntry(m, "FileNewMultisample", "MenuItem", "New SFZ instrument", "");
    addEntry(m, "FileOpenMultisample", "MenuItem", "Open SFZ instrument...", "Cmd+O");
    addEntry(m, "FileSaveMultisample", "MenuItem", "Save SFZ instrument", "Cmd+S");
    addEntry(m, "FileSaveas", "MenuItem", "Save SFZ instrument as...", "");
    addEntry(m, "FileSaveSFZinstrumentwithsamples", "MenuItem", "Save SFZ instrument with samples...", "");
    addEntry(m, "UntitledMenu14", "MenuItem", "-", nullptr);
    addEntry(m, "FileExportGroupasSFZinstrument", "MenuItem", "Export current group as SFZ instrument...", "");
    addEntry(m, "UntitledSeparator1", "MenuItem", "-", nullptr);
    addEntry(m, "FileExportdspresetfile", "MenuItem", "Export dspreset XML (DecentSampler)...", "");
    addEntry(m, "UntitledSeparator0", "MenuItem", "-", nullptr);
    addEntry(m, "FileImportEXS24", "MenuItem", "Import EXS24 instrument...", "");
    addEntry(m, "UntitledMenu13", "MenuItem", "-", nullptr);
    // Needs no handler from the window: choose() and enableMenuItems() both treat this name apart.
    addEntry(m, "FileQuit", "QuitMenuItem", "E&xit", "Cmd+Q");
}

void MenuBar1::Untitled1()
{
    const char* m = "EditMenu";
    addTitle(m, "&Edit");
    addEntry(m, "EditUndo", "MenuItem", "&Undo", "Cmd+Z");
    addEntry(m, "UntitledMenu11", "MenuItem", "-", nullptr);
    addEntry(m, "EditCut", "MenuItem", "Cu&t", "Cmd+X");
    addEntry(m, "EditCopy", "MenuItem", "&Copy", "Cmd+C");
    addEntry(m, "EditPaste", "MenuItem", "&Paste", "Cmd+V");
    addEntry(m, "EditClear", "MenuItem", "Clear", "");
    addEntry(m, "UntitledMenu10", "MenuItem", "-", nullptr);
    addEntry(m, "EditNewZoneSample", "MenuItem", "New zone / sample", "Cmd+N");
    // Key names are read without regard to case, so this is the same as Ctrl+G.
    addEntry(m, "EditNewGroup", "MenuItem", "New group", "Cmd+g");
    addEntry(m, "EditDeleteZone", "MenuItem", "Delete zone", "");
    addEntry(m, "EditDeleteGroup", "MenuItem", "Delete group", "");
    addEntry(m, "EditDeleteallzonesfromgroup", "MenuItem", "Delete all zones from group", "");
    addEntry(m, "EditRemoveallunusedgroups", "MenuItem", "Remove all unused groups", "");
    addEntry(m, "UntitledMenu9", "MenuItem", "-", nullptr);
    // The 1 is stored as the Index property and reaches the handler as its argument; an entry
    // without that property passes 0.
    addEntry(m, "EditEditextendedparameters", "MenuItem", "Edit extended parameters", "Cmd+E", 1);
    addEntry(m, "EditRemovaallextendedparameters", "MenuItem", "Remove all extended parameters (all zones/groups)",
             "");
    addEntry(m, "UntitledMenu8", "MenuItem", "-", nullptr);
    addEntry(m, "EditConvertoffsetpathtofullpathnames", "MenuItem", "Convert offset path to full pathnames", "");
    addEntry(m, "EditSetoverwriteglobalfolderforallzones", "MenuItem", "Set / overwrite global path for all zones",
             "");
}

void MenuBar1::Untitled2()
{
    const char* m = "ToolsMenu";
    addTitle(m, "Tools");
    addEntry(m, "ToolsFillemptykeyzones", "MenuItem", "Fill empty key zones - up/down", "Cmd+F");
    addEntry(m, "ToolsFillemptykeyzonesUp", "MenuItem", "Fill empty key zones - up", "Cmd+U");
    addEntry(m, "ToolsFillemptykeyzonesDown", "MenuItem", "Fill empty key zones - down", "Cmd+D");
    addEntry(m, "ToolsFixkeyrangestorootkey", "MenuItem", "Fix key ranges to root key", "Cmd+R");
    addEntry(m, "UntitledMenu6", "MenuItem", "-", nullptr);
    // Shortcuts must differ across all the menus, since Qt triggers neither of two actions that
    // share one. Shift is enough to tell this from the Cmd+S of the File menu.
    addEntry(m, "ToolsSortItem", "MenuItem", "Sort zones by pitch and velocity", "Cmd+Shift+S");
    addEntry(m, "UntitledSeparator", "MenuItem", "-", nullptr);
    addEntry(m, "ToolsMovezonestonewgroup", "MenuItem", "Move zones to new group", "");
    addEntry(m, "ToolsKeyshiftzones", "MenuItem", "Transpose / key shift zones", "");
    addEntry(m, "ToolsTuneFinetunezones", "MenuItem", "Tune / Fine tune zones", "");
    addEntry(m, "ToolsRearrangevelocitysplits", "MenuItem", "Rearrange velocity splits", "Cmd+Shift+R");
    addEntry(m, "ToolsConvertGroupVelocitytoZones", "MenuItem", "Trim group velocity range to zones", "Cmd+Shift+T");
    addEntry(m, "ToolsSetgroupvelocitytofullrange", "MenuItem", "Set group velocity to full range", "");
    addEntry(m, "UntitledMenu5", "MenuItem", "-", nullptr);
    addEntry(m, "ToolsUpdateloopinfofromwavheader", "MenuItem", "Read start/end/loop/root key/tune from wav header",
             "");
    addEntry(m, "ToolsRemovestartendloopinformation", "MenuItem",
             "Remove start/end/loop/oneshot/const.pitch/tune information", "");
    addEntry(m, "ToolsActivateoneshotconstantpitchforallzones", "MenuItem",
             "Activate one shot / constant pitch for all zones", "");
    addEntry(m, "UntitledMenu4", "MenuItem", "-", nullptr);
    addEntry(m, "ToolsReplacetextinfilenamesonlyinternal", "MenuItem", "Rename files / replace text in filenames", "");
    addEntry(m, "ToolsUpdaterootkeyinwavheader", "MenuItem", "Write root keys to wav header", "");
    addEntry(m, "UntitledMenu3", "MenuItem", "-", nullptr);
    addEntry(m, "mnuToolsPreferencesSettings", "PrefsMenuItem", "Preferences / settings", "");
}

void MenuBar1::Untitled3()
{
    const char* m = "HelpMenu";
    addTitle(m, "Help");
    addEntry(m, "mnuFilePreViewSFZEXport", "MenuItem", "Preview SFZ export", "");
    // This kind maps to ApplicationSpecificRole, so on macOS the entry appears in the application
    // menu instead of here.
    addEntry(m, "HelpAbout", "ApplicationMenuItem", "About Zonaris", "");
    addEntry(m, "HelpCheckforupdates", "ApplicationMenuItem", "Check for Updates...", "");
}

QMenu* MenuBar1::menuNamed(const QString& titleName) const
{
    for (QAction* a : actions())
        if (a->menu() && a->objectName() == titleName)
            return a->menu();
    return nullptr;
}

// Looks through the title's direct entries only, not through submenus, and returns null when the
// title is null or has no menu.
QAction* MenuBar1::Child(QAction* title, const QString& name)
{
    if (!title || !title->menu())
        return nullptr;
    for (QAction* a : title->menu()->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Finds titles as well as entries, going through the bar from left to right; the first match wins,
// so a name used twice hides the later one. Null for an unknown name.
QAction* MenuBar1::item(const QString& name) const
{
    for (QAction* title : actions()) {
        if (title->objectName() == name)
            return title;
        if (QAction* entry = Child(title, name))
            return entry;
    }
    return nullptr;
}

// The registry is the top-level window around the bar, provided that it implements
// MenuHandlerRegistry; otherwise, or without a parent, the result is null. It is looked up on each
// call, so after a move to another window the entries follow the new one's handlers.
MenuHandlerRegistry* MenuBar1::holder() const
{
    QWidget* w = parentWidget() ? parentWidget()->window() : nullptr;
    return dynamic_cast<MenuHandlerRegistry*>(w);
}

// Sets each entry from its own rule, then lets the window adjust the result: Event_EnableMenuItems
// comes last, because the loop would overwrite whatever it set before. Without a registry, only
// Quit and the editing entries can be enabled.
void MenuBar1::enableMenuItems()
{
    MenuHandlerRegistry* registry = holder();
    for (QAction* title : actions()) {
        if (!title->menu())
            continue;
        for (QAction* entry : title->menu()->actions()) {
            if (entry->isSeparator())
                continue;
            const QString name = entry->objectName();
            if (name == QLatin1String("FileQuit"))
                entry->setEnabled(true);
            else if (isEditingEntry(name))
                entry->setEnabled(editingEntryEnabled(name));
            else
                entry->setEnabled(registry && registry->menuHandlerAvailable(name));
        }
    }
    if (registry)
        registry->Event_EnableMenuItems();
}

// Quit and the editing entries end here, so a handler registered under one of their names is not
// run from the menu. For the rest, runMenuHandler checks the availability once more, and nothing
// happens if the handler has become unavailable since the last refresh.
void MenuBar1::choose(QAction* action)
{
    if (!action || action->isSeparator())
        return;
    const QString name = action->objectName();
    if (name == QLatin1String("FileQuit")) {
        QCoreApplication::quit();
        return;
    }
    if (isEditingEntry(name)) {
        runEditingEntry(name);
        return;
    }
    if (MenuHandlerRegistry* registry = holder())
        registry->runMenuHandler(name, action->property("Index").toInt());
}

bool MenuBar1::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        // Follow the window that holds the bar: its activation refreshes the
        // enabling, so that shortcuts see the current state.
        QObject* window = parentWidget() ? parentWidget()->window() : nullptr;
        if (window != m_watchedWindow) {
            // The old window is let go first; otherwise its activation would go on reaching this
            // filter after the bar has moved.
            if (m_watchedWindow)
                m_watchedWindow->removeEventFilter(this);
            m_watchedWindow = window;
            if (m_watchedWindow)
                m_watchedWindow->installEventFilter(this);
        }
    }
    return QMenuBar::event(event);
}

bool MenuBar1::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled action ignores its shortcut, so waiting for a menu to open would be too late for
    // the keys. The activation is only observed: it goes on to the base class like any other
    // event.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate)
        enableMenuItems();
    return QMenuBar::eventFilter(watched, event);
}
