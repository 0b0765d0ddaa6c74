#include "ui/tools/MenuBarRename.h"

#include "ui/tools/MenuBarShared.h"

#include <QAction>
#include <QMenu>

#include <stdexcept>

namespace {

using Bar = MenuBarShared::Instance<MenuBarRename>;

} // namespace

MenuBarRename* MenuBarRename::instance()
{
    // A failing build throws out of the constructor: nothing is stored.
    return Bar::get([] { return new MenuBarRename(); });
}

MenuBarRename* MenuBarRename::existingInstance()
{
    return Bar::existing();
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
    title->setObjectName(QStringLiteral("mnuPresets"));
    title->setProperty("AutoEnabled", true);
    title->setVisible(true);
    title->setProperty("Shortcut", QString());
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
    auto* entry = new QAction(this);
    entry->setObjectName(QLatin1String(name));
    entry->setProperty("AutoEnabled", true);
    const QString text = QString::fromUtf8(caption);
    const bool separator = text == QLatin1String("-");
    // A separator keeps no text: some styles draw it beside the line.
    if (!separator)
        entry->setText(text);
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
    return MenuBarShared::child(title, name);
}

QAction* MenuBarRename::item(const QString& name) const
{
    return MenuBarShared::item(*this, name);
}

void MenuBarRename::choose(QAction* action)
{
    if (!action || action->isSeparator())
        return;
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (auto* holder = dynamic_cast<MenuBarRenameHolder*>(window))
        holder->runMenuHandler(action->objectName());
}
