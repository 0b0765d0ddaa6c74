#pragma once

// Connects a control's event to the main window's handler named after the
// control and the event; the handler gets the control first. Private to the
// form's batch files.

#include "ui/main/Window1.h"

#include <exception>

namespace Hooks {

// Runs a handler so that no exception leaves the event dispatch: a failure
// is shown as a message and the handler's result stays as it was.
template <class F>
void safely(Window1* w, F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        w->showMessage(QStringLiteral("The action could not be completed."), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        w->showMessage(QStringLiteral("The action could not be completed."));
    }
}

inline void keyDown(Window1* w, TextField* f, bool (Window1::*h)(TextField*, const QString&))
{
    QObject::connect(f, &TextField::keyDown, w, [w, f, h](const QString& key, bool& consumed) {
        safely(w, [&] { consumed = (w->*h)(f, key); });
    });
}

inline void mouseDown(Window1* w, TextField* f, bool (Window1::*h)(TextField*, int, int))
{
    QObject::connect(f, &TextField::mouseDown, w, [w, f, h](int x, int y, bool& consumed) {
        safely(w, [&] { consumed = (w->*h)(f, x, y); });
    });
}

inline void mouseDown(Window1* w, Label* l, bool (Window1::*h)(Label*, int, int))
{
    QObject::connect(l, &Label::mouseDown, w, [w, l, h](int x, int y, bool& consumed) {
        safely(w, [&] { consumed = (w->*h)(l, x, y); });
    });
}

inline void mouseDown(Window1* w, Canvas* c, bool (Window1::*h)(Canvas*, int, int))
{
    QObject::connect(c, &Canvas::mouseDown, w, [w, c, h](int x, int y, bool& consumed) {
        safely(w, [&] { consumed = (w->*h)(c, x, y); });
    });
}

inline void paint(Window1* w, Canvas* c, void (Window1::*h)(Canvas*, QPainter&))
{
    QObject::connect(c, &Canvas::paint, w, [w, c, h](QPainter& g) { safely(w, [&] { (w->*h)(c, g); }); });
}

inline void textChange(Window1* w, TextField* f, void (Window1::*h)(TextField*))
{
    QObject::connect(f, &QLineEdit::textChanged, w, [w, f, h] { safely(w, [&] { (w->*h)(f); }); });
}

inline void mouseEnter(Window1* w, TextField* f, void (Window1::*h)(TextField*))
{
    QObject::connect(f, &TextField::mouseEnter, w, [w, f, h] { safely(w, [&] { (w->*h)(f); }); });
}

// A tool bar button takes no focus, so a field typed in is not left by it.
inline void action(Window1* w, BevelButton* b, void (Window1::*h)(BevelButton*))
{
    QObject::connect(b, &QToolButton::clicked, w, [w, b, h] {
        safely(w, [&] {
            w->commitBeforeCommand();
            (w->*h)(b);
        });
    });
}

inline void action(Window1* w, RadioButton* b, void (Window1::*h)(RadioButton*))
{
    QObject::connect(b, &QRadioButton::clicked, w, [w, b, h] { safely(w, [&] { (w->*h)(b); }); });
}

inline void action(Window1* w, DisclosureTriangle* t, void (Window1::*h)(DisclosureTriangle*))
{
    QObject::connect(t, &DisclosureTriangle::action, w, [w, t, h] { safely(w, [&] { (w->*h)(t); }); });
}

inline void change(Window1* w, PopupMenu* m, void (Window1::*h)(PopupMenu*))
{
    QObject::connect(m, &PopupMenu::change, w, [w, m, h] { safely(w, [&] { (w->*h)(m); }); });
}

inline void gotFocus(Window1* w, PopupMenu* m, void (Window1::*h)(PopupMenu*))
{
    QObject::connect(m, &PopupMenu::gotFocus, w, [w, m, h] { safely(w, [&] { (w->*h)(m); }); });
}

inline void upDown(Window1* w, UpDownArrows* a, void (Window1::*up)(UpDownArrows*),
                   void (Window1::*down)(UpDownArrows*))
{
    QObject::connect(a, &UpDownArrows::up, w, [w, a, up] { safely(w, [&] { (w->*up)(a); }); });
    QObject::connect(a, &UpDownArrows::down, w, [w, a, down] { safely(w, [&] { (w->*down)(a); }); });
}

} // namespace Hooks
