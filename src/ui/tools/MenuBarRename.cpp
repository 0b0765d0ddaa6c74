/*
 * Builds the one rename menu bar on request and hands its commands to whichever window holds it.
 * The constructor fills the Presets menu entry by entry; a triggered entry goes through choose,
 * which passes the entry's object name to the holder window. Names therefore serve both for lookup
 * and as command keys.
 */
#include "ui/tools/MenuBarRename.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

#include <stdexcept>

namespace {

// Clears itself when the bar is deleted, for instance along with a parent window, so instance()
// then builds a new one.
QPointer<MenuBarRename> g_instance;

void destroyInstance()
{
    delete g_instance.data();
}

} // namespace

MenuBarRename* MenuBarRename::instance()
{
    if (g_instance)
        return g_instance.data();
    // A failing build throws out of the constructor: nothing is stored.
    auto* bar = new MenuBarRename();
    g_instance = bar;
    // Registered once per run even if the bar is rebuilt: destroyInstance reads the pointer when
    // it runs, and deleting null does nothing.
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        // Widgets must go while the application object still exists.
        qAddPostRoutine(destroyInstance);
        cleanupRegistered = true;
    }
    return bar;
}

MenuBarRename* MenuBarRename::existingInstance()
{
    return g_instance.data();
}

MenuBarRename::MenuBarRename() : QMenuBar(nullptr)
{
    setObjectName(QStringLiteral("MenuBarRename"));
    // The bar moves between windows; it draws inside the one that holds it.
    setNativeMenuBar(false);
    Constructor();
}

void MenuBarRename::Constructor()
{
    Untitled0();
}

void MenuBarRename::Untitled0()
{
    auto* menu = new QMenu(QStringLiteral("Presets"), this);
    menu->setObjectName(QStringLiteral("mnuPresets"));
    QAction* title = menu->menuAction();
    // item() compares the names of actions, so the title needs the name as well as the menu.
    title->setObjectName(QStringLiteral("mnuPresets"));
    title->setProperty("AutoEnabled", true);
    title->setVisible(true);
    title->setProperty("Shortcut", QString());
    // Must come before the entries: addEntry finds the menu through the bar's own actions.
    addMenu(menu);

    addEntry("PresetsResetfields", "Reset fields");
    addEntry("UntitledMenu3", "-");
    addEntry("mnu_wav2flac", ".wav -> .flac");
    addEntry("mnu_flac2wav", ".flac -> .wav");
    addEntry("UntitledMenu2", "-");
    addEntry("PresetsSampleRootKeyName", "Sample_RootKeyName");
    addEntry("PresetsSamplexLayerRootKey", "Sample_xLayer_RootKey");
}

void MenuBarRename::addEntry(const char* name, const char* caption)
{
    // The bar owns the entry, as adding it to the menu passes no ownership.
    auto* entry = new QAction(this);
    entry->setObjectName(QLatin1String(name));
    entry->setProperty("AutoEnabled", true);
    const QString text = QString::fromUtf8(caption);
    entry->setText(text);
    // A caption of "-" makes a separator, which gets neither the Shortcut property nor a
    // connection.
    const bool separator = text == QLatin1String("-");
    entry->setSeparator(separator);
    entry->setVisible(true);
    if (!separator)
        entry->setProperty("Shortcut", QString());
    // Looked up afresh for every entry, as the menu is found by name.
    QAction* title = item(QStringLiteral("mnuPresets"));
    if (!title || !title->menu()) {
        delete entry;
        throw std::runtime_error("rename menu bar has no Presets menu");
    }
    title->menu()->addAction(entry);
    if (!separator)
        connect(entry, &QAction::triggered, this, [this, entry] { choose(entry); });
}

QAction* MenuBarRename::Child(QAction* title, const QString& name)
{
    if (!title || !title->menu())
        return nullptr;
    for (QAction* a : title->menu()->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QAction* MenuBarRename::item(const QString& name) const
{
    // A title is compared before its own entries, so it wins over an entry of the same name.
    for (QAction* title : actions()) {
        if (title->objectName() == name)
            return title;
        if (QAction* entry = Child(title, name))
            return entry;
    }
    return nullptr;
}

void MenuBarRename::choose(QAction* action)
{
    if (!action || action->isSeparator())
        return;
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    // The holder interface is no QWidget, so this casts across to it; without a parent, or in a
    // window that does not implement it, the choice is dropped.
    if (auto* holder = dynamic_cast<MenuBarRenameHolder*>(window))
        holder->runMenuHandler(action->objectName());
}
