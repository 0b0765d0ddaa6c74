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

// Moves the window straight down to the first screen's usable top when its
// top lies above it; its left edge and size stay.
void keepBelowMenuBar(QWidget* window);

} // namespace ToolWindow
