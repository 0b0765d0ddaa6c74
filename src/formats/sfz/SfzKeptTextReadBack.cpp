#include "formats/sfz/SfzKeptTextReadBack.h"

namespace {

bool isBlankOrBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Where the reader lets a comment or a directive begin.
bool atWordStart(QStringView t, qsizetype i)
{
    return i == 0 || isBlankOrBreak(t[i - 1]);
}

// The item (blank to blank) that holds position at, with why it will not read back.
QString entry(QStringView t, qsizetype at, const QString& why)
{
    qsizetype from = at;
    while (from > 0 && !isBlankOrBreak(t[from - 1]))
        --from;
    qsizetype to = at;
    while (to < t.size() && !isBlankOrBreak(t[to]))
        ++to;
    return QStringLiteral("\"%1\" (%2)").arg(t.mid(from, to - from), why);
}

bool headerAt(QStringView t, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < t.size() && t[j].unicode() < 128 && (t[j].isLetterOrNumber() || t[j] == u'_'))
        ++j;
    return j > i + 1 && j < t.size() && t[j] == u'>';
}

} // namespace

KeptTextReading readingOfKeptText(QStringView t, bool ownHeaders)
{
    KeptTextReading r;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n && r.problem.isEmpty(); ++i) {
        const QChar c = t[i];
        if (c == u'/' && i + 1 < n && t[i + 1] == u'/')
            r.problem = entry(t, i, QStringLiteral("holds \"//\", which SFZ files read as a comment up to the line end"));
        else if (c == u'/' && i + 1 < n && t[i + 1] == u'*' && r.commentStart < 0 && atWordStart(t, i))
            r.commentStart = i;
        else if (c == u'#' && atWordStart(t, i) &&
                 (t.mid(i).startsWith(QLatin1String("#include"), Qt::CaseInsensitive) ||
                  t.mid(i).startsWith(QLatin1String("#define"), Qt::CaseInsensitive)))
            r.problem = entry(t, i, QStringLiteral("holds a directive, which SFZ files do not keep as an opcode"));
        else if (c == u'<' && !ownHeaders && headerAt(t, i))
            r.problem = entry(t, i, QStringLiteral("holds a section header, which SFZ files read as a new section"));
    }
    return r;
}

QString keptCommentProblem(QStringView text, qsizetype at)
{
    return entry(text, at,
                 QStringLiteral("holds \"/*\", which SFZ files read as a comment up to a later \"*/\", "
                                "and so would lose what stands between"));
}
