#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Field and SFZ value texts to numbers, independent of the user's locale.
// A text whose number reads as 0 is looked up as a note name, so "c#4" works
// wherever a number does.

// The number at the start of a text: optional blanks, an optional sign,
// digits, an optional "." fraction and an optional exponent ("e", a sign,
// digits). 0 when the text does not begin with one; found, when given, tells
// whether it did. A number too small for a normal double reads as 0.
double ReadLeadingNumber(QStringView text, bool* found = nullptr);
// The same, cut toward zero; numbers beyond the 64-bit range are clamped.
qint64 ReadLeadingInteger(QStringView text);
// Cuts toward zero and clamps into the 64-bit range (no overflow).
qint64 TruncateToInt64(double value);

// The integer part of the text, or the note number of the trimmed text when
// that part is 0, then raised to lo and lowered to hi (hi wins when they cross).
// The empty text gives 0 without clamping.
qint64 RechneFelderInZahlenUm(QStringView text, qint64 lo, qint64 hi);
// As above for decimals; "," is read as the decimal point.
double RechneDoubleFelderInZahlenUm(QStringView text, double lo, double hi);
