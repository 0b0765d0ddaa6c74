#include "formats/sfz/SfzWriter.h"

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
#include <QSet>

#include <algorithm>
#include <array>
#include <deque>
#include <cmath>
#include <optional>
#include <vector>

namespace sfzwriter {

namespace {

// Whether an extra text holds a key opcode (key, lokey, hikey,
// pitch_keycenter): in a group line it gives the group's zones their keys on
// the next open, unless each region states its own.
bool setsKeys(QStringView text)
{
    bool sets = false;
    forEachSfzWord(text, [&sets](QStringView word) {
        QString lowered;
        SfzKeyOp op;
        sets = sets || sfzKeyOpOf(sfzOpcodeNameLowered(sfzWordOpcode(word), lowered), op);
    });
    return sets;
}

// Where the first line of the text that begins with "<" starts; the size
// of the text when none does.
qsizetype firstHeaderLine(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        if (text.mid(start, end - start).trimmed().startsWith(u'<'))
            return start;
        start = end + 1;
    }
    return text.size();
}

const QString& dashLine()
{
    return sfzOwnDashLine();
}

} // namespace

void Writer::header()
{
    const QString nameAndVersion = m_in.host().strAppNameAndVersion();
    m_out.plain(dashLine());
    m_out.plain(u'\n');
    if (m_prefs.prefs_unifyplugingurumode) {
        m_out.plain(kSfzOwnHeadline);
        m_out.plain(u" with Unify / ");
        m_out.text(ProductInfo::unifyVendorDomain());
        m_out.plain(u" compatibility\n");
    } else {
        m_out.plain(kSfzOwnHeadline);
        m_out.plain(u'\n');
    }
    m_out.plain(kSfzOwnVersion);
    m_out.plain(u'\n');
    m_out.plain(kSfzOwnCreatedBy);
    m_out.text(nameAndVersion);
    m_out.plain(u"  -  ");
    m_out.text(ProductInfo::makerWebAddress());
    m_out.plain(u'\n');
    m_out.plain(dashLine());
    m_out.plain(u'\n');
}

void Writer::loopTuneWarning()
{
    for (const mp_Zones& z : m_in.ZoneSamples) {
        if (z.looptune == 0)
            continue;
        m_out.plain(u'\n');
        m_out.plain(dashLine());
        m_out.plain(u"\n//\n");
        m_out.plain(kSfzOwnLoopTuneWarning);
        m_out.plain(u'\n');
        m_out.plain(u"//\n");
        m_out.plain(dashLine());
        m_out.plain(u"\n\n");
        return;
    }
}

void Writer::comments(const QString& all, bool withCarried)
{
    if (withCarried && !m_carried.isEmpty()) [[unlikely]] {
        const QString carried = std::move(m_carried);
        m_carried.clear();
        comments(carried);
    }
    const QStringView text = sfzOwnLineComments(all);
    if (text.isEmpty())
        return;
    if (m_out.size() > 0 && m_out.since(m_out.size() - 1) != u"\n")
        m_out.plain(u'\n');
    // Right behind embedded data, players would read the comments as data
    // (a <master> or <global> the save writes anew ended it where it stood):
    // an empty <master> ends it. It takes nothing from the groups behind it,
    // which carry their own values; among a group's regions it would, and
    // the read-back names what is lost there.
    if (m_dataRunsOnFrom >= 0 && !m_inGroup && m_out.since(m_dataRunsOnFrom).trimmed().isEmpty()) [[unlikely]]
        m_out.plain(u"<master>\n");
    m_dataRunsOnFrom = -1;
    // The indentation inside a block comment is its own.
    m_out.verbatim(text);
    if (!text.endsWith(u'\n'))
        m_out.plain(u'\n');
}

void Writer::headerComments(const QString& inside)
{
    if (!inside.contains(QChar(kSfzCommentTie))) [[likely]]
        return;
    for (const SfzTiedComment& c : sfzTiedComments(inside)) {
        if (c.where != u"<")
            continue;
        m_out.plain(u' ');
        m_out.verbatim(c.text);
        if (c.text.startsWith(u"//"))
            m_out.plain(u'\n');
    }
}

void Writer::groupComments(qsizetype header, qsizetype ownFrom, qsizetype ownTo, const QString& inside, bool named)
{
    // With no opcode behind them, the next open would give them to what
    // follows: they go in front of it.
    if (ownTo > ownFrom && m_out.since(ownTo).trimmed().isEmpty()) [[unlikely]] {
        QStringView own = m_out.since(ownFrom).left(ownTo - ownFrom);
        if (own.startsWith(u'\n'))
            own = own.mid(1); // the line break in front, which comments() wrote
        m_carried += own;
        m_out.replace(ownFrom, m_out.size() - ownFrom, QStringView());
    }
    tiedComments(header, inside, named);
}

namespace {

// An opcode item of written text: its name, where it begins and where its
// value ends.
struct WrittenItem {
    QStringView name;
    qsizetype from;
    qsizetype to;
};

// The items of written text, as the reader splits them: a word that is no
// opcode continues the value in front of it on its line; comments and
// headers are passed over.
std::vector<WrittenItem> writtenItems(QStringView t)
{
    std::vector<WrittenItem> items;
    const qsizetype n = t.size();
    bool lineStart = true;
    bool inValue = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = t[i];
        if (c == u'\n') {
            lineStart = true;
            inValue = false;
            ++i;
            continue;
        }
        if (c == u' ' || c == u'\t') {
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && t[i + 1] == u'/') {
            while (i < n && t[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
            const qsizetype close = t.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            lineStart = true; // an item may begin behind it
            inValue = false;
            continue;
        }
        qsizetype j = i;
        while (j < n && !isSfzBlankOrBreak(t[j]))
            ++j;
        if (c == u'<') {
            lineStart = true;
            inValue = false;
        } else if (const QStringView name = sfzWordOpcode(t.mid(i, j - i), lineStart); !name.isEmpty()) {
            items.push_back({name, i, j});
            inValue = true;
            lineStart = false;
        } else {
            if (inValue)
                items.back().to = j;
            lineStart = false;
        }
        i = j;
    }
    return items;
}

} // namespace

void Writer::tiedComments(qsizetype header, const QString& inside, bool headerLineEnded)
{
    if (!inside.contains(QChar(kSfzCommentTie))) [[likely]]
        return;
    const std::vector<SfzTiedComment> tied = sfzTiedComments(inside);
    const QStringView t = m_out.since(header);
    const std::vector<WrittenItem> items = writtenItems(t);
    // Each comment's place: behind (or in front of) the opcode's last item,
    // as players take its last. One line comment ends a line: another
    // there, one whose opcode is written no more and one behind a group's
    // name (a line comment too) go on lines of their own in front of the
    // first opcode, or, where there is none, in front of what follows; a
    // block comment whose opcode is written no more goes behind the header.
    struct Put {
        qsizetype at;
        bool inFront;
        bool line; // a line comment behind, ending the line
        QStringView text;
    };
    std::vector<Put> puts;
    QSet<qsizetype> lineEnds; // where a line comment ends a line already
    const auto onOwnLine = [&](QStringView text) {
        if (items.empty()) {
            m_carried += text;
            m_carried += u'\n';
        } else {
            puts.push_back({items.front().from, true, false, text});
        }
    };
    // The last item of each opcode, as players take its last.
    QHash<QString, size_t> last;
    for (size_t k = 0; k < items.size(); ++k)
        last.insert(items[k].name.toString().toLower(), k);
    for (const SfzTiedComment& c : tied) {
        const bool line = c.text.startsWith(u"//");
        if (c.where == u"<") {
            if (headerLineEnded)
                onOwnLine(c.text);
            continue; // else written with the header
        }
        const bool inFront = c.where.startsWith(u'>');
        const QStringView name = inFront ? c.where.mid(1) : c.where;
        const auto it = last.constFind(name.toString().toLower());
        if (it == last.constEnd()) {
            if (line || headerLineEnded)
                onOwnLine(c.text);
            else
                puts.push_back({t.indexOf(u'>') + 1, false, false, c.text});
            continue;
        }
        const WrittenItem& item = items[*it];
        const qsizetype at = inFront ? item.from : item.to;
        if (line && lineEnds.contains(at)) {
            onOwnLine(c.text);
            continue;
        }
        if (line)
            lineEnds.insert(at);
        puts.push_back({at, inFront, line, c.text});
    }
    // A line comment last at its place, behind the block comments there.
    std::stable_sort(puts.begin(), puts.end(),
                     [](const Put& a, const Put& b) { return a.at < b.at || (a.at == b.at && !a.line && b.line); });
    // The record's text once more, with the comments in their places.
    QString out;
    out.reserve(t.size() + inside.size() + 2 * static_cast<qsizetype>(puts.size()));
    std::vector<SfzTextEdit> edits;
    qsizetype copied = 0;
    for (size_t begin = 0; begin < puts.size();) {
        size_t end = begin + 1;
        while (end < puts.size() && puts[end].at == puts[begin].at)
            ++end;
        const qsizetype at = puts[begin].at;
        const bool lineStart = at == 0 || t[at - 1] == u'\n';
        QString s;
        for (size_t k = begin; k < end; ++k) {
            const Put& p = puts[k];
            if (p.inFront) {
                s += p.text;
                s += p.text.startsWith(u"//") ? u'\n' : u' ';
                continue;
            }
            if (!(s.isEmpty() ? lineStart : s.endsWith(u'\n') || s.endsWith(u' ')))
                s += u' ';
            s += p.text;
            if (p.line)
                s += u'\n';
        }
        // A line comment ends its line: the blanks behind it become the line
        // break; at the line's end it has one.
        qsizetype removed = 0;
        if (s.endsWith(u'\n')) {
            while (at + removed < t.size() && (t[at + removed] == u' ' || t[at + removed] == u'\t'))
                ++removed;
            if (at + removed == t.size() || t[at + removed] == u'\n')
                s.chop(1);
        }
        out += t.mid(copied, at - copied);
        out += s;
        copied = at + removed;
        edits.push_back({header + at, removed, s.size()});
        begin = end;
    }
    out += t.mid(copied);
    m_out.replace(header, t.size(), out);
    if (m_readsBack)
        m_readBack.replaced(edits);
}

void Writer::groupLine(qint64 groupIndex, SfzSharedVoices::Sets sets)
{
    const mp_Groups& g = m_in.mapGroups[static_cast<size_t>(groupIndex)];
    const qsizetype header = m_out.size();
    m_out.plain(u"<group>");
    const QString name = sfzWrittenGroupName(g.Name);
    if (m_readsBack && name.contains(QChar(u'\0')))
        m_unreadable << QStringLiteral("\"%1\" (%2)").arg(name, QLatin1String(kSfzHoldsNul));
    // Behind a name, its line comment ends the header's line: the comments
    // that stood there go in front of the first opcode.
    if (name.isEmpty())
        headerComments(g.CommentsInside);
    if (!name.isEmpty()) {
        // A reader drops one blank on either side of an "=", the name's too.
        m_out.plain(u" //");
        m_out.text(QString(name).replace(QLatin1String(" ="), QLatin1String("  =")).replace(QLatin1String("= "), QLatin1String("=  ")));
        m_out.plain(u'\n');
    }
    // In front of the group's opcodes, where the next open finds them again.
    const qsizetype ownFrom = m_out.size();
    comments(g.CommentsInside);
    const qsizetype ownTo = m_out.size();
    SfzWrittenGroup written{groupIndex, {}, m_prefs.prefs_unifyplugingurumode, sets.master, sets.global};
    SfzStated& stated = written.stated;
    if (m_readsBack)
        m_written.groups.push_back(written);
    if (written.valuesInZones) {
        groupComments(header, ownFrom, ownTo, g.CommentsInside, !name.isEmpty());
        return; // the group values go into the regions
    }

    // In the order of the saved fields: the controller trigger before the
    // keyswitch, as a group of both opens with both again only in this
    // order (a keyswitch read first leaves a controller range to the text).
    for (const SavedGroupField& f : kSavedGroupFields) {
        if (f.rule == SavedRule::ByEntry) {
            byEntry(f, savedNumber(g, f), stated);
            continue;
        }
        switch (f.id) {
        case GroupField::ReleaseTrigger:
            if (g.TriggerOnRelease && !(m_overrides && m_overrides->trigger[static_cast<size_t>(groupIndex)])) {
                word(SfzOpField::Trigger, sfzword::Release);
                stated.mark(f.id);
            }
            break;
        case GroupField::Controller:
            if (g.sw_controllernr >= 0) {
                numberedOpcode(SfzOpField::LoCC, g.sw_controllernr, g.sw_controllerlow);
                numberedOpcode(SfzOpField::HiCC, g.sw_controllernr, g.sw_controllerhigh);
                stated.mark(GroupField::Controller);
                stated.mark(GroupField::ControllerLow);
                stated.mark(GroupField::ControllerHigh);
            }
            break;
        case GroupField::LoRand:
        case GroupField::HiRand:
            // The number, not the text it was read from: whatever follows it
            // in the text would read as opcodes or sections of its own.
            if (const std::optional<double> bound =
                    sfzWrittenRandomBound(g.*std::get<QString mp_Groups::*>(f.member))) {
                m_out.opcode(sfzEntryOf(f.opcode).name);
                m_out.decimal(*bound);
                stated.mark(f.id);
            }
            break;
        case GroupField::ExtraText:
            if (!QStringView(g.ExtendedParameters).trimmed().isEmpty()) {
                const bool lineStart = m_out.size() == 0 || m_out.since(m_out.size() - 1) == u"\n";
                const QString lines = sfzGroupTextLines(g.ExtendedParameters, lineStart);
                if (!lines.startsWith(u'\n'))
                    m_out.plain(u' ');
                extraText(lines, true, false);
                stated.mark(GroupField::ExtraText);
            }
            break;
        default:
            break; // the name and the comments, written above
        }
    }
    groupComments(header, ownFrom, ownTo, g.CommentsInside, !name.isEmpty());
    if (m_readsBack)
        m_written.groups.back().stated = stated;
}

void Writer::extraText(QStringView text, bool oneBlank, bool ownHeaders)
{
    // What the next open would read as something else is told, not
    // changed: written as it stands, it is the user's to mend.
    const qsizetype from = m_out.size();
    // An item ending in "=" (an empty value) would take in the item behind
    // it: it gets a line break. Blanks as a reader's line split knows them:
    // blank and tab.
    const qsizetype n = text.size();
    auto isBlank = [&](qsizetype i) { return text[i] == u' ' || text[i] == u'\t'; };
    // An opcode's name and its "=" at w, where players see one inside a line.
    auto itemAt = [&](qsizetype w) { return sfzOpcodeNameAt(text, w); };
    // Players pass over the rest of a line behind a name that begins with
    // "$" where it expands into no opcode's name: the item behind it goes
    // on a line of its own, as it stood in the file read.
    bool dollarLine = false;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'\n' || text[i] == u'\r') {
            qsizetype w = i + 1;
            while (w < n && (isBlank(w) || text[w] == u'\n' || text[w] == u'\r'))
                ++w;
            dollarLine = w < n && text[w] == u'$';
            continue;
        }
        if (!isBlank(i))
            continue;
        qsizetype w = i;
        while (w < n && isBlank(w))
            ++w;
        const bool afterEmptyValue = i > 0 && text[i - 1] == u'=' && itemAt(w);
        // A name that begins with "$" inside a line is part of the value
        // in front of it for players, and stays so: the reader gives an
        // item of that name a line of its own.
        if (afterEmptyValue || (dollarLine && itemAt(w))) {
            dollarLine = false;
            m_out.text(text.mid(copied, i - copied));
            m_out.plain(u'\n');
            copied = w;
        } else if (oneBlank && w - i > 1 && itemAt(w)) {
            // One blank between items, as the text reads back (a removed
            // inherited item leaves two).
            m_out.text(text.mid(copied, i - copied));
            m_out.plain(u' ');
            copied = w;
        }
        i = w - 1;
    }
    m_out.text(text.mid(copied));
    if (text.trimmed().endsWith(u'='))
        m_out.plain(u'\n');
    if (m_readsBack)
        m_readBack.keptText(from, m_out.size(), ownHeaders);
}

void Writer::defaultPathLine(qsizetype header)
{
    const QStringView defaultPath = QStringView(m_paths.defaultPath).trimmed();
    m_out.plain(u"default_path=");
    const qsizetype from = m_out.size();
    // Written by defined names where what they gave would end it early;
    // read back as written, as the reader expands them again.
    QString defined = withDefinedNames(defaultPath);
    if (defined.isNull() && m_readsBack && !m_defined.isEmpty() && defaultPath.contains(u'$')) [[unlikely]]
        // A "$" read where no #define stood before it, now behind one.
        m_unreadable << QStringLiteral("the folder \"%1\" (holds a \"$\", which the #define lines written in front "
                                       "of it make SFZ files read as a defined name)")
                            .arg(defaultPath);
    // A folder below this one that looks like a drive's path ("c:/") would
    // read as that path; "./" names the same folder.
    if (defined.isNull() && !m_paths.keepOffsetPath && m_paths.commonFolder.startsWith(u'/') &&
        Instrument::isDrivePath(defaultPath)) [[unlikely]]
        defined = QStringLiteral("./") + defaultPath.toString();
    const QString& named = m_fileNames.emplace_back(std::move(defined));
    writeSfzName(m_out, named.isNull() ? defaultPath : QStringView(named), false);
    if (m_readsBack)
        m_readBack.defaultPath(header, from, m_out.size(), named.isNull() ? m_paths.defaultPath : named);
    m_out.plain(u'\n');
}

namespace {

// Whether a kept section's last base64data= runs on to the end of its text:
// players run it on to the next header or directive, and a "<" or "#" ends it.
bool base64DataRunsOn(QStringView text)
{
    const qsizetype at = text.lastIndexOf(QLatin1String("base64data="));
    if (at < 0)
        return false;
    for (QChar c : text.mid(at))
        if (c == u'<' || c == u'#')
            return false;
    return true;
}

} // namespace

bool Writer::writeKeptSections(qint64 group, qint64 region)
{
    const size_t first = m_keptWritten;
    for (; m_keptWritten < m_kept.size() && m_kept[m_keptWritten].notAfter(group, region); ++m_keptWritten) {
        const QString& text = m_kept[m_keptWritten].section->text;
        const QString& before = m_kept[m_keptWritten].section->commentsBefore;
        const bool first = m_out.size() == m_afterOpening;
        comments(before);
        // In front of everything the next open reads them as the
        // instrument's, which stand one line apart from it.
        if (first && !before.isEmpty())
            m_out.plain(u'\n');
        m_lastKeptControl = -1;
        const bool asWritten = m_kept[m_keptWritten].section->asWritten;
        if (text.startsWith(u'#') && !asWritten) {
            // A #define line, as it stood: players read it as one; a block
            // comment behind it keeps its lines' indentation.
            m_out.verbatim(text);
            QString name, value;
            if (sfzDefineLine(text, name, value)) {
                m_defined.insert(name, value);
                m_textNamesStale = true;
            }
            continue;
        }
        const qsizetype header = m_out.size();
        if (asWritten) {
            // It reads as it did where it stood: it holds its own comments
            // and ends on a line of its own.
            if (m_out.size() > 0 && m_out.since(m_out.size() - 1) != u"\n")
                m_out.plain(u'\n');
            m_out.verbatim(text);
            m_out.plain(u'\n');
            if (base64DataRunsOn(text)) [[unlikely]]
                m_dataRunsOnFrom = m_out.size();
            continue;
        }
        const qsizetype asItStands = keptTextAsItStands(text);
        extraText(QStringView(text).left(asItStands), false, true);
        m_out.text(QStringView(text).mid(asItStands));
        if (asItStands < text.size() && base64DataRunsOn(text)) [[unlikely]]
            m_dataRunsOnFrom = m_out.size();
        if (!text.startsWith(QLatin1String("<control>")))
            continue;
        if (!m_out.since(header).endsWith(u'\n'))
            m_out.plain(u'\n');
        m_lastKeptControl = header;
        // Players start default_path again at every <control>: the regions
        // behind it still take the folder of the one written before.
        if (m_defaultPathWritten)
            defaultPathLine(header);
    }
    return m_keptWritten > first;
}

QString Writer::build(SamplePaths paths, qint64 groupIndex)
{
    if (m_in.ZoneSamples.empty())
        return {};
    m_paths = std::move(paths);
    if (m_paths.complete.size() != static_cast<qsizetype>(m_in.ZoneSamples.size()))
        m_paths.complete = m_in.GetCompleteSamplePaths();
    if (!m_prefs.prefs_usenotenumbersnotnames)
        for (size_t k = 0; k < m_noteNames.size(); ++k)
            m_noteNames[k] = RootkeyNameConv::SfzNoteNr2NoteName(static_cast<qint64>(k));
    m_out.reserve(static_cast<qsizetype>(m_in.ZoneSamples.size()) * 160 + 2048);
    if (m_readsBack) // a sample and some kept text a zone
        m_readBack.reserve(2 * static_cast<qsizetype>(m_in.ZoneSamples.size()) + 16);

    header();
    loopTuneWarning();
    m_out.plain(u'\n');
    if (!m_in.openingComments.isEmpty()) {
        comments(m_in.openingComments);
        m_out.plain(u'\n');
    }
    m_afterOpening = m_out.size();

    // Opcodes that stood before the first section of the file stay there,
    // where they belong to no region; the other sections follow the groups.
    const bool extraText = !m_prefs.prefs_skipextendedparams;
    if (!extraText && m_readsBack) {
        // The setting's loss is named like any other, first.
        qint64 zones = 0;
        for (const mp_Zones& z : m_in.ZoneSamples)
            if ((groupIndex < 0 || z.GroupNumber == groupIndex) && !z.Samplename.isEmpty() &&
                !QStringView(z.ExtendedParameters).trimmed().isEmpty())
                ++zones;
        const bool instrument =
            !QStringView(m_in.GlobalAdditionals).trimmed().isEmpty() || !m_in.keptSfzSections.empty();
        // One whole clause for what goes, whichever of the two it names.
        QStringList of;
        if (zones > 0)
            of << QStringLiteral("%1 zone(s)").arg(zones);
        if (instrument)
            of << QStringLiteral("the instrument (sections kept as text too)");
        if (!of.isEmpty())
            m_unreadable << QStringLiteral("setting \"Ignore extended parameters\": the extra opcode text is left "
                                           "out of %1; a zone no note plays keeps the key line that says so and the "
                                           "controller trigger that starts it")
                                .arg(of.join(QLatin1String(" and of ")));
    }
    const QStringView additionals(m_in.GlobalAdditionals);
    const qsizetype firstHeader = firstHeaderLine(additionals);
    const QStringView loose = additionals.left(firstHeader);
    const QStringView sections = additionals.mid(firstHeader);
    if (extraText && !loose.trimmed().isEmpty()) {
        m_written.looseText = loose;
        this->extraText(loose, false, true);
        m_out.plain(u'\n');
    }
    // The zones of each group in their stored order, found in one pass.
    // Those without a sample are not written, but where there are kept
    // sections they count for their places.
    const bool keptPlaces = extraText && !m_in.keptSfzSections.empty();
    const qint64 groupCount = static_cast<qint64>(m_in.mapGroups.size());
    std::vector<std::vector<qint64>> zonesOf(m_in.mapGroups.size());
    for (qint64 i = 0; i < static_cast<qint64>(m_in.ZoneSamples.size()); ++i) {
        const mp_Zones& z = m_in.ZoneSamples[static_cast<size_t>(i)];
        if (z.GroupNumber >= 0 && z.GroupNumber < groupCount && (keptPlaces || !z.Samplename.isEmpty()))
            zonesOf[static_cast<size_t>(z.GroupNumber)].push_back(i);
    }
    if (keptPlaces) {
        // Zones without a sample at a group's end are not written: a section
        // in front of them stands behind its last region, as the text reads.
        std::vector<qint64> zoneCounts;
        zoneCounts.reserve(zonesOf.size());
        for (const std::vector<qint64>& zones : zonesOf) {
            qint64 written = static_cast<qint64>(zones.size());
            while (written > 0 && m_in.ZoneSamples[static_cast<size_t>(zones[static_cast<size_t>(written - 1)])]
                                      .Samplename.isEmpty())
                --written;
            zoneCounts.push_back(written);
        }
        m_kept = keptSectionPlaces(m_in.keptSfzSections, zoneCounts, groupIndex);
        keyNamesInFront();
    }
    const bool keptInFront = keptSections(-1, 0);
    const bool writesDefaultPath = !QStringView(m_paths.defaultPath).trimmed().isEmpty();
    // A kept <control> written last takes the folder, as one section.
    const bool intoKeptControl = keptInFront && writesDefaultPath && m_lastKeptControl >= 0;
    // With no <control> written, the sections that stood behind one follow
    // those in front as one run: the reopen reads them all as in front.
    const qint64 firstGroup = groupIndex >= 0 ? groupIndex : 0;
    const bool frontRunsOn = !writesDefaultPath && groupCount > 0 && m_keptWritten < m_kept.size() &&
                             m_kept[m_keptWritten].notAfter(firstGroup, -1);
    if (keptInFront && !intoKeptControl && !frontRunsOn)
        m_out.plain(u'\n');
    if (writesDefaultPath) {
        qsizetype header = m_lastKeptControl;
        if (!intoKeptControl) {
            header = m_out.size();
            m_out.plain(u"<control>\n");
        }
        defaultPathLine(header);
        m_out.plain(u'\n');
        m_defaultPathWritten = true;
    }

    SfzSharedVoices sharedVoices(m_in);
    for (qint64 gi = 0; gi < groupCount; ++gi) {
        if (groupIndex >= 0 && groupIndex != gi)
            continue;
        const mp_Groups& g = m_in.mapGroups[static_cast<size_t>(gi)];
        if (keptSections(gi, -1))
            m_out.plain(u'\n');
        // In Unify the group's values go into its regions, none into a header above.
        const SfzSharedVoices::Sets sets =
            m_prefs.prefs_unifyplugingurumode ? SfzSharedVoices::Sets{} : sharedVoices.inFront(gi, m_out);
        // With nothing in front of them, the next open reads them as the
        // instrument's: they are written as its comments are.
        const bool behindOpening = m_out.size() == m_afterOpening;
        comments(g.CommentsBefore, true);
        if (behindOpening && m_out.size() > m_afterOpening)
            m_out.plain(u'\n');
        groupLine(gi, sets);
        m_out.plain(u'\n');
        m_inGroup = true;
        const bool groupSetsKeys = !m_prefs.prefs_unifyplugingurumode && setsKeys(g.ExtendedParameters);
        const std::vector<qint64>& zones = zonesOf[static_cast<size_t>(gi)];
        if (!keptPlaces) {
            for (qint64 zi : zones)
                regionLine(zi, g, groupSetsKeys);
        } else {
            qint64 keptAt = nextKeptRegion(gi);
            for (size_t k = 0; k < zones.size(); ++k) {
                if (static_cast<qint64>(k) == keptAt) {
                    keptSections(gi, keptAt);
                    keptAt = nextKeptRegion(gi);
                }
                if (!m_in.ZoneSamples[static_cast<size_t>(zones[k])].Samplename.isEmpty())
                    regionLine(zones[k], g, groupSetsKeys);
            }
        }
        m_inGroup = false;
        m_out.plain(u'\n');
    }

    // Behind the groups: the kept sections that stood there, then those of
    // the instrument text.
    const bool instrumentSections = extraText && !sections.trimmed().isEmpty();
    if (m_keptWritten < m_kept.size() || instrumentSections) {
        m_out.plain(u'\n');
        keptSections(groupCount, -1);
        if (instrumentSections)
            this->extraText(sections, false, true);
        m_out.plain(u'\n');
    }
    comments(m_in.closingComments, true);
    m_leftOut += sharedVoices.apart();
    QString text = m_out.take();
    if (m_readsBack) {
        // One read of the text: its values checked as they stand, and the
        // instrument it opens as compared with this one.
        SfzTextReading reading(QString(), static_cast<qsizetype>(m_written.zones.size()));
        reading.keepCommentsOf(text);
        SfzNormalisedInfo found;
        m_unreadable += m_readBack.differences(text, &reading.lines(), &found);
        const Instrument& read = reading.finish(found);
        // A text that opens with no zone is not written: nothing of it reads back.
        if (!read.ZoneSamples.empty())
            m_unreadable += sfzInstrumentDifferences(m_in, read, m_written);
        // Zones without a sample are not written (those of no group are told
        // by themselves).
        for (qint64 i = 0; i < static_cast<qint64>(m_in.ZoneSamples.size()); ++i) {
            const mp_Zones& z = m_in.ZoneSamples[static_cast<size_t>(i)];
            const bool inAGroup = z.GroupNumber >= 0 && z.GroupNumber < groupCount;
            if (z.Samplename.isEmpty() && inAGroup && (groupIndex < 0 || z.GroupNumber == groupIndex))
                m_leftOut << sfzZoneWho(m_in, i) + QStringLiteral(": has no sample, left out");
        }
        m_refusedByOpen = text.contains(QChar(u'\0')) || read.ZoneSamples.empty();
    }
    return text;
}

namespace {

void reportZonesWithoutGroup(const Instrument& in, Host& host)
{
    const qint64 groupCount = static_cast<qint64>(in.mapGroups.size());
    QStringList lost;
    for (qint64 i = 0; i < static_cast<qint64>(in.ZoneSamples.size()); ++i) {
        const mp_Zones& z = in.ZoneSamples[static_cast<size_t>(i)];
        if (z.GroupNumber < 0 || z.GroupNumber >= groupCount)
            lost << QString::number(i) + QStringLiteral(": ") +
                        (z.Samplename.isEmpty() ? QStringLiteral("(no sample)") : z.Samplename);
    }
    if (lost.isEmpty())
        return;
    // The whole list: the message box shortens a long one itself.
    host.showMessage(QString::number(lost.size()) +
                         QStringLiteral(" zone(s) belong to no group and were not written to the SFZ file."),
                     lost.join(u'\n'));
}

} // namespace

} // namespace sfzwriter

using sfzwriter::Writer;
using sfzwriter::reportZonesWithoutGroup;

QString SaveSFZFile(Instrument& instrument, const Preferences& prefs, const QString& targetFile, qint64 groupIndex)
{
    SamplePaths paths;
    if (!targetFile.isEmpty()) {
        // A flag its own line's text overrides is cleared, so that the
        // instrument shows what the saved file opens with.
        instrument.UeberArbeiteTriggerConstantPitch();
        paths = decideSamplePaths(instrument, targetFile, &instrument.host(), &instrument.FrageMerkDirDieAntwort);
    }
    if (groupIndex < 0)
        reportZonesWithoutGroup(instrument, instrument.host());
    Writer writer(instrument, prefs, &instrument.host());
    QString text = writer.build(std::move(paths), groupIndex);
    if (writer.refusedByOpen()) {
        // The file that is there stays: one that cannot be opened would lose the instrument.
        QStringList why = writer.unreadableNames() + writer.leftOut();
        std::stable_partition(why.begin(), why.end(), [](const QString& line) { return line.contains(kSfzHoldsNul); });
        if (why.isEmpty())
            why << QStringLiteral("no zone with a sample");
        instrument.host().showMessage(
            QStringLiteral("The SFZ file was not written: it could not be opened again, and the file that is "
                           "there is left as it was. These make it unreadable:"),
            why.join(u'\n'));
        return {};
    }
    // Each list under the heading that says what it is.
    const QString leftOutHeading = QStringLiteral("The SFZ file is written without these:");
    const QStringList& differ = writer.unreadableNames();
    const QStringList& leftOut = writer.leftOut();
    if (!differ.isEmpty())
        instrument.host().showMessage(
            QStringLiteral("Some sample names, folders, extra opcode texts, groups or zones cannot be written so "
                           "that the SFZ file reads them back. The file is written, but these will not open as they "
                           "are now:"),
            differ.join(u'\n') +
                (leftOut.isEmpty() ? QString() : QStringLiteral("\n\n") + leftOutHeading + u'\n' + leftOut.join(u'\n')));
    else if (!leftOut.isEmpty())
        instrument.host().showMessage(leftOutHeading, leftOut.join(u'\n'));
    if (!writer.namesInOtherBytes().isEmpty())
        instrument.host().showMessage(
            QStringLiteral("The SFZ file was read as Windows-1252 text and is written as UTF-8, in which these sample "
                           "names are other bytes: players that found the files by the old bytes do not find them "
                           "by the new ones:"),
            writer.namesInOtherBytes().join(u'\n'));
    return text;
}

QString SFZTextOnly(const Instrument& instrument, const Preferences& prefs, const QString& targetFile,
                    qint64 groupIndex)
{
    if (targetFile.isEmpty())
        return Writer(instrument, prefs, nullptr).build({}, groupIndex);
    // The override as a save would run it, left to the writer: the
    // instrument stays as it is.
    const Instrument::FlagOverrides overrides = instrument.TriggerConstantPitchOverrides();
    QString notRemembered;
    SamplePaths paths = decideSamplePaths(instrument, targetFile, nullptr, &notRemembered);
    return Writer(instrument, prefs, nullptr, &overrides).build(std::move(paths), groupIndex);
}

QString ErzeugeSFZFile(const Instrument& instrument, const Preferences& prefs)
{
    return SFZTextOnly(instrument, prefs, instrument.OriginalOpenSFZFile, -1);
}

QString TrimLineStarts(const QString& text)
{
    if (text.isEmpty())
        return text;
    SfzTextOut out;
    out.text(text);
    return out.take();
}

TextFileWrite WriteSFZFile(const QString& path, const QString& text, Host& host, const fileio::MayReplace& mayReplace)
{
    return WriteTextFileSafely(path, text, host, QStringLiteral("The SFZ file could not be written."), mayReplace);
}
