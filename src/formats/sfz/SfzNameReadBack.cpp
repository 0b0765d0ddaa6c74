#include "formats/sfz/SfzNameReadBack.h"

#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "formats/sfz/SfzTextOut.h"
#include "formats/sfz/SfzTextReadBack.h"
#include "model/Instrument.h"

namespace {

struct Frame {
    QStringView header;  // the section the value stands in
    QStringView opcode;
    QStringView before;  // the text in front of the value
    QStringView after;   // what the writer may put behind it
    QStringView trailer; // the one line that "after" gives
};

Frame frameOf(SfzNamedValue what)
{
    if (what == SfzNamedValue::DefaultPath)
        return {u"<control>", u"default_path", u"<control>\ndefault_path=", u"\n\n<group>\n", u"<group>"};
    return {u"<region>", u"sample", u"<region> sample=", u" key=0\n", u"key=0"};
}

// The lines as the reader's line loop takes them (sfzLineKind): only the
// frame's three lines may come, in their order; the second gives the value.
class ReadBack : public SfzLineSink {
public:
    ReadBack(const Frame& frame, QString& value) : m_frame(frame), m_value(value) { m_value.truncate(0); }

    void line(QStringView line) override
    {
        if (!m_ok)
            return;
        const SfzLineKind kind = sfzLineKind(line);
        if (kind == SfzLineKind::Empty)
            return;
        if (kind == SfzLineKind::Directive) {
            m_ok = false;
            return;
        }
        const bool header = kind == SfzLineKind::Header;
        const qsizetype eq = line.indexOf(u'=');
        if (!header && eq < 0)
            return;
        switch (m_step++) {
        case 0:
            m_ok = header && equalsIgnoringCase(line, m_frame.header);
            break;
        case 1: {
            const SfzOpcodeLine opcode = sfzOpcodeLineAt(line, eq);
            QString lowered;
            m_ok = !header && sfzOpcodeNameLowered(opcode.name, lowered) == m_frame.opcode;
            if (m_ok)
                m_value.append(opcode.value);
            m_gotValue = m_ok;
            break;
        }
        case 2:
            m_ok = equalsIgnoringCase(line, m_frame.trailer);
            break;
        default:
            m_ok = false;
        }
    }

    // Whether the value came as the one opcode of its line and nothing else did.
    bool clean() const { return m_ok && m_step == 3; }
    bool gotValue() const { return m_gotValue; }

private:
    const Frame& m_frame;
    QString& m_value;
    int m_step = 0;
    bool m_ok = true;
    bool m_gotValue = false;
};

// Whether a and b are one path: equal, runs of "/" counted as one where
// collapse asks for it.
bool samePath(QStringView a, QStringView b, bool collapse)
{
    if (!collapse || !a.contains(QLatin1String("//")))
        return a == b;
    QString folded = a.toString();
    while (folded.contains(QLatin1String("//")))
        folded.replace(QLatin1String("//"), QLatin1String("/"));
    return folded == b;
}

QString explanation(QStringView name, bool generator, const QString& readBack, bool gotValue)
{
    if (!generator && name.contains(u'\\'))
        return QStringLiteral("holds a backslash, which SFZ files read as a folder separator");
    if (name.contains(u'\r') || name.contains(u'\n'))
        return QStringLiteral("holds a line break");
    if (!generator && Instrument::isGeneratorName(readBack))
        return QStringLiteral("begins with \"*\", which SFZ files read as a sound the player makes");
    if (name != name.trimmed())
        return QStringLiteral("begins or ends with a blank, which SFZ files drop");
    if (!gotValue || readBack.isEmpty())
        return QStringLiteral("would not read back from an SFZ file");
    return QStringLiteral("would read back from an SFZ file as \"%1\"").arg(readBack);
}

// clean: the value came as the one opcode of its line and nothing else did.
QString readBackProblem(SfzNamedValue what, QStringView name, bool generator, bool clean, bool gotValue,
                        QStringView value)
{
    // The reader's own turn of a value into a name. A default_path that
    // begins with "*" makes every name below it a generator's.
    const QString read = what == SfzNamedValue::DefaultPath ? Instrument::strCorrectWinMacPathDirs(value.toString())
                                                            : SfzSampleName({}, value);
    if (clean && Instrument::isGeneratorName(read) == generator && samePath(name, read, !generator))
        return {};
    return explanation(name, generator, read, gotValue);
}

// Why a value written for a name holds a mark of a block comment; empty when it holds none.
QString sfzBlockCommentMarkProblem(QStringView written)
{
    const qsizetype at = sfzBlockCommentMarkIn(written);
    if (at < 0)
        return {};
    if (written.mid(at, 2) == QLatin1String("/*"))
        return QStringLiteral("holds \"/*\", which SFZ players read as the start of a comment up to the next "
                              "\"*/\" in the file");
    return QStringLiteral("holds \"*/\", which SFZ files read as the end of a comment that a \"/*\" before it "
                          "in the file opens");
}

} // namespace

namespace {

// A file's name with each folder separator that touches a "*" made a
// backslash, which readers take for a folder separator too: players read
// "/*" anywhere in a line as the start of a comment. "//" runs are made one
// "/" first. Null when no "/" touches a "*".
QString withCommentSafeSeparators(QStringView name)
{
    QString s;
    s.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!(name[i] == u'/' && i > 0 && name[i - 1] == u'/'))
            s += name[i];
    bool changed = false;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] == u'/' && ((i > 0 && s[i - 1] == u'*') || (i + 1 < s.size() && s[i + 1] == u'*'))) {
            s[i] = u'\\';
            changed = true;
        }
    return changed ? s : QString();
}

} // namespace

bool writeSfzName(SfzTextOut& out, QStringView trimmedName, bool generator)
{
    // One pass over the name for both questions: a save asks them of every sample name.
    bool star = false;
    const bool asItStands = readsAsItStands(trimmedName, &star);
    if (!asItStands)
        star = trimmedName.contains(u'*');
    if (!generator && star) {
        if (const QString safe = withCommentSafeSeparators(trimmedName); !safe.isNull()) {
            out.value(safe, false);
            return false;
        }
    }
    if (asItStands) {
        out.plain(trimmedName);
        return true;
    }
    out.value(trimmedName, !generator);
    return false;
}

namespace {

// Most names need no reading back: the reader takes them as they stand, and
// so does the writer.
bool surelyReadsBack(QStringView name, bool generator)
{
    return Instrument::isGeneratorName(name) == generator && readsAsItStands(name) &&
           (generator || !name.contains(u'*'));
}

} // namespace

QString sfzReadBackProblem(SfzNamedValue what, QStringView name, bool generator, bool gotValue, QStringView value)
{
    return readBackProblem(what, name, generator, gotValue, gotValue, value);
}

QString SfzNameReadBack::problem(SfzNamedValue what, QStringView name, bool generator)
{
    // A name that reads back alone may still end or open a comment that
    // takes in other names.
    if (surelyReadsBack(name, generator))
        return sfzBlockCommentMarkProblem(name);
    // A NUL makes the reader refuse the whole file.
    if (name.contains(QChar(u'\0')))
        return QString::fromLatin1(kSfzHoldsNul);
    SfzTextOut out;
    writeSfzName(out, name.trimmed(), generator);
    const QString written = out.take();
    const Frame frame = frameOf(what);
    m_text.truncate(0);
    m_text.append(frame.before);
    m_text.append(written);
    m_text.append(frame.after);
    ReadBack sink(frame, m_value);
    normaliseSfzInto(m_text, false, sink);
    if (QString why = readBackProblem(what, name, generator, sink.clean(), sink.gotValue(), m_value); !why.isEmpty())
        return why;
    return sfzBlockCommentMarkProblem(written);
}

QString sfzSampleNameProblem(const QString& name, bool generator)
{
    return SfzNameReadBack().problem(SfzNamedValue::Sample, name, generator);
}
