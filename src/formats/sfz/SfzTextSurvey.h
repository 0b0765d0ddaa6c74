#pragma once

// The one pass over the whole text that the open makes before the parse.
// Included by SfzReader.cpp alone.
#include "formats/sfz/SfzNormaliser.h"

#include <QString>
#include <QStringView>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// What the open asks of the whole text before the parse, in one pass: a
// NUL shows a binary file, and a zone per "<region>" (comments too) is made
// room for at once, so that the zone list of a large file is not moved
// again and again.
class SfzTextSurvey {
public:
    bool holdsNul = false;
    qsizetype regionHeaders = 0;

    // Surveys text up to where a "<region>" could still run on behind it;
    // the whole text once it is complete.
    void advance(QStringView text, bool complete)
    {
        const qsizetype until = complete ? text.size() : text.size() - kRegion.size() + 1;
        const char16_t* d = reinterpret_cast<const char16_t*>(text.data());
        qsizetype i = m_done;
#if defined(__SSE2__)
        const __m128i lt = _mm_set1_epi16(u'<');
        const __m128i nul = _mm_setzero_si128();
        for (; i + 8 <= until; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            // Two bits a character.
            unsigned bits = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, nul))));
            for (; bits; bits &= bits - 1, bits &= bits - 1)
                at(text, i + __builtin_ctz(bits) / 2);
        }
#endif
        for (; i < until; ++i)
            if (d[i] == u'<' || d[i] == 0)
                at(text, i);
        m_done = std::max(m_done, i);
    }

private:
    static constexpr QStringView kRegion{u"<region>"};

    void at(QStringView text, qsizetype i)
    {
        if (text[i] == QChar(0))
            holdsNul = true;
        else if (i + 1 < text.size() && (text[i + 1] == u'r' || text[i + 1] == u'R') &&
                 equalsIgnoringCase(text.mid(i, kRegion.size()), kRegion))
            ++regionHeaders;
    }

    qsizetype m_done = 0;
};
