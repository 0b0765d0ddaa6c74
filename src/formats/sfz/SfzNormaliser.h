#pragma once

#include <QString>
#include <QStringList>

// The SFZ text rewritten for the line loop: comments gone, tabs turned into
// blanks, each of "<control>", "<global>", "<group>" and "<region>" on a line
// of its own in lower case, a line break before every opcode, lines trimmed,
// CR LF line breaks and no empty line but possibly the first.
struct SfzNormalised {
    QString text; // empty when the input holds no "="
    // One entry per "<group>" header outside comments, in text order: the
    // "//" comment that stands first behind it (up to its line end, not
    // trimmed), or a null text when something else comes first.
    QStringList groupHeaderComments;
};

SfzNormalised normaliseSfz(const QString& text);

// The normalised text alone.
QString FormatiereSFZFile(const QString& text);

// Every line break (CR LF, CR, LF) as CR LF.
QString toCrLf(const QString& text);
