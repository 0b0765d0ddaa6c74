#pragma once

// What another SFZ player makes of a text: every region with the opcodes
// that apply to it after <global>, <master>, <group> and <region> are
// replayed in that order. Small on purpose: the text split into headers and
// opcodes as players split it (SfzPlayerParse.h); "key" stands for
// its three keys but leaves a key centre taken from the sample, the sample
// is joined to default_path (but for a generator; a sample line that names
// none keeps the sample in force), numbers compare as
// numbers. Opcodes outside every section and those of other headers (<curve>,
// <effect>, ...) reach no region. The key offsets of <control> shift each
// region's keys as it is built: they hold until a <control> sets them again, while default_path starts again
// at each <control>. The last key or hikey line decides whether a note plays
// a region: one whose value is a number outside 0..127 (key=-1) leaves it to
// none, with its bound at the default ("(notes)=none", keys dropped), as
// do an end at or below 0 and a low key above the high key.

#include "SfzPlayerParse.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace sfzeffective {

using Opcodes = QMap<QString, QString>;

inline QString canonicalValue(const QString& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok)
        return QString::number(d);
    // A sharp or flat written with its sign is the note named with "#" or "b".
    static const QRegularExpression sign(QString::fromUtf8("^([A-Ga-g])([\u266F\u266D])(-?\\d+)$"));
    const QRegularExpressionMatch m = sign.match(value);
    if (m.hasMatch())
        return m.captured(1) + (m.captured(2) == QChar(0x266F) ? u'#' : u'b') + m.captured(3);
    return value;
}

// Whether a value begins with a number, as players read one.
inline bool isNumber(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d|\\.\\d)"));
    return number.match(value).hasMatch();
}

// The note a key opcode's value names, as players read a note name
// (sfizz's readNoteValue), c4 being 60 whatever an editor shows: a letter
// a-g in either case, a sharp ("#", "♯") that only c, d, f, g and a take or
// a flat (a lower-case "b", "♭") that only d, e, g, a and b take, then an
// octave read as absl's SimpleAtoi reads an int: blanks at either end, one
// sign, digits and nothing else. None outside 0..127.
inline std::optional<int> noteNumber(const QString& value)
{
    static const QRegularExpression spaces(QStringLiteral("^[ \\t\\r\\n\\f\\v]+|[ \\t\\r\\n\\f\\v]+$"));
    QString v = value;
    v.remove(spaces);
    if (v.isEmpty())
        return std::nullopt;
    const int letter = QStringLiteral("cdefgab").indexOf(v.front().toLower());
    if (letter < 0)
        return std::nullopt;
    static const int kPitch[7] = {0, 2, 4, 5, 7, 9, 11};
    int note = kPitch[letter];
    QString octave = v.mid(1);
    const QChar sign = octave.isEmpty() ? QChar() : octave.front();
    if (sign == u'#' || sign == QChar(0x266F) || sign == u'b' || sign == QChar(0x266D)) {
        const bool sharp = sign == u'#' || sign == QChar(0x266F);
        if (!QString::fromLatin1(sharp ? "cdfga" : "degab").contains(v.front().toLower()))
            return std::nullopt;
        note += sharp ? 1 : -1;
        octave.remove(0, 1);
    }
    octave.remove(spaces);
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = whole.match(octave).hasMatch();
    const int o = ok ? octave.toInt(&ok) : 0;
    if (!ok)
        return std::nullopt;
    const qint64 n = note + (qint64(o) + 1) * 12;
    return n >= 0 && n <= 127 ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
}

inline bool isNoteName(const QString& value)
{
    return noteNumber(value).has_value();
}

// A key value no note has: a whole number outside 0..127, any fraction
// aside, or a value that is neither a number nor a note name.
inline bool namesNoKey(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = number.match(value);
    if (!m.hasMatch())
        return !isNumber(value) && !isNoteName(value);
    const double n = m.captured(1).toDouble();
    return n < 0 ? n <= -1 : n > 127;
}

// How players read a value, derived from their source rather than from the
// reader: a whole number is its sign and digits, whatever follows
// (readLeadingInt: "1e1" is 1); a decimal its sign, digits, point, digits and
// an exponent behind a lower-case "e" (readLeadingFloat: "1E1" is 1, "-6,5"
// is -6, "1e" none); a word one of an exact lower-case list (readOptional:
// "Release" is none). None where no number stands.
inline std::optional<qint64> leadingInt(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+"));
    const QRegularExpressionMatch m = number.match(value.trimmed());
    bool ok = false;
    const qint64 n = m.hasMatch() ? m.captured().toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

inline std::optional<double> leadingFloat(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]*)?(e[-+0-9]?[0-9]*)?"));
    const QString m = number.match(value.trimmed()).captured();
    // The whole match is the number, or there is none ("1e", ".").
    static const QRegularExpression valid(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)(e[-+]?[0-9]+)?$"));
    if (!valid.match(m).hasMatch())
        return std::nullopt;
    return m.toDouble();
}

// The kinds of value of the opcodes the tests look at, with the value
// players take where they read none.
// A LoopPoint is a whole number players take only from 0 up: below, the default.
// A WideBound (of the controllers from 128 up: pitch bend, random numbers)
// is a bound players hold past 0 to 127.
enum class ValueKind { Whole, LoopPoint, Decimal, Bound, UpperBound, WideBound, WideUpperBound, Word };
struct ValueRule {
    ValueKind kind;
    QString byDefault; // null: the opcode is as not given
    QStringList words;
};

inline const ValueRule* valueRule(const QString& name)
{
    static const QMap<QString, ValueRule> entries{
        {QStringLiteral("offset"), {ValueKind::Whole, QStringLiteral("0"), {}}},
        {QStringLiteral("end"), {ValueKind::Whole, QString(), {}}},
        {QStringLiteral("loop_start"), {ValueKind::LoopPoint, QStringLiteral("0"), {}}},
        {QStringLiteral("loop_end"), {ValueKind::LoopPoint, QString(), {}}},
        {QStringLiteral("polyphony"), {ValueKind::Whole, QString(), {}}},
        {QStringLiteral("seq_length"), {ValueKind::Whole, QStringLiteral("1"), {}}},
        {QStringLiteral("seq_position"), {ValueKind::Whole, QStringLiteral("1"), {}}},
        {QStringLiteral("volume"), {ValueKind::Decimal, QStringLiteral("0"), {}}},
        {QStringLiteral("pan"), {ValueKind::Decimal, QStringLiteral("0"), {}}},
        {QStringLiteral("tune"), {ValueKind::Decimal, QStringLiteral("0"), {}}},
        {QStringLiteral("transpose"), {ValueKind::Decimal, QStringLiteral("0"), {}}},
        {QStringLiteral("pitch_keytrack"), {ValueKind::Decimal, QStringLiteral("100"), {}}},
        {QStringLiteral("lorand"), {ValueKind::Decimal, QStringLiteral("0"), {}}},
        {QStringLiteral("hirand"), {ValueKind::Decimal, QStringLiteral("1"), {}}},
        {QStringLiteral("lovel"), {ValueKind::Bound, QStringLiteral("0"), {}}},
        {QStringLiteral("hivel"), {ValueKind::UpperBound, QStringLiteral("127"), {}}},
        {QStringLiteral("trigger"),
         {ValueKind::Word, QStringLiteral("attack"),
          {QStringLiteral("attack"), QStringLiteral("first"), QStringLiteral("legato"), QStringLiteral("release"),
           QStringLiteral("release_key")}}},
        {QStringLiteral("loop_mode"),
         {ValueKind::Word, QString(),
          {QStringLiteral("no_loop"), QStringLiteral("one_shot"), QStringLiteral("loop_continuous"),
           QStringLiteral("loop_sustain")}}},
    };
    static const ValueRule lowerControllerBound{ValueKind::Bound, QString(), {}};
    static const ValueRule upperControllerBound{ValueKind::UpperBound, QString(), {}};
    static const ValueRule lowerWideBound{ValueKind::WideBound, QString(), {}};
    static const ValueRule upperWideBound{ValueKind::WideUpperBound, QString(), {}};
    static const QRegularExpression controller(QStringLiteral("^(lo|hi)cc([0-9]+)$"));
    const auto it = entries.constFind(name);
    if (it != entries.constEnd())
        return &*it;
    const QRegularExpressionMatch m = controller.match(name);
    if (!m.hasMatch())
        return nullptr;
    if (m.captured(2).toInt() >= 128)
        return name.startsWith(u'h') ? &upperWideBound : &lowerWideBound;
    return name.startsWith(u'h') ? &upperControllerBound : &lowerControllerBound;
}

// The one name of an opcode players know by two.
inline QString playersName(const QString& name)
{
    static const QMap<QString, QString> aliases{
        {QStringLiteral("gain"), QStringLiteral("volume")}, {QStringLiteral("pitch"), QStringLiteral("tune")},
        {QStringLiteral("loopmode"), QStringLiteral("loop_mode")}, {QStringLiteral("loopstart"), QStringLiteral("loop_start")},
        {QStringLiteral("loopend"), QStringLiteral("loop_end")},
    };
    return aliases.value(name, name);
}

// The value players take, as text; null where they take none. A velocity or
// controller bound is the whole value it plays from or up to: players take
// a lower bound up to the next whole number, and an upper one over the gap
// to it (lovel=10.7 hivel=20.2 play 11 to 21), but only up to 126: the gap
// from there to 127 is not filled (hivel=126.5 plays up to 126).
inline QString playedValue(const ValueRule& entry, const QString& value)
{
    switch (entry.kind) {
    case ValueKind::Whole:
        if (const auto n = leadingInt(value))
            return QString::number(*n);
        return entry.byDefault;
    case ValueKind::LoopPoint:
        if (const auto n = leadingInt(value); n && *n >= 0)
            return QString::number(*n);
        return entry.byDefault;
    case ValueKind::Decimal:
        if (const auto d = leadingFloat(value))
            return QString::number(*d);
        return entry.byDefault;
    case ValueKind::Bound:
        if (const auto d = leadingFloat(value))
            return QString::number(std::clamp(std::ceil(*d), 0.0, 127.0));
        return entry.byDefault;
    case ValueKind::UpperBound:
        if (const auto d = leadingFloat(value))
            return QString::number(std::clamp(*d > 126 && *d < 127 ? 126.0 : std::ceil(*d), 0.0, 127.0));
        return entry.byDefault;
    case ValueKind::WideBound:
    case ValueKind::WideUpperBound:
        if (const auto d = leadingFloat(value))
            return QString::number(*d);
        return entry.byDefault;
    case ValueKind::Word:
        return entry.words.contains(value) ? value : entry.byDefault;
    }
    return value;
}

// A key value as players read it: its whole number, else the note it
// names, else the value (no key).
inline QString keyValue(const QString& value)
{
    if (const auto n = leadingInt(value))
        return QString::number(*n);
    if (const auto n = noteNumber(value))
        return QString::number(*n);
    return canonicalValue(value);
}

// The opcodes besides key, lokey, hikey and pitch_keycenter whose value
// players may give as a note name.
inline bool takesNoteName(const QString& name)
{
    static const QStringList names{
        QStringLiteral("sw_last"),     QStringLiteral("sw_up"),       QStringLiteral("sw_down"),
        QStringLiteral("sw_previous"), QStringLiteral("sw_default"),  QStringLiteral("sw_lokey"),
        QStringLiteral("sw_hikey"),    QStringLiteral("xfin_lokey"),  QStringLiteral("xfin_hikey"),
        QStringLiteral("xfout_lokey"), QStringLiteral("xfout_hikey"),
    };
    return names.contains(name);
}

inline void setOpcode(Opcodes& into, const QString& name, const QString& value)
{
    // An off_time sets the silencing to time (sfizz's off_time case): the
    // later of it and off_mode decides.
    if (name == QLatin1String("off_time"))
        into[QStringLiteral("off_mode")] = QStringLiteral("time");
    // A sample line that names none keeps the sample in force.
    if (name == QLatin1String("sample") && value.trimmed().isEmpty())
        return;
    if (const ValueRule* entry = valueRule(name)) {
        const QString played = playedValue(*entry, value);
        if (played.isNull())
            into.remove(name);
        else
            into[name] = played;
        return;
    }
    // A key centre that names no key plays at the default.
    if (name == QLatin1String("pitch_keycenter") && value.trimmed() != QLatin1String("sample") && namesNoKey(value)) {
        into[name] = QStringLiteral("60");
        return;
    }
    // A lokey never decides whether a note plays the region; one that names
    // no key gives the default bound.
    const bool keyLine = name == QLatin1String("key") || name == QLatin1String("hikey");
    if (name == QLatin1String("lokey") && namesNoKey(value)) {
        into[name] = QStringLiteral("0");
        return;
    }
    if (keyLine && namesNoKey(value)) {
        into[QStringLiteral("(notes)")] = QStringLiteral("none");
        if (name == QLatin1String("key"))
            for (const char* k : {"lokey", "hikey", "pitch_keycenter"})
                into[QLatin1String(k)] = QStringLiteral("60");
        else
            into[name] = QStringLiteral("127");
        return;
    }
    if (keyLine)
        into[QStringLiteral("(notes)")] = QStringLiteral("keys");
    if (name == QLatin1String("key")) {
        const QString key = keyValue(value);
        into[QStringLiteral("lokey")] = key;
        into[QStringLiteral("hikey")] = key;
        QString& centre = into[QStringLiteral("pitch_keycenter")];
        if (centre != QLatin1String("sample"))
            centre = key;
        return;
    }
    if (name == QLatin1String("lokey") || name == QLatin1String("hikey") ||
        (name == QLatin1String("pitch_keycenter") && value.trimmed() != QLatin1String("sample"))) {
        into[name] = keyValue(value);
        return;
    }
    into[name] = takesNoteName(name) && noteNumber(value) ? keyValue(value) : canonicalValue(value);
}

// The region's keys as the key offset shifts them, the defaults included:
// the key range unless it is the whole keyboard, the key centre, the
// keyswitches, the crossfade key ranges unless at their defaults. Clamped to
// the keyboard; a value that is no number stays. sw_default too: the player
// takes a region's default switch with the offsets in force where the
// region is built (the last such region's is the one it starts on).
inline void offsetKeys(Opcodes& r, int offset)
{
    if (offset == 0)
        return;
    auto shifted = [offset](const QString& value) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QString::number(std::clamp(static_cast<int>(d) + offset, 0, 127)) : value;
    };
    auto range = [&](const char* lo, const char* hi, const char* loDefault, const char* hiDefault) {
        const QString l = r.value(QLatin1String(lo), QLatin1String(loDefault));
        const QString h = r.value(QLatin1String(hi), QLatin1String(hiDefault));
        if (l == QLatin1String(loDefault) && h == QLatin1String(hiDefault))
            return;
        r[QLatin1String(lo)] = shifted(l);
        r[QLatin1String(hi)] = shifted(h);
    };
    range("lokey", "hikey", "0", "127");
    range("xfin_lokey", "xfin_hikey", "0", "0");
    range("xfout_lokey", "xfout_hikey", "127", "127");
    r[QStringLiteral("pitch_keycenter")] = shifted(r.value(QStringLiteral("pitch_keycenter"), QStringLiteral("60")));
    for (const char* k : {"sw_last", "sw_up", "sw_down", "sw_previous", "sw_default"})
        if (r.contains(QLatin1String(k)))
            r[QLatin1String(k)] = shifted(r.value(QLatin1String(k)));
}

inline std::vector<Opcodes> effectiveRegions(const QString& sfzText)
{
    enum class Section { None, Control, Global, Master, Group, Region, Other };
    struct Opcode {
        QString name, value;
    };
    std::vector<Opcodes> regions;
    Section section = Section::None;
    std::vector<Opcode> global, master, group, region;
    QString defaultPath;
    int octaveOffset = 0, noteOffset = 0;
    auto finishRegion = [&] {
        if (section != Section::Region)
            return;
        Opcodes all;
        for (const std::vector<Opcode>* level : {&global, &master, &group, &region})
            for (const Opcode& op : *level)
                setOpcode(all, op.name, op.value);
        const QString sample = all.value(QStringLiteral("sample"));
        if (!sample.isEmpty() && !sample.startsWith(u'*'))
            all[QStringLiteral("sample")] = QString(defaultPath + sample).replace(u'\\', u'/');
        offsetKeys(all, octaveOffset * 12 + noteOffset);
        // An end at or below 0 leaves nothing of the sample to play.
        if (all.contains(QStringLiteral("end")) && all.value(QStringLiteral("end")).toLongLong() <= 0)
            all[QStringLiteral("(notes)")] = QStringLiteral("none");
        // Nor does one at or before the offset it starts from.
        if (const auto end = leadingInt(all.value(QStringLiteral("end"))), from = leadingInt(all.value(QStringLiteral("offset")));
            end && from && *end > 0 && *end <= *from)
            all[QStringLiteral("(notes)")] = QStringLiteral("none");
        // Nor does a low key above the high key leave a note between them.
        if (all.value(QStringLiteral("lokey"), QStringLiteral("0")).toInt() >
            all.value(QStringLiteral("hikey"), QStringLiteral("127")).toInt())
            all[QStringLiteral("(notes)")] = QStringLiteral("none");
        // A region no note plays: its keys mean nothing to a player.
        if (all.value(QStringLiteral("(notes)")) == QLatin1String("none")) {
            for (const char* k : {"lokey", "hikey", "pitch_keycenter"})
                all.remove(QLatin1String(k));
        } else {
            all.remove(QStringLiteral("(notes)"));
        }
        regions.push_back(all);
    };
    for (const ParsedItem& t : parsedAsPlayers(sfzText)) {
        if (!t.header.isEmpty()) {
            finishRegion();
            if (t.header == QLatin1String("control")) {
                section = Section::Control;
                defaultPath.clear();
            } else if (t.header == QLatin1String("global")) {
                section = Section::Global;
                global.clear();
                master.clear();
                group.clear();
            } else if (t.header == QLatin1String("master")) {
                section = Section::Master;
                master.clear();
                group.clear();
            } else if (t.header == QLatin1String("group")) {
                section = Section::Group;
                group.clear();
            } else if (t.header == QLatin1String("region")) {
                section = Section::Region;
                region.clear();
            } else {
                section = Section::Other;
            }
            continue;
        }
        const QString& value = t.value;
        const Opcode op{playersName(t.name.toLower()), value};
        switch (section) {
        case Section::Control:
            if (op.name == QLatin1String("default_path"))
                defaultPath = value;
            else if (op.name == QLatin1String("octave_offset"))
                octaveOffset = static_cast<int>(leadingInt(value).value_or(0));
            else if (op.name == QLatin1String("note_offset"))
                noteOffset = static_cast<int>(leadingInt(value).value_or(0));
            break;
        case Section::Global: global.push_back(op); break;
        case Section::Master: master.push_back(op); break;
        case Section::Group: group.push_back(op); break;
        case Section::Region: region.push_back(op); break;
        case Section::None:
        case Section::Other: break;
        }
    }
    finishRegion();
    return regions;
}

// The keys a region plays on and its key centre, "lo-hi rROOT", with the
// format's defaults (0, 127, 60) where the text gives none; a centre taken
// from the sample is "rsample".
inline QString playedKeys(const Opcodes& region)
{
    return QStringLiteral("%1-%2 r%3")
        .arg(region.value(QStringLiteral("lokey"), QStringLiteral("0")),
             region.value(QStringLiteral("hikey"), QStringLiteral("127")),
             region.value(QStringLiteral("pitch_keycenter"), QStringLiteral("60")).toLower());
}

// The controller ranges a region plays on, "cc64 64-127" each, in
// controller order: a bound it does not give is the default, 0 or 127.
inline QString controllerRanges(const Opcodes& region)
{
    static const QRegularExpression bound(QStringLiteral("^(lo|hi)cc(\\d+)$"));
    QMap<int, QStringList> ranges;
    for (auto i = region.cbegin(); i != region.cend(); ++i) {
        const QRegularExpressionMatch m = bound.match(i.key());
        if (!m.hasMatch())
            continue;
        QStringList& range = ranges[m.captured(2).toInt()];
        if (range.isEmpty())
            range = {QStringLiteral("0"), QStringLiteral("127")};
        range[m.captured(1) == QLatin1String("lo") ? 0 : 1] = i.value();
    }
    QStringList out;
    for (auto i = ranges.cbegin(); i != ranges.cend(); ++i)
        out << QStringLiteral("cc%1 %2").arg(i.key()).arg(i.value().join(u'-'));
    return out.join(u' ');
}

// What the <control> sections set up before any note, as players keep it
// (later lines win): each controller's start value as "ccN" (set_ccN over
// 127, set_hdccN and set_realccN as they stand) and the labels of
// controllers and keys ("label_ccN", "label_keyN").
inline QMap<QString, QString> controlSettings(const QString& sfzText)
{
    static const QRegularExpression start(QStringLiteral("^set_(|hd|real)cc(\\d+)$"));
    static const QRegularExpression label(QStringLiteral("^label_(cc|key)\\d+$"));
    QMap<QString, QString> out;
    bool inControl = false;
    for (const ParsedItem& t : parsedAsPlayers(sfzText)) {
        if (!t.header.isEmpty()) {
            inControl = t.header == QLatin1String("control");
            continue;
        }
        if (!inControl)
            continue;
        const QString name = t.name.toLower();
        const QRegularExpressionMatch m = start.match(name);
        if (m.hasMatch()) {
            const double v = leadingFloat(t.value).value_or(0);
            out[QStringLiteral("cc") + m.captured(2)] = QString::number(m.captured(1).isEmpty() ? v / 127 : v);
        } else if (label.match(name).hasMatch()) {
            out[name] = t.value;
        }
    }
    return out;
}

// Whether a region plays before the host sends any controller: every
// controller range it gives holds the controller's start value (without a
// set_cc line 0, but 100/127 for 7, 0.5 for 10 and 1 for 11).
inline bool playsAtStart(const Opcodes& region, const QMap<QString, QString>& settings)
{
    static const QRegularExpression bound(QStringLiteral("^(lo|hi)cc(\\d+)$"));
    for (auto i = region.cbegin(); i != region.cend(); ++i) {
        const QRegularExpressionMatch m = bound.match(i.key());
        if (!m.hasMatch())
            continue;
        const int cc = m.captured(2).toInt();
        const double fallback = cc == 7 ? 100.0 / 127 : cc == 10 ? 0.5 : cc == 11 ? 1.0 : 0.0;
        const double v = settings.value(QStringLiteral("cc%1").arg(cc), QString::number(fallback)).toDouble();
        const double b = leadingFloat(i.value()).value_or(m.captured(1) == QLatin1String("lo") ? 0 : 127) / 127;
        if (m.captured(1) == QLatin1String("lo") ? v < b : v > b)
            return false;
    }
    return true;
}

// A decimal a region plays with, as players read one; fallback where the
// region gives none or players read no number in it.
inline double playedDecimal(const Opcodes& region, const char* name, double fallback)
{
    const auto it = region.constFind(QLatin1String(name));
    return it == region.constEnd() ? fallback : leadingFloat(*it).value_or(fallback);
}

// A whole number a region plays with, as players read one; none where it
// gives none or players read none.
inline std::optional<qint64> playedWhole(const Opcodes& region, const char* name)
{
    const auto it = region.constFind(QLatin1String(name));
    return it == region.constEnd() ? std::nullopt : leadingInt(*it);
}

// The level a region plays at in dB: players add the volume of each stage
// (global_volume, master_volume, group_volume) to its own.
inline double playedVolume(const Opcodes& region)
{
    double sum = 0;
    for (const char* stage : {"volume", "global_volume", "master_volume", "group_volume"})
        sum += playedDecimal(region, stage, 0);
    return sum;
}

// Of voice limits, each with the regions it counts together ("N: r r r"),
// those that bind: another over all its regions and more that holds no more
// voices leaves it nothing to count.
inline QStringList bindingLimits(const std::vector<std::pair<qint64, std::vector<int>>>& limits)
{
    QStringList out;
    for (size_t k = 0; k < limits.size(); ++k) {
        const auto& [voices, counted] = limits[k];
        bool neverCounts = false;
        for (size_t j = 0; j < limits.size() && !neverCounts; ++j) {
            const auto& [otherVoices, otherCounted] = limits[j];
            const bool wider = std::includes(otherCounted.begin(), otherCounted.end(), counted.begin(), counted.end());
            // Of two alike, the first stays.
            neverCounts = j != k && wider && otherVoices <= voices &&
                          (otherVoices < voices || otherCounted.size() > counted.size() || j < k);
        }
        if (neverCounts)
            continue;
        QStringList words{QString::number(voices) + u':'};
        for (int r : counted)
            words << QString::number(r);
        out << words.join(u' ');
    }
    out.sort();
    return out;
}

// The voice limits of a text as the reference player counts voices: every
// <global>, <master> and <group> counts those of all regions behind it up to
// the next header of its level or above against its polyphony (a group's own,
// else its master's, which the player hands down to it), every region its own
// against the polyphony all levels give it. The player stops the oldest voice
// counted at a new note once they reach the limit: a limit of 0 (or below,
// read as 0) stops one at every new note, as one of 1 does. A group
// whose own or master's opcodes give a number (group=N) besides the limit
// counts instead every region that plays with that number, wherever it
// stands, and so does a region that plays with a number and a polyphony
// (the last such header's or region's limit holds). One "N: r r r" for each limit
// that binds (bindingLimits): what plays.
inline QStringList voiceLimits(const QString& sfzText)
{
    struct Set {
        std::optional<qint64> limit;
        std::optional<qint64> number; // group=N of its own header
        bool isGroup = false;
        int master = -1; // a group's
        std::vector<int> regions;
        int before = 0; // regions in front of its header
    };
    std::vector<Set> sets;
    int global = -1, master = -1, group = -1, current = -1;
    int region = -1;
    for (const ParsedItem& t : parsedAsPlayers(sfzText)) {
        if (!t.header.isEmpty()) {
            current = -1;
            if (t.header == QLatin1String("global") || t.header == QLatin1String("master") ||
                t.header == QLatin1String("group")) {
                sets.push_back({});
                sets.back().before = region + 1;
                current = static_cast<int>(sets.size()) - 1;
                if (t.header == QLatin1String("global")) {
                    global = current;
                    master = group = -1;
                } else if (t.header == QLatin1String("master")) {
                    master = current;
                    group = -1;
                } else {
                    group = current;
                    sets.back().master = master;
                    sets.back().isGroup = true;
                }
            } else if (t.header == QLatin1String("region")) {
                ++region;
                for (int level : {global, master, group})
                    if (level >= 0)
                        sets[static_cast<size_t>(level)].regions.push_back(region);
            }
            continue;
        }
        if (current >= 0 && t.name.toLower() == QLatin1String("polyphony"))
            sets[static_cast<size_t>(current)].limit = leadingInt(t.value);
        if (current >= 0 && t.name.toLower() == QLatin1String("group"))
            sets[static_cast<size_t>(current)].number = leadingInt(t.value);
    }
    const std::vector<Opcodes> regions = effectiveRegions(sfzText);
    std::vector<std::pair<qint64, std::vector<int>>> limits;
    // Each group header and region with a number and a polyphony sets that
    // number's limit, in file order: (regions in front, header first, number, limit).
    std::vector<std::tuple<int, int, qint64, qint64>> given;
    for (const Set& set : sets) {
        const Set* master = set.master >= 0 ? &sets[static_cast<size_t>(set.master)] : nullptr;
        std::optional<qint64> limit = set.limit;
        if (!limit && master)
            limit = master->limit;
        std::optional<qint64> number = set.number;
        if (!number && master)
            number = master->number;
        if (set.isGroup && limit && number) {
            given.emplace_back(set.before, 0, *number, *limit);
            continue;
        }
        if (limit && !set.regions.empty())
            limits.push_back({std::max<qint64>(*limit, 1), set.regions});
    }
    for (size_t r = 0; r < regions.size(); ++r) {
        const qint64 number = playedWhole(regions[r], "group").value_or(0);
        if (const auto limit = leadingInt(regions[r].value(QStringLiteral("polyphony"))); number != 0 && limit)
            given.emplace_back(static_cast<int>(r), 1, number, *limit);
    }
    std::stable_sort(given.begin(), given.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    QMap<qint64, qint64> byNumber;
    for (const auto& [at, order, number, limit] : given)
        byNumber[number] = std::max<qint64>(limit, 1);
    for (auto n = byNumber.cbegin(); n != byNumber.cend(); ++n) {
        std::vector<int> counted;
        for (size_t r = 0; r < regions.size(); ++r)
            if (playedWhole(regions[r], "group").value_or(0) == n.key())
                counted.push_back(static_cast<int>(r));
        if (n.value() > 0 && !counted.empty())
            limits.push_back({n.value(), counted});
    }
    for (size_t r = 0; r < regions.size(); ++r)
        if (const auto limit = leadingInt(regions[r].value(QStringLiteral("polyphony"))))
            limits.push_back({std::max<qint64>(*limit, 1), {static_cast<int>(r)}});
    return bindingLimits(limits);
}

inline QString describe(const std::vector<Opcodes>& regions)
{
    QStringList out;
    for (const Opcodes& r : regions) {
        QStringList words;
        for (auto i = r.cbegin(); i != r.cend(); ++i)
            words << i.key() + u'=' + i.value();
        out << QStringLiteral("<region> ") + words.join(u' ');
    }
    return out.join(u'\n');
}

// What each region of a text plays, one line each as `describe` puts it.
template <class Describe>
QStringList eachRegion(const QString& sfzText, Describe describe)
{
    QStringList out;
    for (const Opcodes& r : effectiveRegions(sfzText))
        out << describe(r);
    return out;
}

} // namespace sfzeffective
