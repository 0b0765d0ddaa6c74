#include "ui/main/FormAnchors.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

FormAnchors::FormAnchors(QWidget* form, QSize designSize)
    : QObject(form), m_form(form), m_design(designSize)
{
    form->installEventFilter(this);
}

void FormAnchors::place(QWidget* control, const QRect& designRect, Locks locks)
{
    int parent = -1;
    for (QWidget* w = control->parentWidget(); w && w != m_form; w = w->parentWidget()) {
        const auto it = m_index.constFind(w);
        if (it != m_index.constEnd()) {
            parent = *it;
            break;
        }
    }
    m_index.insert(control, static_cast<int>(m_entries.size()));
    m_entries.push_back({control, designRect, locks, parent, designRect});
    applyEntry(m_entries.back());
}

QRect FormAnchors::designRect(const QWidget* control) const
{
    const auto it = m_index.constFind(control);
    return it == m_index.constEnd() ? QRect() : m_entries[*it].design;
}

FormAnchors::Locks FormAnchors::locks(const QWidget* control) const
{
    const auto it = m_index.constFind(control);
    return it == m_index.constEnd() ? Locks() : m_entries[*it].locks;
}

QRect FormAnchors::formRect(const QWidget* control) const
{
    const auto it = m_index.constFind(control);
    return it == m_index.constEnd() ? QRect() : m_entries[*it].current;
}

void FormAnchors::apply()
{
    for (Entry& e : m_entries)
        applyEntry(e);
}

QRect FormAnchors::computeRect(const Entry& e) const
{
    // The enclosing rectangle at design size and now.
    const QRect parentDesign =
        e.parent < 0 ? QRect(QPoint(0, 0), m_design) : m_entries[e.parent].design;
    // The form never gets smaller than its design size.
    const QSize formNow = m_form->size().expandedTo(m_design);
    const QRect parentNow =
        e.parent < 0 ? QRect(QPoint(0, 0), formNow) : m_entries[e.parent].current;

    const int dl = e.design.x() - parentDesign.x();
    const int dt = e.design.y() - parentDesign.y();
    const int dr = (parentDesign.x() + parentDesign.width()) - (e.design.x() + e.design.width());
    const int db = (parentDesign.y() + parentDesign.height()) - (e.design.y() + e.design.height());

    int x = parentNow.x() + dl;
    int w = e.design.width();
    if (e.locks.testFlag(Right)) {
        const int right = parentNow.x() + parentNow.width() - dr;
        if (e.locks.testFlag(Left))
            w = std::max(0, right - x);
        else
            x = right - w;
    }
    int y = parentNow.y() + dt;
    int h = e.design.height();
    if (e.locks.testFlag(Bottom)) {
        const int bottom = parentNow.y() + parentNow.height() - db;
        if (e.locks.testFlag(Top))
            h = std::max(0, bottom - y);
        else
            y = bottom - h;
    }
    return QRect(x, y, w, h);
}

void FormAnchors::applyEntry(Entry& e)
{
    e.current = computeRect(e);
    // Qt places a control in its parent's coordinates.
    QPoint origin(0, 0);
    if (QWidget* parent = e.control->parentWidget(); parent && parent != m_form) {
        const auto it = m_index.constFind(parent);
        origin = it != m_index.constEnd() ? m_entries[*it].current.topLeft()
                                          : parent->mapTo(m_form, QPoint(0, 0));
    }
    e.control->setGeometry(e.current.translated(-origin));
}

bool FormAnchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}
