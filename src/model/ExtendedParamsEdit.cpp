#include "model/ExtendedParamsEdit.h"

#include "model/Instrument.h"
#include "model/SfzWords.h"

#include <QStringList>

#include <algorithm>

#include <array>

namespace {

bool isKeyItem(QStringView name)
{
    static const std::array<QLatin1String, 3> kKeys = {QLatin1String("key"), QLatin1String("lokey"),
                                                       QLatin1String("hikey")};
    for (const QLatin1String& k : kKeys)
        if (name.compare(k, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A controller that starts the region, in each spelling players take.
bool isTriggerItem(QStringView name)
{
    static const std::array<QLatin1String, 8> kTriggers = {
        QLatin1String("on_locc"),      QLatin1String("on_hicc"),      QLatin1String("start_locc"),
        QLatin1String("start_hicc"),   QLatin1String("on_lohdcc"),    QLatin1String("on_hihdcc"),
        QLatin1String("start_lohdcc"), QLatin1String("start_hihdcc"),
    };
    for (const QLatin1String& t : kTriggers)
        if (name.size() > t.size() && name.startsWith(t, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

namespace ExtendedParamsEdit {

Target targetOf(const Instrument& ins)
{
    Target t;
    t.group = ins.SelectedGroup;
    for (size_t i = 0; i < ins.ZoneSamples.size(); ++i) {
        const mp_Zones& z = ins.ZoneSamples[i];
        if (z.GroupNumber == ins.SelectedGroup && z.Selected)
            t.zones.push_back(static_cast<qint64>(i));
    }
    return t;
}

QString storedForm(const QString& text)
{
    return text.trimmed().replace(QLatin1String(kCrLf), QStringLiteral(" "));
}

QString appendTemplate(const QString& text, const QString& row)
{
    const QString entry = row.trimmed();
    if (text.isEmpty())
        return entry;
    return text + QLatin1String(kCrLf) + entry;
}

void apply(Instrument& ins, const Target& target, const QString& zoneText, const QString& groupText,
           const QString& instrumentText)
{
    // Unchanged, the text shown was one zone's: writing it would overwrite
    // the other selected zones' own texts.
    if (zoneText != target.zoneTextShown) {
        const QString zones = storedForm(zoneText);
        for (qint64 i : target.zones) {
            if (i < 0 || i >= static_cast<qint64>(ins.ZoneSamples.size()))
                continue;
            mp_Zones& z = ins.ZoneSamples[static_cast<size_t>(i)];
            if (z.GroupNumber == target.group)
                z.ExtendedParameters = zones;
        }
    }
    if (target.group >= 0 && target.group < static_cast<qint64>(ins.mapGroups.size()))
        ins.mapGroups[static_cast<size_t>(target.group)].ExtendedParameters = storedForm(groupText);
    ins.GlobalAdditionals = storedForm(instrumentText);
    ins.UeberArbeiteTriggerConstantPitch();
}

namespace {

// The header a kept section begins with, in lower case ("<sample>",
// "#define"); empty where it begins with none.
QString keptHeader(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.startsWith(u'<')) {
        const qsizetype end = t.indexOf(u'>');
        return end > 0 ? t.left(end + 1).toString().toLower() : QString();
    }
    if (t.startsWith(u'#')) {
        qsizetype end = 1;
        while (end < t.size() && !isSfzBlankOrBreak(t[end]))
            ++end;
        return t.left(end).toString().toLower();
    }
    return {};
}

} // namespace

QString removedKeptSections(const Instrument& ins)
{
    const QString control = QStringLiteral("<control>");
    qint64 settings = 0;
    // Each other kind once, in the order the file first has it.
    std::vector<std::pair<QString, qint64>> kinds;
    for (const SfzKeptSection& kept : ins.keptSfzSections) {
        QString header = keptHeader(kept.text);
        if (header == control) {
            forEachSfzItem(QStringView(kept.text).trimmed().mid(control.size()),
                        [&settings](QStringView, qsizetype, qsizetype, qsizetype) { ++settings; });
            continue;
        }
        if (header.isEmpty())
            header = QStringLiteral("other");
        const auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == header; });
        if (it == kinds.end())
            kinds.emplace_back(std::move(header), 1);
        else
            ++it->second;
    }
    QStringList parts;
    if (settings > 0)
        parts << QStringLiteral("%1 setting(s) of <control> (start values of controllers such as set_cc, on which "
                                "the zones' controller conditions may depend, and their names)")
                     .arg(settings);
    if (!kinds.empty()) {
        qint64 sections = 0;
        QStringList named;
        for (const auto& [header, count] : kinds) {
            sections += count;
            named << QStringLiteral("%1 %2").arg(count).arg(header == QLatin1String("<sample>")
                                                                 ? QStringLiteral("<sample> (embedded sample data)")
                                                                 : header);
        }
        parts << QStringLiteral("%1 section(s) kept as the file had them: %2").arg(sections).arg(named.join(u", "));
    }
    if (parts.isEmpty())
        return {};
    return QStringLiteral("It also removes ") + parts.join(QStringLiteral(" and ")) + u'.';
}

namespace {

// The group's end and offset items where they alone leave the zone silent
// (it states neither of its own), in text order: they keep it so apart
// from the group.
QStringList groupSilencing(const mp_Zones& zone, const mp_Groups& group)
{
    if (Instrument::playsOnNoNote(zone, nullptr))
        return {};
    const bool ownEnd = zone.Sampleend >= 0 || sfzTextHoldsOpcode(zone.ExtendedParameters, u"end");
    const bool ownOffset = zone.Samplestart > 0 || sfzTextHoldsOpcode(zone.ExtendedParameters, u"offset");
    QStringList out;
    const QString& text = group.ExtendedParameters;
    forEachSfzItem(text, [&](QStringView name, qsizetype, qsizetype start, qsizetype end) {
        if ((!ownEnd && name.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) ||
            (!ownOffset && name.compare(QLatin1String("offset"), Qt::CaseInsensitive) == 0))
            out << text.mid(start, end - start);
    });
    return out;
}

} // namespace

QString keptOfNoNoteZone(const mp_Zones& zone, const mp_Groups* group)
{
    if (!Instrument::playsOnNoNote(zone, group))
        return {};
    QStringList kept;
    // The key lines, and the end lines that may leave it silent.
    const auto take = [&kept](QStringView text, bool keys) {
        forEachSfzItem(text, [&](QStringView name, qsizetype, qsizetype start, qsizetype end) {
            if (isTriggerItem(name) ||
                (keys && (isKeyItem(name) || name.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0)))
                kept << text.mid(start, end - start).toString();
        });
    };
    if (group) {
        take(group->ExtendedParameters, false);
        kept << groupSilencing(zone, *group);
    }
    take(zone.ExtendedParameters, true);
    return kept.join(u' ');
}

QString withGroupTriggers(const mp_Zones& zone, const mp_Groups& group)
{
    if (!Instrument::playsOnNoNote(zone, &group))
        return zone.ExtendedParameters;
    QStringList triggers;
    const QString& text = group.ExtendedParameters;
    forEachSfzItem(text, [&](QStringView name, qsizetype, qsizetype start, qsizetype end) {
        if (isTriggerItem(name))
            triggers << text.mid(start, end - start);
    });
    triggers << groupSilencing(zone, group);
    if (triggers.isEmpty())
        return zone.ExtendedParameters;
    return triggers.join(u' ') + u' ' + zone.ExtendedParameters;
}

QString withoutKeyItems(const QString& text)
{
    QString out;
    qsizetype copied = 0;
    forEachSfzItem(text, [&](QStringView name, qsizetype from, qsizetype, qsizetype end) {
        if (!isKeyItem(name))
            return;
        out += QStringView(text).mid(copied, from - copied);
        copied = end;
    });
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace ExtendedParamsEdit
