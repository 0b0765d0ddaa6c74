#include "formats/sfz/SfzTextRules.h"

#include <QString>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

qsizetype sfzDirectiveNameLength(QStringView text)
{
    if (text.isEmpty() || text.front() != u'#')
        return 0;
    // Players take the name as written, in lower case, and the whole word
    // behind the "#": "#DEFINE" and "#defines" are no directives.
    auto whole = [text](qsizetype n) { return text.size() == n || !isSfzNameChar(text[n]); };
    if (text.startsWith(u"#include") && whole(8))
        return 8;
    if (text.startsWith(u"#define") && whole(7))
        return 7;
    return 0;
}

qsizetype sfzHeaderEnd(QStringView t, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < t.size() && isSfzNameChar(t[j]))
        ++j;
    return j > i + 1 && j < t.size() && t[j] == u'>' ? j + 1 : -1;
}

qsizetype sfzBlockCommentMarkIn(QStringView value)
{
    const qsizetype open = value.indexOf(QLatin1String("/*"));
    const qsizetype close = value.indexOf(QLatin1String("*/"));
    return open < 0 || close < 0 ? std::max(open, close) : std::min(open, close);
}

qsizetype sfzValueEndsEarlyAt(QStringView value)
{
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (c == u'<' || c == u'\r' || c == u'\n')
            return i;
        if (c == u'/' && i + 1 < n && (value[i + 1] == u'/' || value[i + 1] == u'*'))
            return i;
        if (c == u' ' || c == u'\t') {
            qsizetype w = i;
            while (w < n && (value[w] == u' ' || value[w] == u'\t'))
                ++w;
            if (w < n && (sfzOpcodeNameAt(value, w) || sfzDirectiveNameLength(value.mid(w)) > 0))
                return i;
            i = w - 1;
        }
    }
    return -1;
}

bool readsAsItStands(QStringView value, bool* holdsStar)
{
    const qsizetype n = value.size();
    auto trimmable = [](QChar c) { return c.unicode() <= u' ' || c.unicode() >= 0x80; };
    if (n == 0 || trimmable(value.front()) || trimmable(value.back()))
        return false;
    // Refused: every control character up to CR (NUL, tab and line breaks
    // among them), "<", "=", a backslash, a "#" behind a blank (where a
    // directive may begin) and a "/" before "/" or "*".
    const char16_t* d = reinterpret_cast<const char16_t*>(value.data());
#if defined(__SSE2__)
    if (n >= 8) {
        // Eight at a time, each beside the one behind it (a save asks this of
        // every sample name); the last block ends at the last character,
        // which nothing follows in the value.
        const __m128i zero = _mm_setzero_si128();
        auto eq = [](__m128i v, char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(c))); };
        auto refused = [&](__m128i v, __m128i next, __m128i previous) {
            __m128i r = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(u'\r')), zero);
            r = _mm_or_si128(r, _mm_or_si128(_mm_and_si128(eq(v, u'#'), eq(previous, u' ')), eq(v, u'\\')));
            r = _mm_or_si128(r, eq(_mm_or_si128(v, _mm_set1_epi16(1)), u'=')); // "<" or "="
            r = _mm_or_si128(r, _mm_and_si128(eq(v, u'/'), _mm_or_si128(eq(next, u'/'), eq(next, u'*'))));
            return _mm_movemask_epi8(r) != 0;
        };
        auto load = [d](qsizetype at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at)); };
        // In front of the value stands the "=".
        auto previous = [&](qsizetype at, __m128i v) { return at > 0 ? load(at - 1) : _mm_slli_si128(v, 2); };
        __m128i stars = zero;
        for (qsizetype i = 0; i + 8 < n; i += 8) {
            const __m128i v = load(i);
            if (refused(v, load(i + 1), previous(i, v)))
                return false;
            stars = _mm_or_si128(stars, eq(v, u'*'));
        }
        const __m128i last = load(n - 8);
        if (refused(last, _mm_srli_si128(last, 2), previous(n - 8, last)))
            return false;
        if (holdsStar)
            *holdsStar = _mm_movemask_epi8(_mm_or_si128(stars, eq(last, u'*'))) != 0;
        return true;
    }
#endif
    bool star = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (c <= u'\r' || c == u'\\' || c == u'<' || c == u'=' || (c == u'#' && i > 0 && d[i - 1] == u' '))
            return false;
        if (c == u'/' && i + 1 < n && (d[i + 1] == u'/' || d[i + 1] == u'*'))
            return false;
        star = star || c == u'*';
    }
    if (holdsStar)
        *holdsStar = star;
    return true;
}
