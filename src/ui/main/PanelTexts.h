#pragma once

#include <QString>
#include <QtGlobal>

class TextField;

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

// Whether a field's text shows the given text. Letter case is ignored (a
// note name, an exponent or "nan" reads the same in either case, and so does
// a group name), except with Qt::CaseSensitive for a sample name: a path,
// which a rename may change in its case alone.
bool ShowsText(const QString& fieldText, const QString& text, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// The one change-only write of the display and the commit: the text, shown
// from its start, only when the field does not show it already, so an
// unchanged field raises no text change and keeps its caret; repaintNow
// redraws it at once. The field the user is typing in keeps its text until it
// is left. Returns whether it wrote.
bool WriteFieldText(TextField* field, const QString& text, bool repaintNow,
                    Qt::CaseSensitivity cs = Qt::CaseInsensitive);
