#pragma once

// Connects a control's event to the main window's handler named after the
// control and the event; the handler gets the control first. Private to the
// form's batch files.

#include "ui/main/Window1.h"

namespace Hooks {

inline void keyDown(Window1* w, TextField* f, bool (Window1::*h)(TextField*, const QString&))
{
    QObject::connect(f, &TextField::keyDown, w,
                     [w, f, h](const QString& key, bool& consumed) { consumed = (w->*h)(f, key); });
}

inline void mouseDown(Window1* w, TextField* f, bool (Window1::*h)(TextField*, int, int))
{
    QObject::connect(f, &TextField::mouseDown, w,
                     [w, f, h](int x, int y, bool& consumed) { consumed = (w->*h)(f, x, y); });
}

inline void mouseDown(Window1* w, Label* l, bool (Window1::*h)(Label*, int, int))
{
    QObject::connect(l, &Label::mouseDown, w,
                     [w, l, h](int x, int y, bool& consumed) { consumed = (w->*h)(l, x, y); });
}

inline void textChange(Window1* w, TextField* f, void (Window1::*h)(TextField*))
{
    QObject::connect(f, &QLineEdit::textChanged, w, [w, f, h] { (w->*h)(f); });
}

inline void mouseEnter(Window1* w, TextField* f, void (Window1::*h)(TextField*))
{
    QObject::connect(f, &TextField::mouseEnter, w, [w, f, h] { (w->*h)(f); });
}

inline void action(Window1* w, BevelButton* b, void (Window1::*h)(BevelButton*))
{
    QObject::connect(b, &QToolButton::clicked, w, [w, b, h] { (w->*h)(b); });
}

inline void action(Window1* w, RadioButton* b, void (Window1::*h)(RadioButton*))
{
    QObject::connect(b, &QRadioButton::clicked, w, [w, b, h] { (w->*h)(b); });
}

inline void upDown(Window1* w, UpDownArrows* a, void (Window1::*up)(UpDownArrows*),
                   void (Window1::*down)(UpDownArrows*))
{
    QObject::connect(a, &UpDownArrows::up, w, [w, a, up] { (w->*up)(a); });
    QObject::connect(a, &UpDownArrows::down, w, [w, a, down] { (w->*down)(a); });
}

} // namespace Hooks
