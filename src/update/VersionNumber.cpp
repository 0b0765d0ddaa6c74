#include "update/VersionNumber.h"

#include <algorithm>

VersionNumber VersionNumber::fromText(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' || c == u',')
            cleaned += u'.';
        else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'#' || c == u'!' || c == u'\r' ||
                 c == u'\n')
            continue;
        else
            cleaned += c;
    }
    while (cleaned.startsWith(u'.'))
        cleaned.remove(0, 1);
    while (cleaned.endsWith(u'.'))
        cleaned.chop(1);

    VersionNumber v;
    v.m_valid = true;
    if (cleaned.isEmpty())
        return v;
    for (const QString& group : cleaned.split(u'.')) {
        const bool digits = !group.isEmpty() && std::all_of(group.begin(), group.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        });
        if (!digits) {
            v.m_valid = false;
            v.m_groups.clear();
            return v;
        }
        qsizetype first = 0;
        while (first < group.size() && group[first] == u'0')
            ++first;
        v.m_groups << group.mid(first);
    }
    return v;
}

bool VersionNumber::isZero() const
{
    return m_valid && std::all_of(m_groups.begin(), m_groups.end(), [](const QString& g) { return g.isEmpty(); });
}

int VersionNumber::compare(const VersionNumber& other) const
{
    const qsizetype n = std::max(m_groups.size(), other.m_groups.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString a = m_groups.value(i);
        const QString b = other.m_groups.value(i);
        // Without leading zeros the longer digit string is the greater number.
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        if (const int c = a.compare(b); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

bool VersionNumber::isNewerThan(const VersionNumber& other) const
{
    return m_valid && other.m_valid && compare(other) > 0;
}
