#include "formats/sfz/SfzOpenReport.h"

#include "formats/sfz/SfzParseState.h"
#include "model/Instrument.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QLatin1String kCrLf("\r\n");
const char kDirectivesNotExpanded[] =
    "This file uses #include, which is not expanded: regions in included files are not loaded.";
const char kPassedOver[] = "This file holds text that players pass over, from a word that is no opcode to the line "
                          "end; left out:";
const char kKeptPassedOver[] = "This file holds text that players pass over, from a word that is no opcode to the "
                              "line end, in sections kept as text; a save keeps it there on one line, which players "
                              "pass over as they do here:";
const char kOtherCaseHeaders[] = "This file writes headers in another letter case, which players take for headers "
                                 "of other names; opened as the headers they spell:";
const char kEmbeddedDataLeftOut[] =
    "This file holds base64data= outside a <sample>, whose value players run on to the next header or directive "
    "(the lines behind it too) and take for no opcode of the section; left out:";
const char kUndefinedNames[] =
    "This file uses $ names that no #define before them defines: players read each as nothing, and so do the "
    "fields:";

// A zone as the report names it: its number in the zone list and its sample.
QString zoneLabel(const Instrument& ins, qint64 i)
{
    return QStringLiteral("zone %1 (%2)").arg(i).arg(ins.ZoneSamples[static_cast<size_t>(i)].Samplename);
}

// What the open made of the file by its own rule, one line each, as the
// report names it, in file order: the values a field's range changed, the
// regions no note plays and the zones it placed where players play them on
// every key.
QStringList openNotes(const SfzParseState& st)
{
    const Instrument& ins = *st.ins;
    const qint64 zones = static_cast<qint64>(ins.ZoneSamples.size());
    const qint64 groups = static_cast<qint64>(ins.mapGroups.size());
    // Each line after the notes on the zones before it: a group's come
    // before its first zone's.
    std::vector<std::pair<qint64, QString>> lines;
    for (const SfzParseState::OpenNote& note : st.notes) {
        if (note.zone >= 0 && note.zone < zones)
            lines.emplace_back(note.zone, zoneLabel(ins, note.zone) + QLatin1String(": ") + note.text);
        else if (note.group >= 0 && note.group < groups)
            lines.emplace_back(note.before, QStringLiteral("group %1 (%2): ")
                                                    .arg(note.group + 1)
                                                    .arg(ins.mapGroups[static_cast<size_t>(note.group)].Name) +
                                                note.text);
    }
    for (qint64 i = 0; i < zones; ++i) {
        const size_t k = static_cast<size_t>(i);
        const mp_Zones& z = ins.ZoneSamples[k];
        // Placed on every key, it plays where players play it.
        if (!st.ZoneLacksLokey[k] || !st.ZoneLacksHikey[k] || st.ZoneHadKey[k] || (z.KeyLow == 0 && z.KeyHigh == 127) ||
            ins.playsOnNoNote(z))
            continue;
        lines.emplace_back(i, zoneLabel(ins, i) + QStringLiteral(" names no key; placed on %1-%2, players play it on "
                                                                 "every key")
                                                      .arg(z.KeyLow)
                                                      .arg(z.KeyHigh));
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (auto& line : lines)
        out << std::move(line.second);
    return out;
}

// What players make of each known header written in another letter case,
// which this reader opens as the header: one line each, in file order.
QStringList otherCaseHeaderLines(const SfzParseState& st)
{
    const Instrument& ins = *st.ins;
    QStringList out;
    for (const auto& [written, zone] : st.otherCaseHeaders) {
        const QString lower = written.toLower();
        QString what;
        if (lower == QLatin1String("<region>"))
            what = QStringLiteral("players start no region there, so this zone is silent for them; a save writes "
                                  "<region>, which they play");
        else if (lower == QLatin1String("<control>"))
            what = QStringLiteral("players take none of its opcodes (default_path, key offsets, controller values) "
                                  "and keep the default_path before it; a save writes <control>, which they take");
        else
            what = QStringLiteral("players start no %1 there: its opcodes apply to nothing and the regions behind "
                                  "it stay under the %2 before it; a save writes %2, which they take")
                       .arg(lower.mid(1, lower.size() - 2), lower);
        const QString where = zone < static_cast<qint64>(ins.ZoneSamples.size())
                                  ? QLatin1String(" in front of ") + zoneLabel(ins, zone)
                                  : QStringLiteral(" behind the last region");
        out << written + where + QLatin1String(": ") + what;
    }
    return out;
}

} // namespace

QString sfzExplanationAfterDirectives(bool usesThem, const QString& rest)
{
    if (!usesThem)
        return rest;
    return rest.isEmpty() ? QString::fromLatin1(kDirectivesNotExpanded)
                          : QLatin1String(kDirectivesNotExpanded) + kCrLf + rest;
}

void sfzShowOpenReport(SfzParseState& st)
{
    Instrument& ins = *st.ins;
    const QStringList otherCase = otherCaseHeaderLines(st);
    const bool undefinedNames = !st.undefinedNameUses.isEmpty();
    const bool passedOver = !st.passedOverText.isEmpty();
    const bool keptPassedOver = !st.keptPassedOverText.isEmpty();
    const bool dataLeftOut = !st.embeddedDataLeftOut.isEmpty();
    const QStringList notes = openNotes(st);
    ins.openValueChanges.clear();
    for (const QString& note : notes)
        if (note.contains(QLatin1String(" shown and saved as ")))
            ins.openValueChanges << note;
    // A save writes what the names gave and keeps the #define lines, and
    // the notes name what the user sees in the window: neither refuses a
    // plain save.
    ins.KeinSpeichernDaUnsupportedParams = st.usesDirectives;
    if (!ins.KeinSpeichernDaUnsupportedParams && !undefinedNames && !passedOver && !keptPassedOver &&
        !dataLeftOut && notes.isEmpty() && otherCase.isEmpty())
        return;
    const QString slashes(45, u'/');
    QString report;
    if (st.usesDirectives)
        report = QLatin1String(kDirectivesNotExpanded) + kCrLf;
    if (!otherCase.isEmpty())
        report += QLatin1String(kOtherCaseHeaders) + kCrLf + kCrLf + otherCase.join(kCrLf) + kCrLf + kCrLf;
    if (passedOver)
        report += QLatin1String(kPassedOver) + kCrLf + st.passedOverText + kCrLf +
                  (keptPassedOver || undefinedNames || !notes.isEmpty() ? kCrLf : QLatin1String());
    if (keptPassedOver)
        report += QLatin1String(kKeptPassedOver) + kCrLf + st.keptPassedOverText + kCrLf +
                  (dataLeftOut || undefinedNames || !notes.isEmpty() ? kCrLf : QLatin1String());
    if (dataLeftOut)
        report += QLatin1String(kEmbeddedDataLeftOut) + kCrLf + st.embeddedDataLeftOut + kCrLf +
                  (undefinedNames || !notes.isEmpty() ? kCrLf : QLatin1String());
    if (undefinedNames)
        report += QLatin1String(kUndefinedNames) + kCrLf + st.undefinedNameUses + kCrLf +
                  (!notes.isEmpty() ? kCrLf : QLatin1String());
    if (!notes.isEmpty())
        report += QLatin1String("Opened by the rules of ") + ins.host().strAppNameAndVersion() +
                  QLatin1String(" (a save keeps it so):") + kCrLf + kCrLf + notes.join(kCrLf) + kCrLf;
    ins.OriginalSFZFileText = report + kCrLf + kCrLf + slashes + QLatin1String(" original file ") + slashes +
                              kCrLf + ins.OriginalSFZFileText;
    ins.host().showOriginalSfz(ins.OriginalSFZFileText);
}

