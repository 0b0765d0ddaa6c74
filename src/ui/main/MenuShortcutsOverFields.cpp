#include "ui/main/MenuShortcutsOverFields.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isTextInput(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

bool keepsItsTextMeaning(const QKeyEvent& key)
{
    for (QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                        QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (key.matches(k))
            return true;
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

MenuShortcutsOverFields::MenuShortcutsOverFields(QMenuBar* bar) : QObject(bar), m_bar(bar)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool MenuShortcutsOverFields::goesToTheMenu(QObject* receiver, const QKeyEvent& key) const
{
    const auto* w = qobject_cast<const QWidget*>(receiver);
    const QWidget* holder = m_bar->parentWidget();
    if (!w || !holder || w->window() != holder->window() || !isTextInput(w))
        return false;
    if (keepsItsTextMeaning(key))
        return false;
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    const QList<QAction*> actions = m_bar->findChildren<QAction*>();
    for (const QAction* action : actions)
        if (!action->shortcut().isEmpty() && action->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return true;
    return false;
}

bool MenuShortcutsOverFields::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        goesToTheMenu(watched, *static_cast<QKeyEvent*>(event))) {
        // Kept from the field, the key is tried as a shortcut.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
