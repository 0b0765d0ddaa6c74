#pragma once

class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

// The rows of the windows that shift every zone by an amount: a caption and
// its number field on one line, the slider for the amount below them.
namespace OffsetRows {

// A slider across the window for -range..range, at 0.
QSlider* slider(QWidget* parent, const char* name, int top, int range);
// The row's caption, right-aligned against its field.
QLabel* caption(QWidget* parent, const char* name, int top, const char* text);
// The number field at the row's end, holding "0".
QLineEdit* field(QWidget* parent, const char* name, int top);

} // namespace OffsetRows
