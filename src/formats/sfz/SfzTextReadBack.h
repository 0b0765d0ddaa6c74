#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class SfzLineSink;
struct SfzNormalisedInfo;

// Why a value makes File > Open refuse the whole file.
inline constexpr char kSfzHoldsNul[] = "holds a NUL character";

struct SfzTextEdit {
    qsizetype at;
    qsizetype removed;
    qsizetype added;
};

// A save's finished SFZ text read back once, as a whole, by the reader's own
// normaliser and line loop: a comment can open in one line and close in a
// later one, so no value can be judged in a frame of its own. The writer
// tells where it put each value it means to read back as itself; the check
// names each one that does not.
class SfzTextReadBack {
public:
    void reserve(qsizetype items);
    // The value of a region's "sample=" at from..to of the text, in the
    // region whose "<region>" stands at header: it is to read back as name,
    // as a generator or as a file. asItStands: the value is the name, one
    // the reader takes as it stands (readsAsItStands), meant as a generator
    // exactly when its name says so.
    void sample(qsizetype header, qsizetype from, qsizetype to, QStringView name, bool generator,
                bool asItStands);
    // The value of "default_path=" at from..to, in the control section whose
    // "<control>" stands at header.
    void defaultPath(qsizetype header, qsizetype from, qsizetype to, QStringView path);
    // Extra opcode text or a kept section at from..to, to read back as the
    // text it is. ownHeaders: it may hold section headers (the instrument's
    // text, a kept section).
    void keptText(qsizetype from, qsizetype to, bool ownHeaders);
    // The text told so far changed by the edits, in text order: at each
    // at, removed characters became added others (a comment, which is no
    // part of any value).
    void replaced(const std::vector<SfzTextEdit>& edits);

    // Each value of text that does not read back, in text order, as a line
    // "\"value\" (why)"; each line once. The same read hands every line on
    // to alsoTo, when given, and tells it what the normaliser found.
    QStringList differences(const QString& text, SfzLineSink* alsoTo = nullptr,
                            SfzNormalisedInfo* found = nullptr) const;

    enum class Kind : quint8 { Sample, DefaultPath, KeptText };
    struct Item {
        qsizetype header; // -1 for kept text
        qsizetype from;
        qsizetype to;
        QStringView name; // empty for kept text
        Kind kind;
        bool generator;  // a sample: meant as a generator
        bool ownHeaders; // kept text
        bool asItStands; // a sample
    };

private:
    std::vector<Item> m_items; // in text order
};
