#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace ImplicitInstanceDetail {

// Tells a slot's watcher when the window it watches is shown or hidden by
// the program; the window's own moves between desktops are not told.
class ShowWatch : public QObject {
public:
    ShowWatch(QWidget* window, std::weak_ptr<std::function<void(bool)>> watch)
        : QObject(window), m_watch(std::move(watch))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool shown = event->type() == QEvent::Show;
        if ((shown || event->type() == QEvent::Hide) && !event->spontaneous())
            if (const std::shared_ptr<std::function<void(bool)>> watch = m_watch.lock())
                (*watch)(shown);
        return false;
    }

private:
    std::weak_ptr<std::function<void(bool)>> m_watch;
};

} // namespace ImplicitInstanceDetail

// The one instance of a window class: the open window, or a new one made on
// first use and again after the last one was closed. Windows made through it
// delete themselves on close; whatever is still open when the slot goes is
// deleted with it (without a close event, so it reaches back into nothing).
// T need only be complete where get() and existing() are used.
template <class T>
class ImplicitInstance {
public:
    ImplicitInstance() = default;
    ImplicitInstance(const ImplicitInstance&) = delete;
    ImplicitInstance& operator=(const ImplicitInstance&) = delete;
    ~ImplicitInstance()
    {
        m_watch.reset(); // the watcher hears nothing of the slot's own end
        delete m_window.data();
    }

    // The open window; make() builds a new one when none is open.
    template <class Make>
    T* get(Make make)
    {
        if (!m_window) {
            T* window = make();
            window->setAttribute(Qt::WA_DeleteOnClose);
            if (m_watch)
                new ImplicitInstanceDetail::ShowWatch(window, m_watch);
            m_window = window;
        }
        return static_cast<T*>(m_window.data());
    }

    // The open window, nullptr when there is none.
    T* existing() const { return static_cast<T*>(m_window.data()); }

    // watch(true) each time a window made from now on is shown, watch(false)
    // each time it is hidden (closed, as a rule), both by the program.
    void watchShowing(std::function<void(bool shown)> watch)
    {
        m_watch = std::make_shared<std::function<void(bool)>>(std::move(watch));
    }

private:
    QPointer<QWidget> m_window;
    std::shared_ptr<std::function<void(bool)>> m_watch;
};
