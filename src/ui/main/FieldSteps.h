#pragma once

#include <QtGlobal>

class QString;

// One step of a numeric field of the panel, by an arrow key, a vertical drag
// or an arrow button: all three start from the number the commit reads and
// end where these say.

// A numeric field's number as the commit reads it (note names, "," as the
// decimal point of a decimal field), unbounded.
qint64 readFieldInteger(const QString& text);
double readFieldDecimal(const QString& text);

// value moved by `by` (for a whole number cut toward zero), held within
// lowest..highest. A limit stops a step; it never pulls a value that lies
// beyond it, so an upward step never lowers the value and a downward one
// never raises it.
qint64 stepFieldInteger(qint64 value, double by, qint64 lowest, qint64 highest);
double stepFieldDecimal(double value, double by, double lowest, double highest);
