#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Acts on the modal dialog of type T (a message box, a file dialog) once it
// is up, from inside its own event loop.
template <class T>
void whenModalShows(std::function<void(T*)> act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            whenModalShows<T>(act);
            return;
        }
        act(dialog);
    });
}
