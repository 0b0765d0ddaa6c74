#include "formats/sfz/SfzOpcodeTable.h"

#include "formats/sfz/SfzOpTable.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using K = SfzValueKind;
using F = SfzOpField;

const QLatin1String kTriggers[] = {QLatin1String("attack"), QLatin1String("release"), QLatin1String("first"),
                                   QLatin1String("legato"), QLatin1String("release_key")};
const QLatin1String kLoopModes[] = {QLatin1String("no_loop"), QLatin1String("one_shot"),
                                    QLatin1String("loop_continuous"), QLatin1String("loop_sustain")};

constexpr double kBig = 9.0e18;

// Ranges are what the fields hold; players hold some values further
// (volume beyond 48 dB), and the open names a value a range changes. An
// entry of no field gives the range players read.
// clang-format off
const SfzOpcodeEntry kEntries[] = {
    // name                              kind        field            lo      hi     default whole  up     region group  shift  beyond
    {QLatin1String("key"),             K::Key,     F::Key,            0,    127,     60,   true,  false, true,  true},
    {QLatin1String("lokey"),           K::Key,     F::Lokey,          0,    127,      0,   true,  false, true,  true},
    {QLatin1String("hikey"),           K::Key,     F::Hikey,          0,    127,    127,   true,  false, true,  true},
    {QLatin1String("pitch_keycenter"), K::Key,     F::PitchKeycenter, 0,    127,     60,   true,  false, true,  true},
    {QLatin1String("sample"),          K::Text,    F::Sample,         0,      0,      0,   false, false, true,  true},
    {QLatin1String("lovel"),           K::Decimal, F::Lovel,          0,    127,      0,   true,  true,  true,  true},
    {QLatin1String("hivel"),           K::Decimal, F::Hivel,          0,    127,    127,   true,  true,  true,  true},
    {QLatin1String("volume"),          K::Decimal, F::Volume,      -144,     50,      0,   false, false, true,  true,
     false, false, nullptr, 0, u"gain"},
    {QLatin1String("gain"),            K::Decimal, F::Volume,      -144,     50,      0,   false, false, true,  true,
     false, false, nullptr, 0, u"volume"},
    {QLatin1String("pan"),             K::Decimal, F::Pan,         -100,    100,      0,   false, false, true,  true},
    {QLatin1String("tune"),            K::Decimal, F::Tune,        -100,    100,      0,   true,  false, true,  false,
     false, false, nullptr, 0, u"pitch"},
    {QLatin1String("pitch"),           K::Decimal, F::Tune,        -100,    100,      0,   true,  false, true,  false,
     false, false, nullptr, 0, u"tune"},
    {QLatin1String("transpose"),       K::Decimal, F::Transpose,   -127,    127,      0,   true,  false, true,  false},
    {QLatin1String("offset"),          K::Whole,   F::Offset,     -kBig,   kBig,      0,   true,  false, true,  false},
    {QLatin1String("end"),             K::Whole,   F::End,        -kBig,   kBig,     -1,   true,  false, true,  false},
    {QLatin1String("loop_start"),      K::Whole,   F::LoopStart,  -kBig,   kBig,      0,   true,  false, true,  false},
    {QLatin1String("loopstart"),       K::Whole,   F::LoopStart,  -kBig,   kBig,      0,   true,  false, true,  false},
    {QLatin1String("loop_end"),        K::Whole,   F::LoopEnd,    -kBig,   kBig,      0,   true,  false, true,  false},
    {QLatin1String("loopend"),         K::Whole,   F::LoopEnd,    -kBig,   kBig,      0,   true,  false, true,  false},
    {QLatin1String("loop_mode"),       K::Word,    F::LoopMode,       0,      0,      0,   false, false, true,  true,
     false, false, kLoopModes, static_cast<int>(std::size(kLoopModes))},
    {QLatin1String("loopmode"),        K::Word,    F::LoopMode,       0,      0,      0,   false, false, true,  true,
     false, false, kLoopModes, static_cast<int>(std::size(kLoopModes))},
    {QLatin1String("pitch_keytrack"),  K::Decimal, F::PitchKeytrack, -1200, 1200,   100,   false, false, true,  false},
    {QLatin1String("trigger"),         K::Word,    F::Trigger,        0,      0,      0,   false, false, false, true,
     false, false, kTriggers, static_cast<int>(std::size(kTriggers))},
    {QLatin1String("polyphony"),       K::Whole,   F::Polyphony,      0,    100,      0,   true,  false, false, true},
    {QLatin1String("lorand"),          K::Decimal, F::Lorand,         0,      1,      0,   false, false, false, true},
    {QLatin1String("hirand"),          K::Decimal, F::Hirand,         0,      1,      1,   false, false, false, true},
    {QLatin1String("name"),            K::Text,    F::Name,           0,      0,      0,   false, false, false, true},
    {QLatin1String("sw_last"),         K::Key,     F::SwLast,         0,    127,     -1,   true,  false, false, true,  true},
    {QLatin1String("octave_offset"),   K::Whole,   F::OctaveOffset, -kBig,  kBig,     0,   true,  false, false, false},
    {QLatin1String("note_offset"),     K::Whole,   F::NoteOffset,  -kBig,   kBig,     0,   true,  false, false, false},
    // Kept as text: read where the export and the key offsets need them.
    // A keyswitch players read as optional has no key by default (-1). The
    // offsets shift the keyswitches but the sw_lolast/sw_hilast range, the
    // bounds of the keyswitch range, the key the instrument starts on
    // (taken with the offsets in force) and the crossfade keys.
    {QLatin1String("sw_default"),      K::Key,     F::Kept,           0,    127,     60,   false, false, false, false, true},
    {QLatin1String("sw_lokey"),        K::Key,     F::Kept,           0,    127,      0,   false, false, false, false, true},
    {QLatin1String("sw_hikey"),        K::Key,     F::Kept,           0,    127,    127,   false, false, false, false, true},
    {QLatin1String("sw_up"),           K::Key,     F::Kept,           0,    127,     -1,   false, false, false, false, true},
    {QLatin1String("sw_down"),         K::Key,     F::Kept,           0,    127,     -1,   false, false, false, false, true},
    {QLatin1String("sw_previous"),     K::Key,     F::Kept,           0,    127,     -1,   false, false, false, false, true},
    {QLatin1String("sw_lolast"),       K::Key,     F::Kept,           0,    127,     60,   false, false, false, false},
    {QLatin1String("sw_hilast"),       K::Key,     F::Kept,           0,    127,     60,   false, false, false, false},
    {QLatin1String("xfin_lokey"),      K::Key,     F::Kept,           0,    127,      0,   false, false, false, false, true},
    {QLatin1String("xfin_hikey"),      K::Key,     F::Kept,           0,    127,      0,   false, false, false, false, true},
    {QLatin1String("xfout_lokey"),     K::Key,     F::Kept,           0,    127,    127,   false, false, false, false, true},
    {QLatin1String("xfout_hikey"),     K::Key,     F::Kept,           0,    127,    127,   false, false, false, false, true},
    {QLatin1String("xfin_lovel"),      K::Decimal, F::Kept,           0,    127,      0,   false, false, false, false},
    {QLatin1String("xfin_hivel"),      K::Decimal, F::Kept,           0,    127,      0,   false, false, false, false},
    {QLatin1String("xfout_lovel"),     K::Decimal, F::Kept,           0,    127,    127,   false, false, false, false},
    {QLatin1String("xfout_hivel"),     K::Decimal, F::Kept,           0,    127,    127,   false, false, false, false},
    {QLatin1String("seq_length"),      K::Whole,   F::Kept,           1,    100,      1,   false, false, false, false, false,  true},
    {QLatin1String("seq_position"),    K::Whole,   F::Kept,           1,    100,      1,   false, false, false, false, false,  true},
};
// The opcodes with a number in their names; players know the controllers
// below 512.
const SfzOpcodeEntry kNumbered[] = {
    {QLatin1String("locc&"),           K::Decimal, F::LoCC,           0,    127,      0,   true,  true,  false, true},
    {QLatin1String("hicc&"),           K::Decimal, F::HiCC,           0,    127,    127,   true,  true,  false, true},
};
// clang-format on
constexpr qint64 kControllers = 512;

const OpTable<SfzOpcodeEntry, std::size(kEntries)>& entryTable()
{
    static const OpTable table(kEntries);
    return table;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

const SfzOpcodeEntry* sfzOpcodeEntry(QStringView opcode, qint64* number)
{
    if (const SfzOpcodeEntry* entry = entryTable().find(opcode))
        return entry;
    // A name whose last characters are its number: the letters before them
    // with "&". Any other name holding digits is no opcode of the table.
    qsizetype at = opcode.size();
    while (at > 0 && isDigit(opcode[at - 1]))
        --at;
    if (at == opcode.size() || at == 0 || opcode.size() - at > 9)
        return nullptr;
    for (qsizetype i = 0; i < at; ++i)
        if (isDigit(opcode[i]))
            return nullptr;
    const QStringView letters = opcode.first(at);
    qint64 n = 0;
    for (qsizetype i = at; i < opcode.size(); ++i)
        n = n * 10 + (opcode[i].unicode() - u'0');
    for (const SfzOpcodeEntry& entry : kNumbered) {
        if (entry.name.size() == at + 1 && letters == entry.name.first(at)) {
            if (n >= kControllers)
                return nullptr;
            if (number)
                *number = n;
            return &entry;
        }
    }
    return nullptr;
}

bool sfzEntryNumber(const SfzOpcodeEntry& entry, QStringView value, double& number)
{
    double read = 0;
    switch (entry.kind) {
    case SfzValueKind::Whole: {
        qint64 n = 0;
        if (!ReadSfzWholeNumber(value, n))
            return false;
        read = static_cast<double>(n);
        break;
    }
    case SfzValueKind::Decimal:
        if (!ReadSfzDecimal(value, read) || !std::isfinite(read))
            return false;
        break;
    case SfzValueKind::Key: {
        qint64 key = 0;
        if (Instrument::readKeyValue(value, key) != Instrument::KeyReading::Key)
            return false;
        read = static_cast<double>(key);
        break;
    }
    case SfzValueKind::Word:
    case SfzValueKind::Text:
        return false;
    }
    if (entry.beyondIsNone && (read < entry.lo || read > entry.hi))
        return false;
    number = read;
    return true;
}

int sfzEntryWord(const SfzOpcodeEntry& entry, QStringView value)
{
    for (int w = 0; w < entry.wordCount; ++w)
        if (value == entry.words[w])
            return w;
    return -1;
}

namespace {

// A bound whose default is the top of its range is an upper one (hivel,
// hicc): players fill the gap to the next whole value only up to the one
// below the top, so hivel=126.5 plays up to 126, not 127.
bool isUpperBound(const SfzOpcodeEntry& entry)
{
    return entry.boundUp && entry.byDefault == entry.hi;
}

} // namespace

double sfzEntryFieldValue(const SfzOpcodeEntry& entry, double number)
{
    double v = number;
    if (entry.wholeField) {
        if (!entry.boundUp)
            v = std::trunc(v);
        else if (isUpperBound(entry) && v > entry.hi - 1 && v < entry.hi)
            v = entry.hi - 1;
        else
            v = std::ceil(v);
    }
    return std::clamp(v, entry.lo, std::max(entry.lo, entry.hi));
}

bool sfzEntryFieldPlaysAsNumber(const SfzOpcodeEntry& entry, double number)
{
    const double v = sfzEntryFieldValue(entry, number);
    if (!entry.boundUp || (number >= entry.lo && number <= entry.hi))
        return v == number || (entry.boundUp && number >= entry.lo && number <= entry.hi);
    if (isUpperBound(entry))
        return number > entry.hi || entry.field == SfzOpField::Hivel;
    return number < entry.lo;
}

const SfzOpcodeEntry& sfzEntryOf(SfzOpField field)
{
    for (const SfzOpcodeEntry& entry : kEntries)
        if (entry.field == field)
            return entry;
    for (const SfzOpcodeEntry& entry : kNumbered)
        if (entry.field == field)
            return entry;
    Q_UNREACHABLE();
    return kEntries[0];
}
