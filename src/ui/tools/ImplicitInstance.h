#pragma once

#include <QPointer>
#include <QWidget>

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
    ~ImplicitInstance() { delete m_window.data(); }

    // The open window; make() builds a new one when none is open.
    template <class Make>
    T* get(Make make)
    {
        if (!m_window) {
            T* window = make();
            window->setAttribute(Qt::WA_DeleteOnClose);
            m_window = window;
        }
        return static_cast<T*>(m_window.data());
    }

    // The open window, nullptr when there is none.
    T* existing() const { return static_cast<T*>(m_window.data()); }

private:
    QPointer<QWidget> m_window;
};
