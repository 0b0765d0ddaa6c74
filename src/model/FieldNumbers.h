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

// An SFZ value of a whole number as players read it: blanks, an optional
// sign and the digits behind it, whatever follows ("1e1" is 1, "60.5" 60).
// False where no digit stands there or the digits overflow 64 bits.
bool ReadSfzWholeNumber(QStringView text, qint64& value);
// An SFZ value of a decimal as players read it: blanks, an optional sign,
// digits, a point and digits, then an exponent behind a lower-case "e". An
// upper-case "E" or a comma ends the number ("1E1" is 1, "-6,5" -6); an "e"
// with no digit behind it leaves no number ("1e"). False where no digit
// stands there.
bool ReadSfzDecimal(QStringView text, double& value);

// The integer part of the text, or the note number of the trimmed text when
// that part is 0, then raised to lo and lowered to hi (hi wins when they cross).
// The empty text gives 0 without clamping.
qint64 RechneFelderInZahlenUm(QStringView text, qint64 lo, qint64 hi);
// As above for decimals; "," is read as the decimal point.
double RechneDoubleFelderInZahlenUm(QStringView text, double lo, double hi);
