#include "formats/sfz/SfzKeys.h"

#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzReaderHelpers.h"

#include "model/Instrument.h"
#include "model/SfzWords.h"

#include <algorithm>

bool sfzKeyOpOf(QStringView opcode, SfzKeyOp& op)
{
    const SfzOpcodeEntry* entry = sfzOpcodeEntry(opcode);
    if (!entry)
        return false;
    switch (entry->field) {
    case SfzOpField::Key: op = SfzKeyOp::Key; return true;
    case SfzOpField::Lokey: op = SfzKeyOp::Lokey; return true;
    case SfzOpField::Hikey: op = SfzKeyOp::Hikey; return true;
    case SfzOpField::PitchKeycenter: op = SfzKeyOp::Root; return true;
    default: return false;
    }
}

namespace {

SfzOpField fieldOf(SfzKeyOp op)
{
    switch (op) {
    case SfzKeyOp::Key: return SfzOpField::Key;
    case SfzKeyOp::Lokey: return SfzOpField::Lokey;
    case SfzKeyOp::Hikey: return SfzOpField::Hikey;
    case SfzKeyOp::Root: break;
    }
    return SfzOpField::PitchKeycenter;
}

// What players take where no line gives the key.
qint64 defaultOf(SfzKeyOp op)
{
    return static_cast<qint64>(sfzEntryOf(fieldOf(op)).byDefault);
}

// " name=value" of a key opcode.
QString keyItem(SfzKeyOp op, QStringView value)
{
    return u' ' + sfzKeyOpName(op).toString() + u'=' + value.toString();
}
QString keyItem(SfzKeyOp op, qint64 key)
{
    return keyItem(op, QString::number(key));
}

} // namespace

QStringView sfzKeyOpName(SfzKeyOp op)
{
    return sfzEntryOf(fieldOf(op)).name;
}

namespace {

using SfzKeyReading = Instrument::KeyReading;

SfzKeyReading sfzReadKey(QStringView value, qint64& key)
{
    return Instrument::readKeyValue(value, key);
}

} // namespace

namespace {

// The value as written when it is one "$" name and nothing else.
QString oneName(QStringView written)
{
    written = written.trimmed();
    if (written.size() < 2 || written[0] != u'$')
        return {};
    for (const QChar c : written.mid(1))
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            return {};
    return written.toString();
}

} // namespace

void sfzApplyKeyLine(SfzRegionKeys& keys, SfzKeyOp op, QStringView value, QStringView written)
{
    qint64 v = 0;
    const SfzKeyReading reading = sfzReadKey(value, v);
    const QString name = written.isEmpty() || reading != SfzKeyReading::Key ? QString() : oneName(written);
    // Built only for a line players read otherwise than written.
    // A value whose names gave a header, an opcode or a comment is kept as
    // written, names and all: the save writes it behind its #define lines.
    const auto item = [op, value, written] {
        const bool asWritten =
            !written.isEmpty() && sfzValueEndsEarlyAt(value) >= 0 && sfzValueEndsEarlyAt(written) < 0;
        return sfzKeyOpName(op).toString() + u'=' + (asWritten ? written : value).trimmed().toString();
    };
    switch (op) {
    case SfzKeyOp::Key:
        keys.hadKey = true;
        keys.lokeyAfterNoNote = keys.rootAfterNoNote = false;
        if (reading != SfzKeyReading::Key) {
            // No note plays the region; its keys are the default key's.
            keys.noNote = item();
            keys.lo = keys.hi = keys.root = 60;
            keys.loName.clear();
            keys.hiName.clear();
            keys.rootName.clear();
            return;
        }
        keys.noNote.clear();
        keys.lo = keys.hi = keys.root = v;
        keys.loName = keys.hiName = keys.rootName = name;
        return;
    case SfzKeyOp::Hikey:
        keys.lokeyAfterNoNote = keys.rootAfterNoNote = false;
        if (reading != SfzKeyReading::Key) {
            keys.noNote = item();
            keys.hi = 127;
            keys.hiName.clear();
            return;
        }
        keys.noNote.clear();
        keys.hi = v;
        keys.hiName = name;
        return;
    case SfzKeyOp::Lokey:
        keys.lokeyAfterNoNote = !keys.noNote.isEmpty();
        if (reading != SfzKeyReading::Key) {
            // No key: players take the default bound, which the field's 0
            // plays as (lokey=-1 is no change).
            keys.lo = 0;
            keys.loName.clear();
            if (reading == SfzKeyReading::NoNumber)
                keys.notes.push_back(item() + QLatin1String(" is no number; players read the default 0, shown and "
                                                            "saved so"));
            return;
        }
        keys.lo = v;
        keys.loName = name;
        return;
    case SfzKeyOp::Root:
        keys.rootAfterNoNote = !keys.noNote.isEmpty();
        if (sfzRootFromSample(value)) {
            keys.rootFromSample = value.trimmed().toString();
            return;
        }
        keys.rootFromSample.clear();
        keys.rootName.clear();
        if (reading != SfzKeyReading::Key) {
            // Played at the default key.
            keys.root = defaultOf(SfzKeyOp::Root);
            keys.notes.push_back(item() + (reading == SfzKeyReading::OutOfRange
                                             ? QStringLiteral(" names no key; players play the default %1")
                                             : QStringLiteral(" is no number; players play the default %1"))
                                              .arg(keys.root));
            return;
        }
        keys.root = v;
        keys.rootName = name;
        return;
    }
}

SfzBuiltKeys sfzBuildKeys(const SfzRegionKeys& keys, qint64 offset)
{
    SfzBuiltKeys out;
    const qint64 root = keys.root >= 0 ? keys.root : defaultOf(SfzKeyOp::Root);
    const qint64 lowest = defaultOf(SfzKeyOp::Lokey), highest = defaultOf(SfzKeyOp::Hikey);
    out.hadKey = keys.hadKey;
    if (!keys.noNote.isEmpty()) {
        // No note reaches its keys: they stay as the lines give them, and
        // its text says so behind the keys a save writes.
        out.lo = keys.lo >= 0 ? keys.lo : lowest;
        out.hi = keys.hi >= 0 ? keys.hi : highest;
        out.root = root;
        out.lacksLo = out.lacksHi = false;
        out.hadKey = true;
        out.text = u' ' + keys.noNote;
        if (keys.noNote.startsWith(u'k')) {
            if (keys.lokeyAfterNoNote)
                out.text += keyItem(SfzKeyOp::Lokey, out.lo);
            if (keys.rootAfterNoNote && keys.rootFromSample.isEmpty())
                out.text += keyItem(SfzKeyOp::Root, out.root);
        }
    } else {
        out.root = OctOffset(root, offset);
        out.lacksLo = keys.lo < 0 && !keys.hadKey;
        out.lacksHi = keys.hi < 0 && !keys.hadKey;
        if (out.lacksLo && out.lacksHi) {
            // Placed by the widening, from its root key.
            out.lo = out.hi = out.root;
        } else {
            // One bound given: the other is the format's default; a range
            // over the whole keyboard stays as it is.
            out.lo = keys.lo >= 0 ? keys.lo : lowest;
            out.hi = keys.hi >= 0 ? keys.hi : highest;
            if (out.lo != lowest || out.hi != highest) {
                out.lo = OctOffset(out.lo, offset);
                out.hi = OctOffset(out.hi, offset);
            }
            out.lacksLo = out.lacksHi = false;
        }
    }
    if (!keys.rootFromSample.isEmpty())
        out.text += keyItem(SfzKeyOp::Root, keys.rootFromSample);
    else if (keys.noNote.isEmpty() && !keys.rootName.isEmpty())
        out.names += keyItem(SfzKeyOp::Root, keys.rootName);
    if (keys.noNote.isEmpty() && !keys.loName.isEmpty())
        out.names += keyItem(SfzKeyOp::Lokey, keys.loName);
    if (keys.noNote.isEmpty() && !keys.hiName.isEmpty())
        out.names += keyItem(SfzKeyOp::Hikey, keys.hiName);
    return out;
}

bool sfzIsOffsetKeyOpcode(QStringView opcode)
{
    const SfzOpcodeEntry* entry = sfzOpcodeEntry(opcode);
    return entry && entry->keyShifted();
}

namespace {

// An item of a text: where its value starts and ends.
struct KeyItem {
    qsizetype valueAt = -1;
    qsizetype valueEnd = -1;
    qint64 key = -1; // -1: no key
};

} // namespace

bool sfzShiftKeyItems(QString& text, qint64 offset, QStringView above, QStringView aboveSaved)
{
    if (!sfzMayHoldSwitchOrFade(text))
        return false;
    // Each item's place, the last of each crossfade key winning.
    std::vector<std::pair<KeyItem, qint64>> shifts; // item, its new key
    KeyItem xf[4];                                 // xfin_lokey, xfin_hikey, xfout_lokey, xfout_hikey
    static const SfzOpField kXfFields[4] = {SfzOpField::XfinLokey, SfzOpField::XfinHikey, SfzOpField::XfoutLokey,
                                            SfzOpField::XfoutHikey};
    const SfzOpcodeEntry* kXf[4];
    for (int k = 0; k < 4; ++k)
        kXf[k] = &sfzEntryOf(kXfFields[k]);
    const QStringView all(text);
    forEachSfzWord(all, [&](QStringView word) {
        const QStringView name = sfzWordOpcode(word);
        if (name.isEmpty())
            return;
        QString lowered;
        const QStringView op = sfzOpcodeNameLowered(name, lowered);
        if (!sfzIsOffsetKeyOpcode(op))
            return;
        KeyItem item;
        item.valueAt = word.data() - all.data() + name.size() + 1;
        item.valueEnd = word.data() - all.data() + word.size();
        qint64 key = 0;
        if (sfzReadKey(all.mid(item.valueAt, item.valueEnd - item.valueAt), key) == SfzKeyReading::Key)
            item.key = key;
        for (int k = 0; k < 4; ++k)
            if (op == kXf[k]->name) {
                xf[k] = item;
                return;
            }
        if (item.key >= 0 && offset != 0)
            shifts.emplace_back(item, OctOffset(item.key, offset));
    });
    // A key of a crossfade bound in a text; byDefault where it has none,
    // -1 where its value names no key.
    const auto keyIn = [](QStringView in, const SfzOpcodeEntry* opcode, qint64 byDefault) {
        const QStringView v = sfzLastItemValue(in, opcode->name);
        if (v.isNull())
            return byDefault;
        qint64 key = 0;
        return sfzReadKey(v, key) == SfzKeyReading::Key ? key : qint64(-1);
    };
    QString added;
    for (int range = 0; range < 2; ++range) {
        KeyItem& lo = xf[range * 2];
        KeyItem& hi = xf[range * 2 + 1];
        if (lo.valueAt < 0 && hi.valueAt < 0)
            continue; // the level above's range as it is saved
        // The bound the region does not give is the level above's, as
        // players replay it before the region's own.
        const qint64 byDefault = static_cast<qint64>(kXf[range * 2]->byDefault);
        const qint64 l = lo.valueAt >= 0 ? lo.key : keyIn(above, kXf[range * 2], byDefault);
        const qint64 h = hi.valueAt >= 0 ? hi.key : keyIn(above, kXf[range * 2 + 1], byDefault);
        if (l < 0 || h < 0)
            continue; // no key: kept as it stands
        // Players shift the range whole, unless it is the default one.
        const bool shifted = offset != 0 && !(l == byDefault && h == byDefault);
        for (int end = 0; end < 2; ++end) {
            KeyItem& item = end == 0 ? lo : hi;
            const qint64 key = shifted ? OctOffset(end == 0 ? l : h, offset) : (end == 0 ? l : h);
            if (item.valueAt >= 0) {
                if (shifted)
                    shifts.emplace_back(item, key);
            } else if (sfzLastItemValue(aboveSaved, kXf[range * 2 + end]->name).isNull() ||
                       keyIn(aboveSaved, kXf[range * 2 + end], byDefault) != key) {
                // The level above as saved states none, or another bound:
                // the region states its own.
                added += u' ' + kXf[range * 2 + end]->name.toString() + u'=' + QString::number(key);
            }
        }
    }
    if (shifts.empty() && added.isEmpty())
        return false;
    std::sort(shifts.begin(), shifts.end(), [](const auto& a, const auto& b) { return a.first.valueAt > b.first.valueAt; });
    for (const auto& [item, key] : shifts)
        text.replace(item.valueAt, item.valueEnd - item.valueAt, QString::number(key));
    text += added;
    return true;
}

void sfzTakeKeyItemsOfAbove(QString& text, qint64 offset, QStringView above, qint64 aboveSwLast,
                            QStringView aboveSaved)
{
    QString fromAbove;
    forEachSfzWord(above, [&](QStringView word) {
        const QStringView name = sfzWordOpcode(word);
        if (name.isEmpty())
            return;
        QString lowered;
        const QStringView op = sfzOpcodeNameLowered(name, lowered);
        if (sfzIsOffsetKeyOpcode(op) && sfzLastItemValue(text, op).isNull())
            fromAbove += u' ' + word.toString();
    });
    const QStringView swLast = sfzEntryOf(SfzOpField::SwLast).name;
    if (aboveSwLast >= 0 && sfzLastItemValue(text, swLast).isNull())
        fromAbove += u' ' + swLast.toString() + u'=' + QString::number(aboveSwLast);
    text.prepend(fromAbove);
    sfzShiftKeyItems(text, offset, {}, aboveSaved);
}
