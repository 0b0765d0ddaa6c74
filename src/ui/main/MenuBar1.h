#pragma once

#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

// A window that binds the menu bar's commands to handlers by item name. The
// bar runs the handler of the window that holds it.
class MenuHandlerRegistry {
public:
    virtual ~MenuHandlerRegistry() = default;

    // The handler gets the chosen item's index (0 for an item without one).
    using Handler = std::function<bool(int index)>;

    // Binds a handler to an item name. An unavailable command keeps its item
    // disabled.
    void AddMenuHandler(const QString& itemName, Handler handler, bool available = true);
    bool hasMenuHandler(const QString& itemName) const;
    bool menuHandlerAvailable(const QString& itemName) const;
    // Every registered name, in registration order.
    const QStringList& menuHandlerNames() const { return m_order; }
    // Runs the handler bound to the name; false when there is none or it is
    // unavailable. The handler's own result goes to *result.
    bool runMenuHandler(const QString& itemName, int index, bool* result = nullptr);

    // The window's own enabling, after the automatic one.
    virtual void Event_EnableMenuItems() {}

private:
    struct Entry {
        Handler handler;
        bool available = false;
    };
    QStringList m_order;
    QHash<QString, Entry> m_handlers;
};

// The application's one menu bar: File, Edit, Tools and Help. Items are
// QActions named as the commands are (objectName); a menu's title is its
// QMenu's menuAction, named like the QMenu. Each action carries the values
// of its row in the menu table (the builders' addEntry calls) as
// properties: "AutoEnabled", "Shortcut" (the shortcut text, "Cmd" for
// Ctrl), "MenuKind" ("MenuItem", "QuitMenuItem", "PrefsMenuItem",
// "ApplicationMenuItem") and, on the one indexed item, "Index".
//
// Enabling: before a menu opens, and whenever the window holding the bar
// becomes active, every command is enabled when the holder has an available
// handler for it; then the holder's Event_EnableMenuItems runs.
class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    // The run's one bar, built on the first request. A failed build stores
    // nothing, so the next request builds again.
    static MenuBar1* instance();
    // The bar if one is built, else nullptr.
    static MenuBar1* existingInstance();

    // Any object of the bar by name: a menu title or an entry.
    QAction* item(const QString& name) const;
    // A menu by the name of its title object ("FileMenu", ...).
    QMenu* menuNamed(const QString& titleName) const;
    // The entry of that name among a title's children; nullptr for none.
    static QAction* Child(QAction* title, const QString& name);

    // The holder's registry: the window the bar is the menu bar of.
    MenuHandlerRegistry* holder() const;
    // The automatic enabling, then the holder's own.
    void enableMenuItems();
    // Runs the item as if the user chose it, enabled or not (tests and the
    // trigger of every action).
    void choose(QAction* action);

    // The four builders, in the order the constructor runs them.
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    MenuBar1();
    void Constructor();

    // Makes a menu title and appends it to the bar.
    void addTitle(const char* name, const char* caption);
    // Makes an entry and appends it to the title found by name. A caption
    // "-" is a separator; shortcut nullptr: not set (separators).
    void addEntry(const char* titleName, const char* name, const char* kind, const char* caption,
                  const char* shortcut, int index = -1);

    QPointer<QObject> m_watchedWindow;
};
