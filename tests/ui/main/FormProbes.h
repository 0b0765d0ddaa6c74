#pragma once

#include "ui/main/FormControls.h"
#include "ui/main/Window1.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

// Reading a control back from the real form: where it stands, on which page
// of the field panel, and what it shows.
namespace FormProbes {

inline QRect formRect(const Window1& win, const QWidget* w)
{
    return QRect(w->mapTo(win.form(), QPoint(0, 0)), w->size());
}

// The page of the field panel that holds w, -1 for none.
inline int pageOf(const Window1& win, const QWidget* w)
{
    for (int i = 0; i < win.PagePanel1->count(); ++i)
        if (win.PagePanel1->page(i)->isAncestorOf(w))
            return i;
    return -1;
}

inline QString captionOf(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    return {};
}

} // namespace FormProbes
