#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

// Places the controls of a form and keeps them in place when the form is
// resized. Each control keeps its design rectangle, in form coordinates at the
// form's design size, and its locks: a locked edge keeps its distance to the
// same edge of the enclosing control (the form itself for a top-level
// control); a control locked on two opposite edges stretches, one locked only
// right or bottom moves with that edge, one locked on neither keeps its
// distance to the enclosing control's left or top edge.
class FormAnchors : public QObject {
    Q_OBJECT
public:
    enum Lock { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    Q_DECLARE_FLAGS(Locks, Lock)

    FormAnchors(QWidget* form, QSize designSize);

    // Registers a control and places it for the form's current size. Its
    // enclosing control is its nearest registered ancestor, registered before it.
    void place(QWidget* control, const QRect& designRect, Locks locks);

    QRect designRect(const QWidget* control) const;
    Locks locks(const QWidget* control) const;
    // Where the control belongs at the form's current size, in form coordinates.
    QRect formRect(const QWidget* control) const;

    // Places every control for the form's current size.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* control;
        QRect design;
        Locks locks;
        int parent; // index of the enclosing entry, -1 for the form
        QRect current;
    };
    QRect computeRect(const Entry& e) const;
    void applyEntry(Entry& e);

    QWidget* m_form;
    QSize m_design;
    std::vector<Entry> m_entries;
    QHash<const QWidget*, int> m_index;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FormAnchors::Locks)
