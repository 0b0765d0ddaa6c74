#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QString>

// What the run's menu bars share: the one bar of each kind, and the lookup of
// their items by name.
namespace MenuBarShared {

// The run's one bar of type T, built by make() on the first request and again
// after a failed build (a throwing make() stores nothing). Whatever is left is
// deleted while the application object still exists.
template <class T>
class Instance {
public:
    template <class Make>
    static T* get(Make make)
    {
        if (s_bar)
            return s_bar.data();
        T* bar = make();
        s_bar = bar;
        static bool cleanupRegistered = false;
        if (!cleanupRegistered) {
            // Widgets must go while the application object still exists.
            qAddPostRoutine(destroy);
            cleanupRegistered = true;
        }
        return bar;
    }

    static T* existing() { return s_bar.data(); }

private:
    static void destroy() { delete s_bar.data(); }
    inline static QPointer<T> s_bar;
};

// The entry of that name in the title's menu; nullptr for none.
inline QAction* child(QAction* title, const QString& name)
{
    if (!title || !title->menu())
        return nullptr;
    for (QAction* a : title->menu()->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// A menu title of the bar or an entry of one of its menus, by name.
inline QAction* item(const QMenuBar& bar, const QString& name)
{
    for (QAction* title : bar.actions()) {
        if (title->objectName() == name)
            return title;
        if (QAction* entry = child(title, name))
            return entry;
    }
    return nullptr;
}

} // namespace MenuBarShared
