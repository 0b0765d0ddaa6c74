// A region's line of the SFZ text: its sample, keys and values, and the
// names its keys and sample are written by.
#include "formats/sfz/SfzTextWriter.h"

#include "formats/sfz/SfzComments.h"
#include "formats/sfz/SfzKeptSections.h"
#include "formats/sfz/SfzKeys.h"
#include "formats/sfz/SfzNameReadBack.h"
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "formats/sfz/SfzSamplePaths.h"
#include "formats/sfz/SfzSharedVoices.h"
#include "formats/sfz/SfzTextOut.h"
#include "formats/sfz/SfzTextReadBack.h"
#include "formats/sfz/SfzWriterReadBack.h"
#include "model/ExtendedParamsEdit.h"
#include "model/ProductInfo.h"
#include "model/SavedFields.h"
#include "notenames/RootkeyNameConv.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <deque>
#include <cmath>
#include <optional>
#include <vector>

namespace sfzwriter {

namespace {

// A sum of two doubles as a whole number, truncated toward zero; clamped into
// the 64-bit range first (NaN counts as 0).
qint64 truncatedSum(double a, double b)
{
    const double s = std::trunc(a + b);
    if (std::isnan(s))
        return 0;
    constexpr double kMax = 9.2e18;
    if (s >= kMax)
        return static_cast<qint64>(kMax);
    if (s <= -kMax)
        return -static_cast<qint64>(kMax);
    return static_cast<qint64>(s);
}

// A region's own line of a value at its default stays in its text where its
// group gives another (the reader keeps it so); once the field holds a value
// of its own, the line states that and the item goes. An item of another
// value is the user's and stays. The text without such
// items, or a null string when it holds none.
QString withoutOverriddenItems(const QString& text, const SfzStated& stated)
{
    // The zone field an item's opcode goes into, by its table entry (both
    // names of a value of two).
    const auto fieldOf = [](QStringView name, ZoneField& field) {
        const SavedZoneField* f = sfzRegionDefaultLineField(name);
        if (f)
            field = f->id;
        return f != nullptr;
    };
    QString out;
    forEachSfzWord(text, [&](QStringView word) {
        const QStringView name = sfzWordOpcode(word);
        ZoneField field;
        if (name.isEmpty() || !fieldOf(name, field))
            return;
        if (stated.has(field) && sfzRegionItemAtDefault(name, word.mid(name.size() + 1))) {
            const QString from = out.isNull() ? text : out;
            out = RemoveOpcode(from, name.toString() + u'=');
        }
    });
    return out;
}

} // namespace

SampleValue Writer::sampleText(qint64 zoneIndex)
{
    const mp_Zones& z = m_in.ZoneSamples[static_cast<size_t>(zoneIndex)];
    if (m_paths.complete.isGenerator(zoneIndex))
        return {QStringView(z.Samplename).trimmed(), z.Samplename, true}; // no folder: players take it as it stands
    const QStringView path = m_paths.complete[zoneIndex];
    qsizetype nameStart = path.size();
    while (nameStart > 0 && path[nameStart - 1] != u'/')
        --nameStart;
    const QStringView fileName = path.mid(nameStart);
    const QStringView name = sampleBelowDefaultPath(m_paths, path, z.Samplename);
    const QStringView sample = name.trimmed();
    if (m_readsBack && m_in.OriginalSFZFileWindows1252) [[unlikely]]
        noteOtherBytes(zoneIndex, sample, path);
    if (m_host) {
        const QStringView end = sample.right(fileName.size());
        if (end != fileName && end.compare(fileName, Qt::CaseInsensitive) != 0)
            m_host->showMessage(fileName.toString() +
                                QStringLiteral("\n\nThere was an error while determining the file path!\n\n"
                                               "Please check the saved file, possibly the file paths and / "
                                               "or the file names are incorrect."));
    }
    // A file whose name begins with "*" would read as a generator, one
    // whose name looks like a drive's path ("c:/") as that path; "./" names
    // the same file.
    const bool readsAsDrive = m_paths.defaultPath.trimmed().isEmpty() && path.startsWith(u'/') &&
                              Instrument::isDrivePath(sample);
    if (Instrument::isGeneratorName(name) || readsAsDrive) [[unlikely]] {
        const QString& file = m_fileNames.emplace_back(QStringLiteral("./") + name.toString());
        return {QStringView(file).trimmed(), file, false};
    }
    return {sample, name, false};
}

void Writer::noteOtherBytes(qint64 zoneIndex, QStringView name, QStringView path)
{
    // Players look a file up by the bytes of its name, which change beyond
    // ASCII; a name the file is found by as written now loses nothing.
    auto beyondAscii = [](QStringView s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x80; });
    };
    if ((beyondAscii(name) || beyondAscii(m_paths.defaultPath)) && !QFileInfo::exists(path.toString()))
        m_otherBytes << sfzZoneWho(m_in, zoneIndex);
}

void Writer::sampleValue(const SampleValue& given, qsizetype header)
{
    SampleValue sample = given;
    QString named;
    if (!sample.generator) [[likely]]
        named = withDefinedNames(sample.text);
    if (!named.isNull()) {
        // Read back as written: the reader expands the names again.
        const QString& kept = m_fileNames.emplace_back(std::move(named));
        sample = {kept, kept, false};
    } else if (m_readsBack && !m_defined.isEmpty() && sample.text.contains(u'$')) [[unlikely]] {
        // A "$" read where no #define stood before it, now behind one (a
        // generator's name too: "*$" reads as "*").
        m_unreadable << QStringLiteral("\"%1\" (holds a \"$\", which the #define lines written in front of it "
                                       "make SFZ files read as a defined name)")
                            .arg(sample.name);
    }
    const qsizetype from = m_out.size();
    const bool asItStands = writeSfzName(m_out, sample.text, sample.generator) &&
                            sample.text.size() == sample.name.size() &&
                            Instrument::isGeneratorName(sample.name) == sample.generator;
    if (m_readsBack)
        m_readBack.sample(header, from, m_out.size(), sample.name, sample.generator, asItStands);
}

bool Writer::noNoteKeys(const mp_Zones& z, bool groupSetsKeys, SfzWrittenZone& written)
{
    const QStringView noNote = Instrument::noNoteKeyLine(z);
    if (noNote.isEmpty()) [[likely]]
        return false;
    written.noNote = true;
    // Its text says so behind the keys: behind a hikey line the low key and
    // the key centre stay as they are, a key line gives all three.
    QString lowered;
    const SfzOpcodeEntry* line = sfzOpcodeEntry(sfzOpcodeNameLowered(noNote, lowered));
    if (!line || line->field != SfzOpField::Hikey)
        return true;
    if (groupSetsKeys || z.RootKey != sfzEntryOf(SfzOpField::PitchKeycenter).byDefault) {
        keyOpcode(SfzOpField::PitchKeycenter, z, z.RootKey);
        written.root = z.RootKey;
    }
    if (groupSetsKeys || z.KeyLow != sfzEntryOf(SfzOpField::Lokey).byDefault) {
        keyOpcode(SfzOpField::Lokey, z, z.KeyLow);
        written.low = true;
    }
    return true;
}

void Writer::regionLine(qint64 zoneIndex, const mp_Groups& g, bool groupSetsKeys)
{
    const mp_Zones& z = m_in.ZoneSamples[static_cast<size_t>(zoneIndex)];
    const bool unify = m_prefs.prefs_unifyplugingurumode;
    comments(z.CommentsBefore, true);
    const qsizetype header = m_out.size();
    m_out.plain(u"<region>");
    // In front of the region's opcodes, where the next open finds them again.
    headerComments(z.CommentsInside);
    comments(z.CommentsInside);

    // Sample and keys.
    const SampleValue sample = sampleText(zoneIndex);
    if (!unify) {
        m_out.plain(u" sample=");
        sampleValue(sample, header);
    }
    SfzWrittenZone written{zoneIndex, static_cast<qint64>(m_written.groups.size()) - 1, {}, false, false, false, {}};
    SfzStated& stated = written.stated;
    // A zone no note plays states only the keys its text leaves as they are.
    const bool keysPlay = !noNoteKeys(z, groupSetsKeys, written);
    if (keysPlay && !m_prefs.prefs_alwaysignorekeyonexport) {
        keyOpcode(SfzOpField::Key, z, z.RootKey);
        written.root = z.RootKey;
        written.keyOpcode = true;
    }
    if (keysPlay &&
        (m_prefs.prefs_alwayswritepitchkeycenter || (groupSetsKeys && m_prefs.prefs_alwaysignorekeyonexport))) {
        written.root = z.RootKey;
        if (unify && m_prefs.prefs_usenotenumbersnotnames) {
            // The transpose is carried by the key centre in this mode.
            qint64 d = 0;
            if (__builtin_sub_overflow(z.RootKey, z.SemitoneOffset, &d))
                d = z.SemitoneOffset < 0 ? 127 : 0;
            if (d >= 128)
                d = 127;
            if (d < 0)
                d = 0;
            value(SfzOpField::PitchKeycenter, d);
            written.root = d;
        } else {
            keyOpcode(SfzOpField::PitchKeycenter, z, z.RootKey);
        }
    }
    // Keys from the group's extra text would win over those that only "key" gives.
    if (keysPlay && (m_prefs.prefs_writealwayshilokey || groupSetsKeys || z.KeyHigh != z.RootKey)) {
        keyOpcode(SfzOpField::Hikey, z, z.KeyHigh);
        written.high = true;
    }
    if (keysPlay && (m_prefs.prefs_writealwayshilokey || groupSetsKeys || z.KeyLow != z.RootKey)) {
        keyOpcode(SfzOpField::Lokey, z, z.KeyLow);
        written.low = true;
    }
    // Velocity, tuning and level.
    if (unify) {
        // The group's values go into its regions.
        written.combined = true;
        written.veloLow = std::max(z.VeloLow, g.VeloLow);
        written.veloHigh = std::min(z.VeloHigh, g.VeloHigh);
        written.volume = static_cast<double>(truncatedSum(g.Volume, z.Volume));
        written.pan = static_cast<double>(std::clamp<qint64>(truncatedSum(g.Pan, z.pan), -50, 50));
        for (const SavedZoneField& f : kSavedZoneFields) {
            if (f.rule != SavedRule::ByEntry || f.id == ZoneField::Transpose)
                continue; // the key centre carries the transpose
            byEntry(f, sfzWrittenValue(written, f.id, savedNumber(z, f)), stated, true);
        }
    } else {
        for (const SavedZoneField& f : kSavedZoneFields)
            if (f.rule == SavedRule::ByEntry)
                byEntry(f, savedNumber(z, f), stated);
    }

    // Playback, sample points and extra text.
    const size_t zi = static_cast<size_t>(zoneIndex);
    if (z.OneShot && !(m_overrides && m_overrides->oneShot[zi])) {
        word(SfzOpField::LoopMode, sfzword::OneShot);
        stated.mark(ZoneField::OneShot);
    }
    if (z.ConstantPitch && !(m_overrides && m_overrides->constantPitch[zi])) {
        value(SfzOpField::PitchKeytrack, 0);
        stated.mark(ZoneField::ConstantPitch);
    }
    if (!m_prefs.prefs_deleteloopinfos) {
        // A sample point of -1 is none; an offset of 0 plays from the start, as none does.
        if (z.Samplestart > 0) {
            value(SfzOpField::Offset, z.Samplestart);
            stated.mark(ZoneField::Offset);
        }
        if (z.Sampleend >= 0) {
            value(SfzOpField::End, z.Sampleend);
            stated.mark(ZoneField::End);
        }
        if (z.loopstart >= 0) {
            value(SfzOpField::LoopStart, z.loopstart);
            stated.mark(ZoneField::LoopStart);
        }
        if (z.loopend >= 0) {
            value(SfzOpField::LoopEnd, z.loopend);
            stated.mark(ZoneField::LoopEnd);
        }
    }
    const bool ownText = !QStringView(z.ExtendedParameters).trimmed().isEmpty();
    if (m_prefs.prefs_skipextendedparams && ownText) {
        // Left out but for what keeps a zone no note plays so, and the
        // controller that starts it (in Unify, its group's too: the group
        // line carries no text there).
        const QString kept = ExtendedParamsEdit::keptOfNoNoteZone(z, unify ? &g : nullptr);
        if (!kept.isEmpty()) {
            m_out.plain(u' ');
            m_fileNames.push_back(kept);
            extraText(m_fileNames.back(), false, false);
        }
        // Stated, so that the read-back names what the setting leaves out.
        stated.mark(ZoneField::ExtraText);
    }
    if (!m_prefs.prefs_skipextendedparams && ownText) {
        m_out.plain(u' ');
        // Its items one blank apart, as the open joins them: a removed item
        // leaves two.
        const QString own = withoutOverriddenItems(z.ExtendedParameters, stated);
        if (own.isNull()) {
            extraText(z.ExtendedParameters, true, false);
        } else {
            // Held until the text is read back.
            m_fileNames.push_back(own);
            extraText(m_fileNames.back(), true, false);
        }
        stated.mark(ZoneField::ExtraText);
    }
    if (m_readsBack)
        m_written.zones.push_back(written);
    if (unify) {
        m_out.plain(u" sample=");
        sampleValue(sample, header);
    }
    tiedComments(header, z.CommentsInside);
    if (z.looptune != 0) {
        m_out.plain(u"\n// unsupported loop_tune=");
        m_out.number(z.looptune);
        m_out.plain(u"\n\n");
    }
    m_out.plain(u'\n');
}

void Writer::keyNamesInFront()
{
    QHash<QString, int> definitions;
    QString name, value;
    for (const SfzKeptSection& kept : m_in.keptSfzSections)
        if (sfzDefineLine(kept.text, name, value))
            ++definitions[name];
    if (definitions.isEmpty())
        return;
    for (const KeptSectionPlace& place : m_kept) {
        qint64 key = 0;
        if (place.group < 0 && sfzDefineLine(place.section->text, name, value) && definitions.value(name) == 1 &&
            Instrument::readKeyValue(value, key) == Instrument::KeyReading::Key)
            m_keyNames.insert(name, key);
    }
}

QString Writer::withDefinedNames(QStringView text)
{
    if (m_defined.isEmpty() || text.contains(u'$') || sfzValueEndsEarlyAt(text) < 0) [[likely]]
        return {};
    if (m_textNamesStale) {
        m_textNamesStale = false;
        m_textNames.clear();
        // Players take the shortest defined name the characters behind a
        // "$" begin with: a name with a shorter one in front of it is not
        // written.
        auto shadowed = [&](const QString& n) {
            for (qsizetype k = 1; k < n.size(); ++k)
                if (m_defined.contains(n.left(k)))
                    return true;
            return false;
        };
        static const QRegularExpression kMayEndAValue(QStringLiteral("[<=/#*]"));
        for (auto it = m_defined.cbegin(); it != m_defined.cend(); ++it)
            if (!it.value().contains(u'$') && it.value().contains(kMayEndAValue) && !shadowed(it.key()))
                m_textNames.emplace_back(u'$' + it.key(), it.value());
        std::sort(m_textNames.begin(), m_textNames.end(), [](const auto& a, const auto& b) {
            return a.second.size() != b.second.size() ? a.second.size() > b.second.size() : a.first < b.first;
        });
    }
    // Each "$" name stands for its value alone, as none holds a "$" or has a
    // shorter name in front of it: the text reads back as it is.
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const auto it = std::find_if(m_textNames.begin(), m_textNames.end(),
                                     [&](const auto& d) { return text.mid(i).startsWith(d.second); });
        if (it == m_textNames.end()) {
            out += text[i++];
        } else {
            out += it->first;
            i += it->second.size();
        }
    }
    return sfzValueEndsEarlyAt(out) < 0 ? out : QString();
}

} // namespace sfzwriter
