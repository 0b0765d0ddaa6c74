#include "notenames/RootkeyNameConv.h"

#include <QHash>

#include <array>

namespace RootkeyNameConv {
namespace {

constexpr int kTableSize = 132; // eleven octaves; 128..131 exist but are never given out

struct NoteList {
    std::array<QString, kTableSize> names; // number -> written name
    QHash<QString, int> numbers;           // lower-case name -> number
};

NoteList* g_notelist = nullptr;
bool g_filled = false;
bool g_c4IsSixty = true;

const char* const kSharpNames[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

struct PitchName {
    const char* name;
    int pitchClass;
};
const PitchName kPitchNames[17] = {
    {"c", 0}, {"c#", 1}, {"db", 1}, {"d", 2}, {"d#", 3}, {"eb", 3}, {"e", 4}, {"f", 5}, {"f#", 6},
    {"gb", 6}, {"g", 7}, {"g#", 8}, {"ab", 8}, {"a", 9}, {"a#", 10}, {"bb", 10}, {"b", 11}};

const NoteList& table()
{
    if (!g_filled)
        FillNoteListAtStart();
    return *g_notelist;
}

} // namespace

void FillNoteListAtStart(bool boolC4isSixty)
{
    auto* fresh = new NoteList;
    const int firstOctave = boolC4isSixty ? -1 : -2;
    for (int o = firstOctave; o <= firstOctave + 10; ++o) {
        const int base = 12 * (o - firstOctave);
        const QString octave = QString::number(o);
        for (int p = 0; p < 12; ++p)
            fresh->names[base + p] = QLatin1String(kSharpNames[p]) + octave;
        for (const PitchName& pn : kPitchNames) {
            const QString name = QLatin1String(pn.name) + octave;
            fresh->numbers.insert(name, base + pn.pitchClass);
            // Players read the signs themselves too: "c♯4", "e♭4".
            if (name.size() > 1 && name[1] == u'#')
                fresh->numbers.insert(QString(name).replace(1, 1, QChar(0x266F)), base + pn.pitchClass);
            else if (name.size() > 1 && name[1] == u'b')
                fresh->numbers.insert(QString(name).replace(1, 1, QChar(0x266D)), base + pn.pitchClass);
        }
    }
    delete g_notelist;
    g_notelist = fresh;
    g_filled = true;
    g_c4IsSixty = boolC4isSixty;
}

bool bol_listisfilled()
{
    return g_filled;
}

bool namesC4AsSixty()
{
    table();
    return g_c4IsSixty;
}

qint64 NoteName2NoteNr(const QString& name)
{
    const auto& t = table();
    const auto it = t.numbers.constFind(name.toLower());
    if (it == t.numbers.constEnd() || *it > 127)
        return -1;
    return *it;
}

QString NoteNr2NoteName(qint64 number)
{
    const auto& t = table();
    if (number < 0 || number > 127)
        return {};
    return t.names[static_cast<size_t>(number)];
}

namespace {

bool isSfzSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

QStringView sfzTrimmed(QStringView s)
{
    while (!s.isEmpty() && isSfzSpace(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isSfzSpace(s.back()))
        s.chop(1);
    return s;
}

// A whole number as players read an octave: blanks around it, a sign, and
// nothing but digits; none when it does not fit 32 bits.
bool octaveNumber(QStringView s, qint64& value)
{
    s = sfzTrimmed(s);
    const bool negative = !s.isEmpty() && s.front() == u'-';
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+'))
        s = s.mid(1);
    if (s.isEmpty())
        return false;
    qint64 v = 0;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        if (v > (qint64(1) << 31))
            return false;
    }
    value = negative ? -v : v;
    return value >= -(qint64(1) << 31) && value < (qint64(1) << 31);
}

} // namespace

qint64 SfzNoteName2NoteNr(QStringView value)
{
    value = sfzTrimmed(value);
    if (value.isEmpty())
        return -1;
    const char16_t letter = value.front().toLower().unicode();
    if (letter < u'a' || letter > u'g')
        return -1;
    static constexpr int kPitchOfLetter[7] = {9, 11, 0, 2, 4, 5, 7};
    qint64 note = kPitchOfLetter[letter - u'a'];
    QStringView rest = value.mid(1);
    if (!rest.isEmpty()) {
        const QChar sign = rest.front();
        if (sign == u'#' || sign == QChar(0x266F)) {
            if (!QStringView(u"cdfga").contains(QChar(letter)))
                return -1;
            ++note;
            rest = rest.mid(1);
        } else if (sign == u'b' || sign == QChar(0x266D)) {
            if (!QStringView(u"degab").contains(QChar(letter)))
                return -1;
            --note;
            rest = rest.mid(1);
        }
    }
    qint64 octave = 0;
    if (!octaveNumber(rest, octave))
        return -1;
    note += (octave + 1) * 12;
    return note >= 0 && note <= 127 ? note : -1;
}

QString SfzNoteNr2NoteName(qint64 number)
{
    if (number < 0 || number > 127)
        return {};
    return QLatin1String(kSharpNames[number % 12]) + QString::number(number / 12 - 1);
}

qint64 UnscharfNoteName2NoteNr(const QString& stretch)
{
    table();
    QString s = stretch.trimmed().toLower();
    for (const char* junk : {"-l", "-r", "-s", "_", ".", " "})
        s.remove(QLatin1String(junk), Qt::CaseInsensitive);
    for (int i = 0; i < 3 && i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c >= u'0' && c <= u'9')
            return NoteName2NoteNr(s.left(i + 1));
    }
    return -1;
}

} // namespace RootkeyNameConv
