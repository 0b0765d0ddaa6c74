// The export's list of how it carries each value an SFZ save writes, held
// to what the export does: a value a player hears is written into the
// preset or named in a message, never dropped without a word.
#include "formats/dspreset/DspresetCarried.h"
#include "formats/dspreset/DspresetExporter.h"
#include "formats/sfz/SfzOpcodeTable.h"
#include "formats/sfz/SfzWriter.h"
#include "notenames/RootkeyNameConv.h"

#include "../sfz/EveryValue.h"
#include "../sfz/SfzEffective.h"
#include "QtPrint.h"
#include "ScriptedHost.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

// What an export gives: the preset's lines and the messages with their
// explanations.
struct Exported {
    QStringList lines;
    QString messages;
};

struct Fixture {
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument in{&host};
    Preferences prefs;

    // Every value set to one the export writes or names; the zone leaves its
    // velocities, volume and pan to its group, which then plays them.
    Fixture()
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        in.mapGroups = {everyValueGroup(), Instrument::defaultGroup()};
        mp_Zones z = everyValueZone(dir.path() + QStringLiteral("/s/"));
        z.VeloLow = 0;
        z.VeloHigh = 127;
        z.Volume = 0;
        z.pan = 0;
        z.CommentsBefore = QStringLiteral("// a\n");
        z.CommentsInside = QStringLiteral("// b\n");
        in.ZoneSamples = {z};
    }

    Exported exported(const Instrument& i)
    {
        host.messages.clear();
        host.messageExplanations.clear();
        host.askAnswers = {1, 1, 1};
        Exported e;
        const QString text = SaveDSPRESETFile(i, prefs, dir.path() + QStringLiteral("/i.dspreset"), -1);
        e.lines = text.split(QStringLiteral("\r\n"));
        e.messages = (host.messages + host.messageExplanations).join(u'\n');
        return e;
    }
};

// What a player plays of the instrument saved as SFZ: each region's
// opcodes as the tests' player replays them (a group's name is a comment).
std::vector<sfzeffective::Opcodes> heard(const Instrument& in, const Preferences& prefs)
{
    return sfzeffective::effectiveRegions(SFZTextOnly(in, prefs, {}, -1));
}

// The lines that differ, place by place.
QString changedLines(const QStringList& a, const QStringList& b)
{
    QStringList out;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i), y = b.value(i);
        if (x != y)
            out << x << y;
    }
    return out.join(u'\n');
}

template <class Record, class Rows, class Fields, class RecordOf>
void expectEachCarried(Fixture& fx, const Fields& fields, const Rows& rows, RecordOf recordOf)
{
    const Exported plain = fx.exported(fx.in);
    for (const auto& f : fields) {
        SCOPED_TRACE(f.caption);
        const auto* row = dspresetCarriedOf(rows, f.id);
        ASSERT_NE(row, nullptr) << "the export's list has no row for the saved value \"" << f.caption << '"';
        Instrument changed = fx.in;
        changeSavedValue<Record>(recordOf(changed), f);
        const Exported e = fx.exported(changed);
        const QString diff = changedLines(plain.lines, e.lines);
        const QLatin1String as(row->as);
        switch (row->how) {
        case DspresetCarry::Written:
            EXPECT_TRUE(diff.contains(as))
                << "written as " << row->as << ", the preset's changed lines:\n" << diff.toStdString();
            break;
        case DspresetCarry::Named:
            EXPECT_NE(e.messages, plain.messages) << "named, but no message changes";
            EXPECT_TRUE(e.messages.contains(as)) << "named as " << row->as << ":\n" << e.messages.toStdString();
            break;
        case DspresetCarry::Silent:
            EXPECT_EQ(diff, "") << "plays no part, yet the preset changes";
            EXPECT_EQ(heard(changed, fx.prefs), heard(fx.in, fx.prefs))
                << "plays no part, yet an SFZ player plays it otherwise";
            break;
        case DspresetCarry::ByItems:
            break; // each item by its opcode
        }
    }
}

} // namespace

TEST(DspresetCarried, EverySavedValueIsWrittenOrNamedAsTheListSays)
{
    Fixture fx;
    expectEachCarried<mp_Zones>(fx, kSavedZoneFields, kDspresetZoneFields,
                                [](Instrument& i) -> mp_Zones& { return i.ZoneSamples[0]; });
    expectEachCarried<mp_Groups>(fx, kSavedGroupFields, kDspresetGroupFields,
                                 [](Instrument& i) -> mp_Groups& { return i.mapGroups[0]; });
}
