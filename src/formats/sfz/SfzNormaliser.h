#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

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
    qsizetype regionHeaders = 0; // "<region>" headers outside comments
};

// The normaliser in stages, for the reader: the first pass over the text,
// then its lines one by one, without building the whole normalised text.
struct SfzPrepared {
    QString text; // after the first pass; empty when the input holds no "="
    QStringList groupHeaderComments;
    qsizetype regionHeaders = 0;
    bool hasOpcodes = false; // the normalised text will hold an "="
};

class SfzLineSink {
public:
    virtual ~SfzLineSink() = default;
    virtual void line(QStringView line) = 0; // trimmed, without its CR LF
};

SfzPrepared prepareSfz(const QString& text, bool dropBlanksAroundEquals = true);
void forEachNormalisedLine(const SfzPrepared& prepared, SfzLineSink& sink);

// With dropBlanksAroundEquals (the reader's case, on the file's text as
// read) one blank on either side of each "=" goes first, so that
// "sample = a.wav" reads as "sample=a.wav".
SfzNormalised normaliseSfz(const QString& text, bool dropBlanksAroundEquals = true);

// The normalised text alone, of a text whose blanks around "=" are already gone.
QString FormatiereSFZFile(const QString& text);

// Every line break (CR LF, CR, LF) as CR LF.
QString toCrLf(const QString& text);
