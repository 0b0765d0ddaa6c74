#include "formats/sfz/SfzNormaliser.h"

#include "formats/sfz/SfzLineSplitter.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One pass over the text whatever its size. The first stage turns line
// breaks into CR LF and removes comments, tabs and blanks around "=", and
// puts the known headers on lines of their own; it hands its characters
// straight to the second stage, which finds where each opcode's line break
// goes and hands on the trimmed lines. Only the line being read is held, so
// a file of many thousand regions costs in proportion to its length and is
// never copied whole.
namespace {

using namespace sfzsplit;

const QLatin1String kCrLf("\r\n");

qsizetype nextBreak(QStringView t, qsizetype from)
{
    for (qsizetype i = from; i < t.size(); ++i)
        if (isBreak(t[i]))
            return i;
    return t.size();
}

// Whether the blank at i goes: one blank on either side of an "=" does (as
// replacing every " =" by "=" and then every "= " by "=" would do), but for
// the blank that ends an empty value in front of the next opcode
// ("lovel= hivel=100"), where players end the value. An "=" with blanks on
// both sides ("sample = a=b.wav") is the spaced form this reader allows, and
// its value follows.
__attribute__((noinline)) bool blankBehindEqualsGoes(QStringView t, qsizetype i)
{
    return (i > 1 && t[i - 2] == u' ') || !sfzOpcodeNameAt(t, i + 1);
}
inline __attribute__((always_inline)) bool blankAroundEquals(QStringView t, qsizetype i)
{
    if (i + 1 < t.size() && t[i + 1] == u'=')
        return true;
    return i > 0 && t[i - 1] == u'=' && blankBehindEqualsGoes(t, i);
}

QString withoutBlanksAroundEquals(QStringView t)
{
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] != u' ' || !blankAroundEquals(t, i))
            out += t[i];
    return out;
}

// Which of the known headers starts at position i, or an empty text.
QStringView knownHeaderAt(QStringView t, qsizetype i)
{
    static const QStringView kHeaders[] = {u"<group>", u"<region>", u"<control>", u"<global>", u"<master>"};
    for (const QStringView h : kHeaders)
        if (t.size() - i >= h.size() && equalsIgnoringCase(t.mid(i, h.size()), h))
            return h;
    return {};
}

// Whether every line break in t is a CR LF.
bool onlyCrLfBreaks(QStringView t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\r' && (i + 1 >= t.size() || t[i + 1] != u'\n'))
            return false;
        if (t[i] == u'\n' && (i == 0 || t[i - 1] != u'\r'))
            return false;
    }
    return true;
}

// The end of the #include or #define directive at i, or -1 when none
// starts there, or -2 for one that players refuse, passing over the rest of
// its line: #include takes a quoted file name, #define a "$" name and one
// word as its value, which ends at a blank or a comment; the rest of the
// line is read as usual.
qsizetype directiveEnd(QStringView t, qsizetype i)
{
    const qsizetype name = sfzDirectiveNameLength(t.mid(i));
    if (name == 0)
        return -1;
    const bool include = name == 8;
    i += name;
    const qsizetype n = t.size();
    while (i < n && (t[i] == u' ' || t[i] == u'\t'))
        ++i;
    if (include) {
        if (i >= n || t[i] != u'"')
            return -2;
        qsizetype close = i + 1;
        while (close < n && t[close] != u'"' && !isBreak(t[close]))
            ++close;
        return close < n && t[close] == u'"' ? close + 1 : -2;
    }
    if (i + 1 >= n || t[i] != u'$' || !isSfzNameChar(t[i + 1]))
        return -2;
    i += 2;
    while (i < n && isSfzNameChar(t[i]))
        ++i;
    while (i < n && (t[i] == u' ' || t[i] == u'\t'))
        ++i;
    while (i < n && !isSfzBlankOrBreak(t[i]) && !(t[i] == u'/' && i + 1 < n && (t[i + 1] == u'/' || t[i + 1] == u'*')))
        ++i;
    return i;
}

// Where text that players pass over begins at i, where an opcode should
// begin (the start of the text or of a line, behind a header, a directive
// or a comment): blanks aside, anything but an opcode's name and "=", a
// header, a directive or a comment. Players pass over it up to the line
// end. -1 when none begins there. A "/*" that no "*/" closes begins such
// text too, up to the end of the text (players take the rest of the file
// for a comment); blockEndsLeft turns false once none is found.
qsizetype passedOverFrom(QStringView t, qsizetype i, bool dropBlanks, bool& blockEndsLeft)
{
    const qsizetype n = t.size();
    while (i < n && (t[i] == u' ' || t[i] == u'\t'))
        ++i;
    if (i >= n || t[i] == u'\r' || t[i] == u'\n')
        return -1;
    const QChar c = t[i];
    if (c == u'/' && i + 1 < n && t[i + 1] == u'/')
        return -1;
    if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
        blockEndsLeft = blockEndsLeft && t.indexOf(QLatin1String("*/"), i + 2) >= 0;
        return blockEndsLeft ? -1 : i;
    }
    if (c == u'<') // the known headers among them
        return sfzHeaderEnd(t, i) < 0 ? i : -1;
    if (c == u'#')
        return sfzDirectiveNameLength(t.mid(i)) > 0 ? -1 : i;
    qsizetype e = i;
    while (e < n && t[e].unicode() < 128 && kNameChars[t[e].unicode()] != 0)
        ++e;
    if (dropBlanks && e > i && e + 1 < n && t[e] == u' ' && t[e + 1] == u'=')
        ++e; // "name =", as the reader takes it
    return e > i && e < n && t[e] == u'=' ? -1 : i;
}

// Where embedded data that begins at i ends: before the next "<" (which
// also ends the <sample> section) or directive, or at the end of the text.
// Comment marks, blanks, "=" and line breaks inside it are data. anyHash:
// any "#" ends it, as players end base64data outside a <sample>. asValue:
// the value of data=, which a directive ends only behind a blank, as any
// value; one right behind the "=" is the value's.
qsizetype embeddedDataEnd(QStringView t, qsizetype i, bool anyHash, bool asValue)
{
    const qsizetype from = i;
    for (; i < t.size() && t[i] != u'<'; ++i) {
        if (anyHash && t[i] == u'#')
            break;
        if (t[i] == u'#' && (i > from ? isSfzBlankOrBreak(t[i - 1]) : !asValue)) {
            const qsizetype name = sfzDirectiveNameLength(t.mid(i));
            if (name > 0) {
                // Behind its blanks, which stay with the data.
                while (i > from && isSfzBlankOrBreak(t[i - 1]))
                    --i;
                return i;
            }
        }
    }
    return i;
}

// Whether players, reading items from p on, start one at end: blanks, line
// breaks and comments between items go; a header, a directive or an opcode
// name with its "=" begins one, and a value runs to its line end, a comment
// or a "<"; anything else they pass over up to the next LF.
bool playersReach(QStringView t, qsizetype p, qsizetype end)
{
    const qsizetype n = t.size();
    auto toNextLf = [&](qsizetype k) {
        const qsizetype lf = t.indexOf(u'\n', k);
        return lf < 0 ? n : lf + 1;
    };
    while (p < end) {
        const QChar c = t[p];
        if (c == u' ' || c == u'\t' || isBreak(c)) {
            ++p;
        } else if (c == u'/' && p + 1 < n && t[p + 1] == u'/') {
            p = nextBreak(t, p + 2);
        } else if (c == u'/' && p + 1 < n && t[p + 1] == u'*') {
            const qsizetype close = t.indexOf(QLatin1String("*/"), p + 2);
            p = close < 0 ? n : close + 2;
        } else if (c == u'<') {
            const qsizetype header = sfzHeaderEnd(t, p);
            p = header > p ? header : toNextLf(p);
        } else if (c == u'#') {
            const qsizetype directive = directiveEnd(t, p);
            p = directive > p ? directive : toNextLf(p);
        } else {
            qsizetype e = p;
            while (e < n && (isSfzNameChar(t[e]) || t[e] == u'$'))
                ++e;
            if (e == p || e >= n || t[e] != u'=') {
                p = toNextLf(p);
                continue;
            }
            for (p = e + 1; p < n && t[p] != u'<' && !isBreak(t[p]); ++p)
                if (t[p] == u'/' && p + 1 < n && (t[p + 1] == u'/' || t[p + 1] == u'*'))
                    break;
        }
    }
    return p == end;
}

// Whether the ">" at i is a header's bracket, closing a "<" on its line; any
// other is a value's own ("s=>\t=", "y=>r=\to").
bool closesHeader(QStringView t, qsizetype i)
{
    qsizetype k = i - 1;
    while (k >= 0 && !isBreak(t[k]) && t[k] != u'<' && t[k] != u'>')
        --k;
    return k >= 0 && t[k] == u'<';
}

// Whether the run of blanks and tabs from..to stands inside a value, with
// more of it behind: players keep it there as written (a file's name may hold
// a tab), also in front of an "=". Elsewhere, beside a line break, a comment
// mark, a header's bracket, behind an "=", in front of an opcode or a
// directive, its tabs part words as blanks do.
bool runInsideValue(QStringView t, qsizetype from, qsizetype to, qsizetype blockClosedAt)
{
    if (from == 0 || to >= t.size())
        return false;
    const QChar before = t[from - 1];
    const QChar after = t[to];
    // Only a "*/" that closes a comment ends a word: any other is a value's
    // own ("u=*/\to", "l=*/l=\te").
    if (isBreak(before) || from == blockClosedAt)
        return false;
    if (before == u'=') {
        // An opcode's own "=" stands behind its name, which begins an item;
        // any other is the value's own ("a==\tb").
        qsizetype k = from - 2;
        while (k >= 0 && (isSfzNameChar(t[k]) || t[k] == u'$'))
            --k;
        const bool itemStart = k < 0 || t[k] == u' ' || t[k] == u'\t' || isBreak(t[k]) ||
                               (t[k] == u'>' && closesHeader(t, k)) || k + 1 == blockClosedAt;
        if (k < from - 2 && itemStart)
            return false;
    }
    if (before == u'>' && closesHeader(t, from - 1))
        return false;
    // In front of an "=" too: players read "a\t=b.wav" as one value.
    if (isBreak(after) || after == u'<' ||
        (after == u'/' && to + 1 < t.size() && (t[to + 1] == u'/' || t[to + 1] == u'*')))
        return false;
    return !sfzOpcodeNameAt(t, to) && sfzDirectiveNameLength(t.mid(to)) == 0;
}

// Behind the blanks and comments that follow position i on its line, which
// the line in front keeps (a #define's).
qsizetype behindLineComments(QStringView t, qsizetype i)
{
    for (;;) {
        while (i < t.size() && (t[i] == u' ' || t[i] == u'\t'))
            ++i;
        if (i + 1 >= t.size() || t[i] != u'/')
            return i;
        if (t[i + 1] == u'/')
            return nextBreak(t, i);
        if (t[i + 1] != u'*')
            return i;
        const qsizetype close = t.indexOf(QLatin1String("*/"), i + 2);
        if (close < 0)
            return i;
        i = close + 2;
    }
}

// Where the "*/" that ends a block comment begun before from stands, or -1.
qsizetype blockCommentEnd(QStringView t, qsizetype from)
{
    return t.indexOf(QLatin1String("*/"), from);
}

// A known header as the first stage hands it on: as written when it is in
// lower case already, so that a check can tell where it stands.
QStringView knownHeaderAsHanded(QStringView t, qsizetype i, QStringView h)
{
    const QStringView written = t.mid(i, h.size());
    return written == h ? written : h;
}

// Stage 1. One blank on either side of an "=" goes (when asked; a group
// comment name is treated alike). Every line break becomes CR LF and one more
// ends the text. A "//" comment runs to the end of its line and leaves that
// line break in place, so the next line never joins the value before the
// comment. A closed "/* */" comment becomes one blank, and an opcode should
// begin behind it; an unclosed "/*" takes the rest of the text. Both count
// wherever they stand, inside a word too, as players read them. Tabs become
// blanks but inside a value (runInsideValue); each header and each #include
// or #define directive gets a line of its own, the known headers in lower
// case. The value of base64data, and in a <sample> section that of data,
// is taken as it stands (embeddedDataEnd). told, when not null, hears what
// is passed over.
void firstStage(QStringView t, bool dropBlanks, Splitter& out, SfzNormalisedInfo& info, SfzLineSink* told)
{
    const qsizetype n = t.size();
    bool crLfOnly = true;
    bool blockEndsLeft = true;
    // A word begins here: behind a closed block comment (a blank), a header
    // or a directive, where a directive may begin.
    bool afterBlock = false;
    bool inSampleSection = false;
    // The run of blanks and tabs last met ends here; whether its tabs stay.
    qsizetype tabRunEnd = 0;
    bool tabsKept = false;
    // Behind the "*/" that last closed a block comment.
    qsizetype blockClosedAt = -1;
    // Where the section kept as written that is being read began, or -1;
    // whether embedded data began in it.
    qsizetype keptFrom = -1;
    bool keptData = false;
    // The CRs inside text players pass over to the next LF, in the section
    // kept as written: written as they stand they would end lines there, and
    // what follows would be read.
    std::vector<qsizetype> keptRunCrs;
    qsizetype i = 0;
    const char16_t* data = reinterpret_cast<const char16_t*>(t.data());
    SpecialScan scan(data, n);
    auto keepsBlank = [&](qsizetype k) { return !(dropBlanks && blankAroundEquals(t, k)); };
    // Where an opcode should begin next, or -1: players pass over the rest
    // of the line from a word there that is none (passedOverFrom).
    qsizetype opcodeFrom = 0;
    // Where the part of a kept section behind an #include begins, while
    // nothing of it has been read: a save writes no #include, so the lines
    // players pass over there would join what stands in front of it (a
    // value that runs on takes them). They are left out, as players leave
    // them.
    qsizetype behindInclude = -1;
    // The part behind an #include that ended embedded data: with no
    // #include written, the data runs on over it, comment marks and all, as
    // the open of the save reads it. Its comments are the data's, not told.
    bool joinsData = false;
    // The section kept as written ends in front of position at.
    auto endKept = [&](qsizetype at) {
        if (keptFrom < 0)
            return;
        // The part behind a directive begins at its first word.
        qsizetype from = keptFrom;
        while (from < at && isSfzBlankOrBreak(t[from]))
            ++from;
        QStringView kept = t.mid(from, at - from);
        QString runsOnOneLine;
        if (!keptRunCrs.empty()) [[unlikely]] {
            runsOnOneLine = kept.toString();
            for (qsizetype k : keptRunCrs)
                if (k >= from && k < at)
                    runsOnOneLine[k - from] = u' ';
            kept = runsOnOneLine;
            keptRunCrs.clear();
        }
        out.keptAsWritten(kept.left(sfzKeptAsWrittenEnd(kept, keptData || joinsData)));
        keptFrom = -1;
        keptData = false;
        joinsData = false;
    };
    // Text players pass over from i to the line end; where it ends. They
    // skip to the next LF, over CRs that end lines alone.
    auto passOverLine = [&](qsizetype from, bool outOfKept = false) {
        qsizetype end = nextBreak(t, from);
        bool leftOut = false;
        if (end < n && t[end] == u'\r' && (end + 1 >= n || t[end + 1] != u'\n')) [[unlikely]] {
            qsizetype lf = t.indexOf(u'\n', end);
            if (lf < 0)
                lf = n;
            else if (t[lf - 1] == u'\r')
                --lf;
            crLfOnly = false;
            // A directive players refuse can be one they take once its CRs
            // are blanks ("#include\"" CR "\""): a kept section leaves it
            // out, as players do, and goes on behind it.
            if (keptFrom >= 0 && !outOfKept && t[from] == u'#') {
                const bool joins = joinsData;
                endKept(from);
                joinsData = joins;
                outOfKept = leftOut = true;
            }
            for (qsizetype k = end; k < lf; ++k)
                if (isBreak(t[k])) {
                    out.sourceBreak();
                    if (keptFrom >= 0 && t[k] == u'\r')
                        keptRunCrs.push_back(k);
                }
            end = lf;
        }
        if (told)
            told->passedOver(SfzPassedOver::NotAnOpcode, from, end);
        out.passOver(t.mid(from, end - from), outOfKept);
        if (leftOut)
            keptFrom = end;
        return end;
    };
    // A "/*" that nothing closes takes the rest of the text, named line by
    // line. It stays at the end of the text as a comment, so a section kept
    // as written ends in front of it; data takes it in.
    auto passOverRest = [&](qsizetype from) {
        qsizetype end = nextBreak(t, from);
        if (!joinsData)
            endKept(from);
        if (told && !joinsData)
            told->passedOver(SfzPassedOver::NotAnOpcode, from, n);
        out.passOver(t.mid(from, end - from));
        crLfOnly = crLfOnly && onlyCrLfBreaks(t.mid(end));
        while (end < n) {
            const qsizetype next = nextBreak(t, end + 1);
            out.passOver(t.mid(end + 1, next - end - 1));
            end = next;
        }
        return end;
    };
    while (i < n) {
        if (opcodeFrom >= 0) [[unlikely]] {
            const qsizetype from = passedOverFrom(t, opcodeFrom, dropBlanks, blockEndsLeft);
            opcodeFrom = -1;
            if (from >= 0) {
                const bool outOfKept = keptFrom >= 0 && keptFrom == behindInclude;
                i = t.mid(from).startsWith(u"/*") ? passOverRest(from) : passOverLine(from, outOfKept);
                if (outOfKept)
                    keptFrom = behindInclude = i;
                continue;
            }
        }
        // In a <sample> section each "=" asks whether embedded data begins.
        if (!inSampleSection) {
            const qsizetype end = out.viewRun(t.data(), i, n, scan, keepsBlank);
            if (end > i) {
                afterBlock = false;
                i = end;
                if (i >= n)
                    break;
            }
        }
        const qsizetype runStart = i;
        i = scan.next(i);
        if (i > runStart) {
            out.putPlain(t.data() + runStart, i - runStart);
            afterBlock = false;
        }
        if (i >= n)
            break;
        if (data[i] == u'=') {
            out.putSignificant(t.data() + i);
            afterBlock = false;
            ++i;
            const bool asValue = inSampleSection && out.lineIs(u"data=");
            const bool inSample = asValue || (inSampleSection && out.lineIs(u"base64data="));
            if (inSample || (!inSampleSection && out.lineIsExactly(u"base64data="))) [[unlikely]] {
                qsizetype end = embeddedDataEnd(t, i, !inSample, asValue);
                // Players end data= where any value ends and read on from
                // there: where they start no item at the header or directive
                // that ends the run (a line they pass over to the next LF, or
                // a comment, takes it in), the data ends as their value does,
                // and what follows is read as they read it.
                bool cut = false;
                if (asValue && end < n) [[unlikely]] {
                    qsizetype valueEnd = i;
                    while (valueEnd < end && !isBreak(t[valueEnd]) &&
                           !(t[valueEnd] == u'/' && (t[valueEnd + 1] == u'/' || t[valueEnd + 1] == u'*')))
                        ++valueEnd;
                    cut = valueEnd < end && !playersReach(t, valueEnd, end);
                    if (cut)
                        end = valueEnd;
                }
                // Up to the section's end, comment marks and all; a "<" that
                // begins no header ends the data alone, and what follows is
                // read as any text.
                keptData =
                    keptFrom >= 0 && !cut && (end >= n || t[end] != u'<' || sfzHeaderEnd(t, end) > end);
                crLfOnly = crLfOnly && onlyCrLfBreaks(t.mid(i, end - i));
                out.rawEnd(t.data() + i, end - i);
                i = end;
                // A "#" that ends the run begins a directive for players,
                // also right behind the "=".
                afterBlock = i < n && t[i] == u'#';
                // Players pass over the line of a "#" that begins no directive.
                if (!inSample)
                    opcodeFrom = i;
            }
            continue;
        }
        if (data[i] == u' ' && !(dropBlanks && blankAroundEquals(t, i))) {
            out.putSignificant(t.data() + i);
            afterBlock = false;
            ++i;
            continue;
        }
        const QChar c = t[i];
        const bool wordStart = afterBlock || sfzWordStartsAt(t, i);
        afterBlock = false;
        if (c == u'\r') {
            out.sourceBreak();
            out.lineBreak();
            const bool crLf = i + 1 < n && t[i + 1] == u'\n';
            crLfOnly = crLfOnly && crLf;
            i += crLf ? 2 : 1;
            opcodeFrom = i;
            continue;
        }
        if (c == u'\n') {
            out.sourceBreak();
            out.lineBreak();
            crLfOnly = false;
            ++i;
            opcodeFrom = i;
            continue;
        }
        if (c == u'/' && i + 1 < n && t[i + 1] == u'/') {
            const qsizetype end = nextBreak(t, i + 2);
            if (told && !joinsData)
                told->passedOver(SfzPassedOver::LineComment, i, end);
            i = end;
            continue;
        }
        // Players end a value at a "/*" wherever it stands, inside a word too.
        if (c == u'/' && i + 1 < n && t[i + 1] == u'*' && blockEndsLeft) {
            const qsizetype close = blockCommentEnd(t, i + 2);
            if (close >= 0) {
                crLfOnly = crLfOnly && onlyCrLfBreaks(t.mid(i, close - i));
                if (told && !joinsData)
                    told->passedOver(SfzPassedOver::BlockComment, i, close + 2);
                out.put(u' ');
                i = close + 2;
                blockClosedAt = i;
                afterBlock = true;
                opcodeFrom = i;
                continue;
            }
            blockEndsLeft = false;
            i = passOverRest(i);
            continue;
        }
        if (c == u'\t') {
            // Decided once for the whole run of blanks and tabs.
            if (i >= tabRunEnd) {
                qsizetype from = i;
                while (from > 0 && (t[from - 1] == u' ' || t[from - 1] == u'\t'))
                    --from;
                tabRunEnd = i + 1;
                while (tabRunEnd < n && (t[tabRunEnd] == u' ' || t[tabRunEnd] == u'\t'))
                    ++tabRunEnd;
                tabsKept = runInsideValue(t, from, tabRunEnd, blockClosedAt);
            }
            if (tabsKept)
                out.putPlain(t.data() + i, 1);
            else
                out.put(u' ');
            ++i;
            continue;
        }
        if (c == u' ' && dropBlanks && blankAroundEquals(t, i)) {
            ++i;
            continue;
        }
        if (c == u'#' && wordStart) {
            // On a line of its own, so that it never joins an opcode's value.
            const qsizetype end = directiveEnd(t, i);
            if (end == -2) {
                i = passOverLine(i);
                continue;
            }
            if (end > i) {
                // A directive ends a section kept as written; what follows
                // it is read as written again.
                const bool inKept = keptFrom >= 0;
                const bool dataRunsOn = keptData || joinsData;
                endKept(i);
                QString directive = t.mid(i, end - i).toString();
                directive.replace(u'\t', u' ');
                out.wholeLine(directive);
                if (told)
                    told->passedOver(SfzPassedOver::Directive, i, end);
                i = end;
                if (inKept)
                    keptFrom = sfzDirectiveNameLength(directive) == 7 ? behindLineComments(t, i) : i;
                behindInclude = inKept && sfzDirectiveNameLength(directive) == 8 ? i : -1;
                joinsData = behindInclude >= 0 && dataRunsOn;
                opcodeFrom = i;
                afterBlock = true;
                continue;
            }
        }
        if (c == u'<') {
            const QStringView h = knownHeaderAt(t, i);
            // Any "<" ends the <sample> section, as the writer expects.
            inSampleSection = false;
            if (h.isEmpty()) {
                const qsizetype end = sfzHeaderEnd(t, i);
                if (end > i) {
                    const QStringView other = t.mid(i, end - i);
                    inSampleSection = equalsIgnoringCase(other, u"<sample>");
                    endKept(i);
                    keptFrom = i;
                    out.header(other);
                    i = end;
                    opcodeFrom = i;
                    afterBlock = true;
                    continue;
                }
                // Players end the value in front of a "<" and take it for a
                // header that is none: the rest of the line is passed over.
                i = passOverLine(i);
                continue;
            }
            if (h.size() > 0) {
                if (h == u"<group>") {
                    // Only a comment on the header's own line names the group.
                    qsizetype j = i + h.size();
                    while (j < n && (t[j] == u' ' || t[j] == u'\t'))
                        ++j;
                    if (j + 1 < n && t[j] == u'/' && t[j + 1] == u'/') {
                        const QStringView name = t.mid(j + 2, nextBreak(t, j + 2) - (j + 2));
                        // Shown as a group's name, as this reader always showed it.
                        info.groupHeaderComments << withoutBlanksAroundEquals(name);
                    } else {
                        info.groupHeaderComments << QString();
                    }
                }
                endKept(i);
                const QStringView handed = knownHeaderAsHanded(t, i, h);
                out.header(handed, handed.data() == h.data() ? t.mid(i, h.size()) : QStringView());
                i += h.size();
                opcodeFrom = i;
                afterBlock = true;
                continue;
            }
        }
        out.putPlain(t.data() + i, 1);
        ++i;
    }
    endKept(n);
    out.lineBreak();
    out.finish();
    info.crLfOnly = crLfOnly;
}

class TextSink : public SfzLineSink {
public:
    explicit TextSink(qsizetype capacity) { text.reserve(capacity); }
    void line(QStringView l) override
    {
        text += l;
        text += kCrLf;
    }
    QString text;
};

} // namespace

namespace {

// Whether a line holds comments alone, read as players read comments ("//"
// to the line end, "/*" to the next "*/") from inBlock on (a block comment
// open at its start); inBlock becomes whether one is open at its end. Where
// an item should begin and none does ("6/*"), players pass over the rest of
// the line, comment marks and all.
bool holdsCommentsAlone(QStringView line, bool& inBlock)
{
    const qsizetype n = line.size();
    bool alone = true;
    bool itemStart = true;
    for (qsizetype i = 0; i < n; ++i) {
        const bool pair = i + 1 < n;
        if (inBlock) {
            if (line[i] == u'*' && pair && line[i + 1] == u'/') {
                inBlock = false;
                itemStart = true;
                ++i;
            }
        } else if (line[i] == u'/' && pair && line[i + 1] == u'/') {
            return alone;
        } else if (line[i] == u'/' && pair && line[i + 1] == u'*') {
            inBlock = true;
            ++i;
        } else if (!isSfzBlankOrBreak(line[i])) {
            // A control character is no blank: where an item should begin,
            // players pass over its line, comment marks and all.
            alone = false;
            bool blockEnds = true;
            if ((itemStart || line[i] == u'<') && passedOverFrom(line, i, false, blockEnds) == i)
                return false;
            // A value ends in front of a directive, so one may begin behind
            // a blank too ("t= #define/*").
            const bool behindBlank = i > 0 && (line[i - 1] == u' ' || line[i - 1] == u'\t');
            if ((itemStart || behindBlank) && line[i] == u'#') {
                // A directive players refuse ("#define/*") takes its line.
                const qsizetype end = directiveEnd(line, i);
                if (end == -2)
                    return false;
                if (end > i) {
                    i = end - 1;
                    continue;
                }
            }
            itemStart = false;
            if (line[i] == u'<') {
                // A header: an item may begin right behind it.
                i = sfzHeaderEnd(line, i) - 1;
                itemStart = true;
            }
        }
    }
    return alone;
}

} // namespace

qsizetype sfzKeptAsWrittenEnd(QStringView text, bool holdsData)
{
    auto trimmedEnd = [&](qsizetype end) {
        while (end > 0 && isSfzBlankOrBreak(text[end - 1]))
            --end;
        return end;
    };
    if (holdsData)
        return trimmedEnd(text.size());
    // Each line's start, and whether a block comment is open there, read as
    // players read comments: "//" to the line end, "/*" to the next "*/".
    struct Line {
        qsizetype start;
        bool inBlock;
    };
    std::vector<Line> lines;
    bool inBlock = false;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        lines.push_back({start, inBlock});
        holdsCommentsAlone(text.mid(start, end - start), inBlock);
        start = end + 1;
    }
    // Behind the last line that holds more than comments; the header's own
    // line does, and the part behind a directive may hold comments alone.
    qsizetype end = text.size();
    size_t cut = lines.size();
    for (; cut > 0; --cut) {
        bool state = lines[cut - 1].inBlock;
        if (!holdsCommentsAlone(text.mid(lines[cut - 1].start, end - lines[cut - 1].start), state))
            break;
        end = lines[cut - 1].start;
    }
    // A block comment that the last line opens goes with it to its close:
    // cut inside, it would take in what the save writes behind.
    if (cut > 0 && cut < lines.size() && lines[cut].inBlock) {
        while (cut + 1 < lines.size() && lines[cut + 1].inBlock)
            ++cut;
        end = cut + 1 < lines.size() ? lines[cut + 1].start : text.size();
    }
    return trimmedEnd(end);
}

QString toCrLf(const QString& text)
{
    const QStringView t(text);
    const qsizetype n = t.size();
    // Already CR LF throughout (every LF behind a CR, as many CRs as LFs):
    // the text is shared, not copied.
    bool allCrLf = true;
    qsizetype lfs = 0;
    for (qsizetype lf = t.indexOf(u'\n'); lf >= 0 && allCrLf; lf = t.indexOf(u'\n', lf + 1)) {
        allCrLf = lf > 0 && t[lf - 1] == u'\r';
        ++lfs;
    }
    if (allCrLf && t.count(u'\r') == lfs)
        return text;
    QString out;
    out.reserve(n + n / 8 + 2);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == u'\r') {
            out += kCrLf;
            if (i + 1 < n && t[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

QStringView sfzOpcodeNameLowered(QStringView name, QString& lowered)
{
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 128 ? (u >= u'A' && u <= u'Z') : c.isUpper()) {
            lowered = name.toString().toLower();
            return lowered;
        }
    }
    return name;
}

SfzNormalisedInfo normaliseSfzInto(const QString& text, bool dropBlanksAroundEquals, SfzLineSink& sink)
{
    SfzNormalisedInfo info;
    if (!text.contains(u'='))
        return info;
    Splitter splitter(sink);
    firstStage(text, dropBlanksAroundEquals, splitter, info, sink.wantsPassedOver ? &sink : nullptr);
    return info;
}

SfzNormalised normaliseSfz(const QString& text, bool dropBlanksAroundEquals)
{
    TextSink sink(text.size() + 16);
    SfzNormalised result;
    static_cast<SfzNormalisedInfo&>(result) = normaliseSfzInto(text, dropBlanksAroundEquals, sink);
    result.text = std::move(sink.text);
    return result;
}

QString FormatiereSFZFile(const QString& text)
{
    return normaliseSfz(text, false).text;
}
