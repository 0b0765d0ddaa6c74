#pragma once

#include <QObject>

class QKeyEvent;
class QMenuBar;

// A focused text field takes the Ctrl keys of its desktop's key bindings
// (Ctrl+U clears its line on some), so menu shortcuts would do nothing while
// the user types into the panel. This filter hands a menu
// shortcut to the menu instead, whichever control of the bar's window has the
// focus, and leaves the keys a text field needs for its text: select all,
// copy, cut, paste, undo, redo and the cursor keys.
class MenuShortcutsOverFields : public QObject {
public:
    // Watches the application's events for the bar's window.
    explicit MenuShortcutsOverFields(QMenuBar* bar);

    // Whether the key, pressed in the widget, goes to the menu.
    bool goesToTheMenu(QObject* receiver, const QKeyEvent& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* m_bar;
};
