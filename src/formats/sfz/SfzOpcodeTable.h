#pragma once

// One table entry for each opcode the reader takes into a value of the
// model, or reads in kept text: its name (with "&" standing for a number in
// it, "locc&"), the kind of its value, what its field holds, its default,
// whether a note name counts, the levels that read it into a field and which
// field that is. Every level's line reader, the open's notes on values, the
// writer's read of kept items and the export's read of them go through it;
// opcodes outside it, and those of no field, are kept as text.
// Internal to the reader, the writer and the export.

#include <QFlags>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>

#include "model/SfzOpField.h"

enum class SfzValueKind : unsigned char {
    Whole,   // sign and digits, whatever follows
    Decimal, // sign, digits, point, digits, lower-case "e" exponent
    Key,     // a whole number, else a note name
    Word,    // one of an exact lower-case list
    Text,    // as written
};

// What an opcode's entry says of it beyond its value, named in each row.
enum class SfzEntryFlag : unsigned char {
    // Where the field holds whole numbers: players read a fraction into a
    // bound as the next whole number up (lovel=10.7 plays from 11, hivel=20.2
    // up to 21); any other field cuts it.
    WholeField = 1,
    BoundUp = 2,
    AtRegion = 4, // a region's line goes into a zone field
    AtGroup = 8,  // a group's line goes into a group field
    // A key the octave and note offsets shift where it stands in kept text
    // (the keyswitches, the crossfade keys).
    KeyShifted = 16,
    // Players read a number beyond lo..hi as none, and take the default.
    BeyondIsNone = 32,
};
Q_DECLARE_FLAGS(SfzEntryFlags, SfzEntryFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(SfzEntryFlags)

struct SfzOpcodeEntry {
    QStringView name;
    SfzValueKind kind;
    SfzOpField field;
    double lo;        // what the field holds
    double hi;
    double byDefault; // what players take for a value they read as none
    SfzEntryFlags flags;
    const QStringView* words = nullptr; // a Word's list, first the default
    int wordCount = 0;
    // The other name of the same value, whose line the later one replaces
    // ("pitch" of "tune", "gain" of "volume").
    const char16_t* alias = nullptr;

    constexpr SfzOpcodeEntry(QStringView name, SfzValueKind kind, SfzOpField field, double lo, double hi,
                             double byDefault, SfzEntryFlags flags = {}, const char16_t* alias = nullptr)
        : name(name), kind(kind), field(field), lo(lo), hi(hi), byDefault(byDefault), flags(flags), alias(alias)
    {
    }
    // A Word's entry, of its list of words.
    template <size_t N>
    constexpr SfzOpcodeEntry(QStringView name, SfzOpField field, SfzEntryFlags flags, const QStringView (&words)[N],
                             const char16_t* alias = nullptr)
        : SfzOpcodeEntry(name, SfzValueKind::Word, field, 0, 0, 0, flags, alias)
    {
        this->words = words;
        wordCount = static_cast<int>(N);
    }

    constexpr bool wholeField() const { return flags.testFlag(SfzEntryFlag::WholeField); }
    constexpr bool boundUp() const { return flags.testFlag(SfzEntryFlag::BoundUp); }
    constexpr bool atRegion() const { return flags.testFlag(SfzEntryFlag::AtRegion); }
    constexpr bool atGroup() const { return flags.testFlag(SfzEntryFlag::AtGroup); }
    constexpr bool keyShifted() const { return flags.testFlag(SfzEntryFlag::KeyShifted); }
    constexpr bool beyondIsNone() const { return flags.testFlag(SfzEntryFlag::BeyondIsNone); }

    // The other name; empty for an opcode of one name.
    QStringView otherName() const { return alias ? QStringView(alias) : QStringView(); }
};

// A name that ends in a number ("locc64"): the letters in front of it, which
// hold no digit, and the number of up to nine digits. An empty stem where
// the name is no such.
struct SfzNumberedName {
    QStringView stem;
    qint64 number = -1;
};
SfzNumberedName sfzNumberedName(QStringView name);

// The table entry of an opcode (its name in lower case), or null: an
// opcode players read as unknown where no number stands for its "&"
// ("loccabc", "hicc_x"). number: the number its name holds, if any.
const SfzOpcodeEntry* sfzOpcodeEntry(QStringView opcode, qint64* number = nullptr);

// The value as players read it by the opcode's kind: false where they read
// none (they take the default; a key's default below 0 is no key at all).
// A key reads as Instrument::readKeyValue.
bool sfzEntryNumber(const SfzOpcodeEntry& entry, QStringView value, double& number);
// The index of a Word in its list, exactly as written; -1 for none (players
// take the default, the list's first).
int sfzEntryWord(const SfzOpcodeEntry& entry, QStringView value);
// The number a field holds of a value players read as number: cut, or a
// bound taken to the whole number it plays from or up to, then held in its
// range.
double sfzEntryFieldValue(const SfzOpcodeEntry& entry, double number);
// Whether the field's value of a number plays as the number does: a bound
// beyond its range plays as its edge where no value lies beyond that edge
// (lovel=-5 as 0, hivel=200 as 127, and hivel=-1 as 0, no note having the
// velocity 0); any other value only as itself.
bool sfzEntryFieldPlaysAsNumber(const SfzOpcodeEntry& entry, double number);

// Players number what is no MIDI controller (pitch bend, aftertouch, the
// note's velocity and key, random numbers) from here up.
inline constexpr qint64 kSfzFirstPlayerController = 128;

// The words of a few opcodes, by index.
namespace sfzword {
enum Trigger { Attack, Release, First, Legato, ReleaseKey };
enum LoopMode { NoLoop, OneShot, LoopContinuous, LoopSustain };
enum OffMode { Fast, Normal, Time };
} // namespace sfzword

// The table entry of an opcode by its field (the first name of it). Every
// field but Kept has one (the table's build checks it); Kept gives an entry
// of no opcode, a text players read as written.
const SfzOpcodeEntry& sfzEntryOf(SfzOpField field);

// Whether a text may hold a keyswitch or crossfade item (the names of each
// begin with "sw_" or "xf"): a quick look before reading it item by item.
bool sfzMayHoldSwitchOrFade(QStringView text);
