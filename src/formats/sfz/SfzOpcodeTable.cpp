#include "formats/sfz/SfzOpcodeTable.h"

#include "formats/sfz/SfzOpTable.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

using K = SfzValueKind;
using F = SfzOpField;
using enum SfzEntryFlag;

constexpr QStringView kTriggers[] = {u"attack", u"release", u"first", u"legato", u"release_key"};
constexpr QStringView kLoopModes[] = {u"no_loop", u"one_shot", u"loop_continuous", u"loop_sustain"};
constexpr QStringView kOffModes[] = {u"fast", u"normal", u"time"};

constexpr double kBig = 9.0e18;

// Ranges are what the fields hold; players hold some values further
// (volume beyond 48 dB), and the open names a value a range changes. An
// entry of no field gives the range players read.
// clang-format off
constexpr SfzOpcodeEntry kEntries[] = {
    // name              kind        field                 lo     hi  default flags
    {u"key",             K::Key,     F::Key,                0,   127,    60, WholeField | AtRegion | AtGroup},
    {u"lokey",           K::Key,     F::Lokey,              0,   127,     0, WholeField | AtRegion | AtGroup},
    {u"hikey",           K::Key,     F::Hikey,              0,   127,   127, WholeField | AtRegion | AtGroup},
    {u"pitch_keycenter", K::Key,     F::PitchKeycenter,     0,   127,    60, WholeField | AtRegion | AtGroup},
    {u"sample",          K::Text,    F::Sample,             0,     0,     0, AtRegion | AtGroup},
    {u"lovel",           K::Decimal, F::Lovel,              0,   127,     0, WholeField | BoundUp | AtRegion | AtGroup},
    {u"hivel",           K::Decimal, F::Hivel,              0,   127,   127, WholeField | BoundUp | AtRegion | AtGroup},
    {u"volume",          K::Decimal, F::Volume,          -144,    50,     0, AtRegion | AtGroup, u"gain"},
    {u"gain",            K::Decimal, F::Volume,          -144,    50,     0, AtRegion | AtGroup, u"volume"},
    {u"pan",             K::Decimal, F::Pan,             -100,   100,     0, AtRegion | AtGroup},
    {u"tune",            K::Decimal, F::Tune,            -100,   100,     0, WholeField | AtRegion, u"pitch"},
    {u"pitch",           K::Decimal, F::Tune,            -100,   100,     0, WholeField | AtRegion, u"tune"},
    {u"transpose",       K::Decimal, F::Transpose,       -127,   127,     0, WholeField | AtRegion},
    {u"offset",          K::Whole,   F::Offset,         -kBig,  kBig,     0, WholeField | AtRegion},
    {u"end",             K::Whole,   F::End,            -kBig,  kBig,    -1, WholeField | AtRegion},
    {u"loop_start",      K::Whole,   F::LoopStart,      -kBig,  kBig,     0, WholeField | AtRegion, u"loopstart"},
    {u"loopstart",       K::Whole,   F::LoopStart,      -kBig,  kBig,     0, WholeField | AtRegion, u"loop_start"},
    {u"loop_end",        K::Whole,   F::LoopEnd,        -kBig,  kBig,     0, WholeField | AtRegion, u"loopend"},
    {u"loopend",         K::Whole,   F::LoopEnd,        -kBig,  kBig,     0, WholeField | AtRegion, u"loop_end"},
    {u"loop_mode",                   F::LoopMode,       AtRegion | AtGroup, kLoopModes, u"loopmode"},
    {u"loopmode",                    F::LoopMode,       AtRegion | AtGroup, kLoopModes, u"loop_mode"},
    {u"pitch_keytrack",  K::Decimal, F::PitchKeytrack,  -1200,  1200,   100, AtRegion},
    {u"trigger",                     F::Trigger,        AtGroup, kTriggers},
    {u"polyphony",       K::Whole,   F::Polyphony,          0,   100,     0, WholeField | AtGroup},
    {u"lorand",          K::Decimal, F::Lorand,             0,     1,     0, AtGroup},
    {u"hirand",          K::Decimal, F::Hirand,             0,     1,     1, AtGroup},
    {u"name",            K::Text,    F::Name,               0,     0,     0, AtGroup},
    {u"sw_last",         K::Key,     F::SwLast,             0,   127,    -1, WholeField | AtGroup | KeyShifted},
    {u"octave_offset",   K::Whole,   F::OctaveOffset,   -kBig,  kBig,     0, WholeField},
    {u"note_offset",     K::Whole,   F::NoteOffset,     -kBig,  kBig,     0, WholeField},
    // Kept as text: read where the export and the key offsets need them.
    // A keyswitch players read as optional has no key by default (-1). The
    // offsets shift the keyswitches but the sw_lolast/sw_hilast range, the
    // bounds of the keyswitch range, the key the instrument starts on
    // (taken with the offsets in force) and the crossfade keys.
    {u"sw_default",      K::Key,     F::SwDefault,          0,   127,    60, KeyShifted},
    {u"sw_lokey",        K::Key,     F::SwLokey,            0,   127,     0, KeyShifted},
    {u"sw_hikey",        K::Key,     F::SwHikey,            0,   127,   127, KeyShifted},
    {u"sw_up",           K::Key,     F::SwUp,               0,   127,    -1, KeyShifted},
    {u"sw_down",         K::Key,     F::SwDown,             0,   127,    -1, KeyShifted},
    {u"sw_previous",     K::Key,     F::SwPrevious,         0,   127,    -1, KeyShifted},
    {u"sw_lolast",       K::Key,     F::SwLolast,           0,   127,    60, {}},
    {u"sw_hilast",       K::Key,     F::SwHilast,           0,   127,    60, {}},
    {u"xfin_lokey",      K::Key,     F::XfinLokey,          0,   127,     0, KeyShifted},
    {u"xfin_hikey",      K::Key,     F::XfinHikey,          0,   127,     0, KeyShifted},
    {u"xfout_lokey",     K::Key,     F::XfoutLokey,         0,   127,   127, KeyShifted},
    {u"xfout_hikey",     K::Key,     F::XfoutHikey,         0,   127,   127, KeyShifted},
    {u"xfin_lovel",      K::Decimal, F::XfinLovel,          0,   127,     0, {}},
    {u"xfin_hivel",      K::Decimal, F::XfinHivel,          0,   127,     0, {}},
    {u"xfout_lovel",     K::Decimal, F::XfoutLovel,         0,   127,   127, {}},
    {u"xfout_hivel",     K::Decimal, F::XfoutHivel,         0,   127,   127, {}},
    {u"seq_length",      K::Whole,   F::SeqLength,          1,   100,     1, BeyondIsNone},
    {u"seq_position",    K::Whole,   F::SeqPosition,        1,   100,     1, BeyondIsNone},
    // The amplitude envelope, read by the export: seconds, and a percentage.
    {u"ampeg_attack",    K::Decimal, F::AmpegAttack,        0,   100,     0, {}},
    {u"ampeg_decay",     K::Decimal, F::AmpegDecay,         0,   100,     0, {}},
    {u"ampeg_sustain",   K::Decimal, F::AmpegSustain,       0,   100,   100, {}},
    {u"ampeg_release",   K::Decimal, F::AmpegRelease,       0,   100, 0.001, {}},
    // Velocity tracking in percent, how a choke silences (seconds) and a
    // release trigger's decay in dB a second, read by the export: players
    // hold a tracking beyond its range and a decay above it.
    {u"amp_veltrack",    K::Decimal, F::AmpVeltrack,     -100,   100,   100, {}},
    {u"off_mode",                    F::OffMode,        {}, kOffModes},
    {u"off_time",        K::Decimal, F::OffTime,            0,   100, 0.006, {}},
    {u"rt_decay",        K::Decimal, F::RtDecay,            0,   200,     0, {}},
    // The number a region plays with (its voices counted by its limit) and
    // the number whose start silences it, read by the export.
    {u"group",           K::Whole,   F::Group,          -kBig,  kBig,     0, {}},
    {u"off_by",          K::Whole,   F::OffBy,          -kBig,  kBig,     0, {}},
};
// The opcodes with a number in their names; players know the controllers
// below 512.
constexpr SfzOpcodeEntry kNumbered[] = {
    {u"locc&",           K::Decimal, F::LoCC,               0,   127,     0, WholeField | BoundUp | AtGroup},
    {u"hicc&",           K::Decimal, F::HiCC,               0,   127,   127, WholeField | BoundUp | AtGroup},
};
// clang-format on
constexpr qint64 kControllers = 512;

// The first field of the model that no entry reads (Kept where there is none)
// and the longest name: a field without its entry fails the build, not the
// first open that meets it.
constexpr int firstFieldWithoutEntry()
{
    for (int f = 0; f < static_cast<int>(F::Kept); ++f) {
        bool found = false;
        for (const SfzOpcodeEntry& e : kEntries)
            found = found || static_cast<int>(e.field) == f;
        for (const SfzOpcodeEntry& e : kNumbered)
            found = found || static_cast<int>(e.field) == f;
        if (!found)
            return f;
    }
    return static_cast<int>(F::Kept);
}
static_assert(firstFieldWithoutEntry() == static_cast<int>(F::Kept), "an SfzOpField has no entry in the table");

constexpr qsizetype longestName()
{
    qsizetype n = 0;
    for (const SfzOpcodeEntry& e : kEntries)
        n = std::max(n, e.name.size());
    return n;
}
static_assert(longestName() <= OpTable<SfzOpcodeEntry, std::size(kEntries)>::kLongest, "an opcode name too long");

// What Kept, which no opcode states alone, reads as.
constexpr SfzOpcodeEntry kNoOpcode{u"", K::Text, F::Kept, 0, 0, 0, {}};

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

SfzNumberedName sfzNumberedName(QStringView name)
{
    qsizetype at = name.size();
    while (at > 0 && isDigit(name[at - 1]))
        --at;
    if (at == name.size() || at == 0 || name.size() - at > 9)
        return {};
    for (qsizetype i = 0; i < at; ++i)
        if (isDigit(name[i]))
            return {};
    qint64 n = 0;
    for (qsizetype i = at; i < name.size(); ++i)
        n = n * 10 + (name[i].unicode() - u'0');
    return {name.first(at), n};
}

const SfzOpcodeEntry* sfzOpcodeEntry(QStringView opcode, qint64* number)
{
    if (const SfzOpcodeEntry* entry = entryTable().find(opcode))
        return entry;
    // A name whose last characters are its number: the letters before them
    // with "&". Any other name holding digits is no opcode of the table.
    const SfzNumberedName numbered = sfzNumberedName(opcode);
    if (numbered.stem.isEmpty())
        return nullptr;
    const qsizetype at = numbered.stem.size();
    for (const SfzOpcodeEntry& entry : kNumbered) {
        if (entry.name.size() == at + 1 && numbered.stem == entry.name.first(at)) {
            if (numbered.number >= kControllers)
                return nullptr;
            if (number)
                *number = numbered.number;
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
    if (entry.beyondIsNone() && (read < entry.lo || read > entry.hi))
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
    return entry.boundUp() && entry.byDefault == entry.hi;
}

} // namespace

double sfzEntryFieldValue(const SfzOpcodeEntry& entry, double number)
{
    double v = number;
    if (entry.wholeField()) {
        if (!entry.boundUp())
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
    if (!entry.boundUp() || (number >= entry.lo && number <= entry.hi))
        return v == number || (entry.boundUp() && number >= entry.lo && number <= entry.hi);
    if (isUpperBound(entry))
        return number > entry.hi || entry.field == SfzOpField::Hivel;
    return number < entry.lo;
}

const SfzOpcodeEntry& sfzEntryOf(SfzOpField field)
{
    // The first entry of each field, found once.
    static const auto kFirst = [] {
        std::array<const SfzOpcodeEntry*, static_cast<size_t>(SfzOpField::Kept) + 1> first{};
        const auto note = [&first](const auto& entries) {
            for (const SfzOpcodeEntry& e : entries)
                if (!first[static_cast<size_t>(e.field)])
                    first[static_cast<size_t>(e.field)] = &e;
        };
        note(kEntries);
        note(kNumbered);
        return first;
    }();
    const size_t at = static_cast<size_t>(field);
    const SfzOpcodeEntry* entry = at < kFirst.size() ? kFirst[at] : nullptr;
    return entry ? *entry : kNoOpcode;
}

bool sfzMayHoldSwitchOrFade(QStringView text)
{
    return text.contains(u"sw_", Qt::CaseInsensitive) || text.contains(u"xf", Qt::CaseInsensitive);
}
