#pragma once

#include <QMenuBar>
#include <QString>

class QAction;

// A window that answers the rename bar's commands by item name.
class MenuBarRenameHolder {
public:
    virtual ~MenuBarRenameHolder() = default;
    // False when the window has no handler for the item.
    virtual bool runMenuHandler(const QString& itemName) = 0;
};

// The rename window's menu bar: one menu "Presets" with five commands and two
// separators. One bar serves every rename window of the run; the window that
// holds it answers its commands. Items are QActions named as the commands;
// the menu's title is its QMenu's menuAction, named "mnuPresets".
class MenuBarRename : public QMenuBar {
    Q_OBJECT
public:
    // The run's one bar, built on the first request; a failed build stores
    // nothing, so the next request builds again.
    static MenuBarRename* instance();
    static MenuBarRename* existingInstance();

    // The menu title or an entry, by name; nullptr for none.
    QAction* item(const QString& name) const;
    // The entry of that name in the title's menu; nullptr for none.
    static QAction* Child(QAction* title, const QString& name);
    // Runs the item's handler in the window that holds the bar.
    void choose(QAction* action);

    // The menu builder.
    void Untitled0();

private:
    MenuBarRename();
    void Constructor();
    void addEntry(const char* name, const char* caption);
};
