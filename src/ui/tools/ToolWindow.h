#pragma once

#include <QString>
#include <QtGlobal>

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

} // namespace ToolWindow
