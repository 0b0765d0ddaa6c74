#pragma once

// The opcode tables of the reader's group and region lines: an opcode's
// entry found in a comparison or two.

#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstring>

// The table entry of an opcode (already in lower case), or nullptr. The
// entries are looked up by length and first letter, so that a line costs a
// comparison or two whatever the table's size.
template <typename Entry, size_t N>
class OpTable {
public:
    explicit OpTable(const Entry (&table)[N]) : m_table(table)
    {
        m_first.fill(-1);
        m_next.fill(-1);
        for (int e = static_cast<int>(N) - 1; e >= 0; --e) {
            const QStringView name = table[e].name;
            Q_ASSERT(name.size() <= kLongest);
            std::copy(name.utf16(), name.utf16() + name.size(), m_names[static_cast<size_t>(e)].begin());
            const int b = bucket(name.size(), name[0]);
            m_next[static_cast<size_t>(e)] = m_first[static_cast<size_t>(b)];
            m_first[static_cast<size_t>(b)] = e;
        }
    }

    const Entry* find(QStringView opcode) const
    {
        const qsizetype n = opcode.size();
        if (n == 0 || n > kLongest)
            return nullptr;
        for (int e = m_first[static_cast<size_t>(bucket(n, opcode[0]))]; e >= 0; e = m_next[static_cast<size_t>(e)]) {
            const Entry& entry = m_table[e];
            if (entry.name.size() == n && sameChars(opcode.utf16(), m_names[static_cast<size_t>(e)].data(), n))
                return &entry;
        }
        return nullptr;
    }

    // The longest name a table may hold; the table's build checks its names.
    static constexpr qsizetype kLongest = 24;

private:
    // Four characters at a time; names are short, a call to memcmp costs more.
    static bool sameChars(const char16_t* a, const char16_t* b, qsizetype n)
    {
        qsizetype k = 0;
        for (; k + 4 <= n; k += 4) {
            quint64 x, y;
            std::memcpy(&x, a + k, sizeof x);
            std::memcpy(&y, b + k, sizeof y);
            if (x != y)
                return false;
        }
        for (; k < n; ++k)
            if (a[k] != b[k])
                return false;
        return true;
    }
    static int bucket(qsizetype size, QChar first) { return static_cast<int>((size & 15) * 32 + (first.unicode() & 31)); }

    const Entry (&m_table)[N];
    std::array<std::array<char16_t, kLongest>, N> m_names{};
    std::array<int, 512> m_first;
    std::array<int, N> m_next;
};
