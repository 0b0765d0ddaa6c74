#pragma once

#include <QString>

class QWidget;

// Shared steps of the tool windows' forms and openings.
namespace ToolWindow {

// The control font: the system font (or the named one, where present) at a
// size in pixels, as the forms' 72-dpi sizes are meant.
void setFont(QWidget* control, int size, bool bold = false, const QString& family = {});

// Places a new window centred over its parent window (no parent: as is).
void centreOverParent(QWidget* window);

} // namespace ToolWindow
