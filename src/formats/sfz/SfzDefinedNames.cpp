// What a text's #define names give its values, as players expand them, and
// where a value stays as written; the section labels of the open's report.
#include "formats/sfz/SfzDefinedNames.h"

#include "formats/sfz/SfzLineHelpers.h"
#include "formats/sfz/SfzLineSplitter.h"
#include "model/Instrument.h"

#include <algorithm>

namespace {

const QLatin1String kCrLf("\r\n");

} // namespace

// The label of the section a report entry belongs to.
QString sfzSectionLabel(const SfzParseState& st)
{
    switch (st.section) {
    case SfzSection::Control:
        return QStringLiteral("Control");
    case SfzSection::Global:
        return QStringLiteral("Global");
    case SfzSection::Master:
        return QStringLiteral("Master");
    case SfzSection::Group:
        return QStringLiteral("Group");
    case SfzSection::Region:
        return QStringLiteral("Region");
    case SfzSection::Kept: {
        // The part behind a #define inside one has no header of its own.
        const std::vector<SfzKeptSection>& kept = st.ins->keptSfzSections;
        for (auto k = kept.rbegin(); k != kept.rend(); ++k)
            if (k->text.startsWith(u'<'))
                return k->text.left(k->text.indexOf(kCrLf));
        break;
    }
    case SfzSection::None:
        break;
    }
    return QStringLiteral("Before any header");
}

// A "$" name that no #define before it defines: players read it as
// nothing, and the open names it.
void sfzNoteUndefinedName(SfzParseState& st, QStringView opcode, QStringView value)
{
    st.undefinedNameUses += kCrLf;
    st.undefinedNameUses += sfzSectionLabel(st);
    st.undefinedNameUses += QLatin1String(": ");
    st.undefinedNameUses += opcode;
    st.undefinedNameUses += u'=';
    st.undefinedNameUses += value;
}

// The text with each "$" name expanded as players expand it: the shortest
// name a #define gives that the characters behind the "$" begin with; a
// "$" that begins none is left out with its name. Expanded again while the
// values hold names, a few times at most (a name may stand for itself).
// undefined: set when some "$" found no name.
// left: the characters expansion may still add, lessened by what it adds.
QString sfzExpandNames(const QHash<QString, QString>& defines, QStringView text, bool& undefined, qsizetype& left)
{
    QString src = text.toString();
    // The last round, when names still stand, takes each as nothing (a name
    // that stands for itself keeps players expanding without end): what
    // the fields hold and a save writes then reads back the same. So does
    // any round once the text has grown past all a value holds (names that
    // name each other twice over double it each round) or past what the
    // file has left to grow by (many short lines of such names).
    const qsizetype longest = std::min<qsizetype>(1 << 16, text.size() + left);
    bool last = false;
    for (int round = 0; round < 9 && src.contains(u'$'); ++round) {
        last = last || round == 8;
        QString out;
        out.reserve(src.size() + 16);
        for (qsizetype i = 0; i < src.size();) {
            if (src[i] != u'$') {
                out += src[i++];
                continue;
            }
            ++i;
            QString name;
            auto def = defines.constEnd();
            while (i < src.size() && isSfzNameChar(src[i]) && def == defines.constEnd()) {
                name += src[i++];
                def = defines.constFind(name);
            }
            if (def != defines.constEnd())
                last = last || out.size() + def.value().size() > longest;
            if (def == defines.constEnd() || last)
                undefined = true;
            else
                out += def.value();
        }
        src = std::move(out);
    }
    left -= std::max<qsizetype>(0, src.size() - text.size());
    return src;
}

// The extra text of the section being read, where an opcode the fields do
// not hold goes; null where there is none.
QString* sfzSectionText(SfzParseState& st)
{
    switch (st.section) {
    case SfzSection::Region:
        return &st.regionExtra;
    case SfzSection::Group:
        return st.ins->mapGroups.empty() ? nullptr : &st.ins->mapGroups.back().ExtendedParameters;
    case SfzSection::Global:
        return &st.globalText;
    case SfzSection::Master:
        return &st.masterText;
    case SfzSection::None:
        return &st.ins->GlobalAdditionals;
    case SfzSection::Control:
        // Its opcodes that no field holds, in the <control> kept for them.
        if (st.keptControl >= 0)
            return &st.ins->keptSfzSections[static_cast<size_t>(st.keptControl)].text;
        break;
    case SfzSection::Kept:
        break;
    }
    return nullptr;
}

// A value whose names expanded into text that a save would write as a
// header, an opcode or a comment: players read it inside the value. Where
// the line went into the section's text as its last item, the item keeps
// the value as written instead, names and all, which reads the same behind
// the #define lines a save keeps in front of it.
void sfzKeepWrittenItemIn(QString* text, QStringView opcode, QStringView expanded, QStringView written)
{
    if (!text)
        return;
    const QString item = u' ' + opcode.toString() + u'=' + expanded.toString();
    qsizetype end = text->size();
    if (QStringView(*text).endsWith(kCrLf))
        end -= 2;
    if (end < item.size() || QStringView(*text).mid(end - item.size(), item.size()) != item)
        return;
    text->replace(end - expanded.size(), expanded.size(), written.toString());
}

void sfzKeepWrittenItem(SfzParseState& st, QStringView opcode, QStringView expanded, QStringView written)
{
    // A <global> or <master> value of a field the groups have went into the
    // level's field items.
    std::vector<SfzOpcodeItem>* fields = st.section == SfzSection::Global   ? &st.globalFields
                                         : st.section == SfzSection::Master ? &st.masterFields
                                                                            : nullptr;
    if (fields && !fields->empty() && fields->back().name == opcode && fields->back().value == expanded) {
        fields->back().value = written.toString();
        return;
    }
    sfzKeepWrittenItemIn(sfzSectionText(st), opcode, expanded, written);
}

