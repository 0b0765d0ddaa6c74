#pragma once

#include <QString>
#include <QtGlobal>

// The texts the field panel shows for model values. The display writes them
// and the commit compares a field with them, so a freshly filled panel is
// never taken for an edit: both must use these and nothing else.

// A double's text: locale-independent, up to 15 significant digits, as the
// commit's parser reads it back ("-3.5", "0.1", "nan").
QString DoubleDefaultText(double value);
// "" for 0, else the decimal digits.
QString StringConvertWithZeroAsEmpty(qint64 value);
// "" for a value equal to 0, else DoubleDefaultText; not-a-number is not 0.
QString StringConvertDoubleWithZeroAsEmpty(double value);
// A sample or loop point: "" below 0 (not set), else its digits, "0" for 0.
QString SamplePointText(qint64 value);
