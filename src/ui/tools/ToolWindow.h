#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

#include <initializer_list>

class QAbstractButton;
class QCheckBox;
class QKeyEvent;
class QPushButton;
class QWidget;

// Shared steps of the tool windows' forms and openings.
namespace ToolWindow {

// The control font: the system font (or the named one, where present) at a
// size in pixels, as the forms' 72-dpi sizes are meant.
void setFont(QWidget* control, int size, bool bold = false, const QString& family = {});

// Places a new window centred over its parent window (no parent: as is).
void centreOverParent(QWidget* window);

// The integer part of the number a field holds (0 for a text without one),
// or 0 when that part lies outside lo..hi: an entry out of range is refused,
// not clamped.
qint64 wholeNumberWithin(const QString& text, qint64 lo, qint64 hi);

// The frame of a movable modal dialog with only a close button, fixed at the
// form's size.
void fixedDialogFrame(QWidget* window, int width, int height);

// A push button of the forms at 12 px. Never an automatic default: Return
// presses only the button made default, wherever the focus is.
QPushButton* pushButton(QWidget* parent, const char* name, const char* caption, QRect place, bool bold = false);

// A check box of the forms. The place is in window coordinates, also for a
// box inside a group box, as the forms give it.
QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, QRect place, bool ticked = false,
                    int fontSize = 12);

// Tab order through the controls as listed.
void chainTabOrder(std::initializer_list<QWidget*> controls);

// Escape clicks the button (a window's cancel button); true when it did.
bool clickOnEscape(QKeyEvent* event, QAbstractButton* button);

} // namespace ToolWindow
