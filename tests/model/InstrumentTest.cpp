#include "model/Instrument.h"

#include "EditingFixture.h"

#include <gtest/gtest.h>

namespace {

mp_Zones zoneIn(qint64 group, bool selected = false)
{
    mp_Zones z;
    z.GroupNumber = group;
    z.Selected = selected;
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    return z;
}

void expectDefaultGroup(const mp_Groups& g)
{
    EXPECT_EQ(g.Name, "Group 01");
    expectDefaultGroupSettings(g);
}

// Records, at the redisplay, what the bookkeeping still held.
class RedisplayProbe : public ScriptedHost {
public:
    const Instrument* instrument = nullptr;
    QString fileAtRedisplay;
    bool refusalAtRedisplay = false;
    bool flagAtRedisplay = true;
    void CheckGroupsUndPasseFelderAn() override
    {
        ScriptedHost::CheckGroupsUndPasseFelderAn();
        fileAtRedisplay = instrument->OriginalOpenSFZFile;
        refusalAtRedisplay = instrument->KeinSpeichernDaUnsupportedParams;
        flagAtRedisplay = instrument->GeraedeLaeuftUpdate;
    }
};

} // namespace

TEST(Instrument, ClearingLeavesTheDefaultInstrument)
{
    RedisplayProbe host;
    Instrument ins(&host);
    host.instrument = &ins;
    for (int i = 0; i < 4; ++i)
        ins.mapGroups.push_back(mp_Groups{});
    ins.ZoneSamples = {zoneIn(3, true), zoneIn(3, true), zoneIn(1)};
    ins.SelectedGroup = 3;
    ins.GlobalAdditionals = "<master>\r\n";
    ins.OriginalSFZFileText = "text";
    ins.OriginalSFZPath = "/a/";
    ins.FrageMerkDirDieAntwort = "Keep original";
    ins.GruppenNamenNurBeimImport = {"x"};
    ins.OriginalOpenSFZFile = "/a/b.sfz";
    ins.KeinSpeichernDaUnsupportedParams = true;
    ins.SampleNrWirdPerMausEditiert = 2;
    ins.GeraedeLaeuftUpdate = true;
    ins.setInstrumentName("Piano");
    ins.setOffsetPath("Samples/");

    ins.InitClearMultisample();

    ASSERT_EQ(ins.mapGroups.size(), 1u);
    expectDefaultGroup(ins.mapGroups[0]);
    EXPECT_TRUE(ins.ZoneSamples.empty());
    EXPECT_EQ(ins.SelectedGroup, 0);
    EXPECT_EQ(ins.GetActiveSamplezoneNumber(), -1);
    EXPECT_TRUE(ins.GlobalAdditionals.isEmpty());
    EXPECT_TRUE(ins.OriginalSFZFileText.isEmpty());
    EXPECT_TRUE(ins.OriginalSFZPath.isEmpty());
    EXPECT_TRUE(ins.FrageMerkDirDieAntwort.isEmpty());
    EXPECT_TRUE(ins.GruppenNamenNurBeimImport.isEmpty());
    EXPECT_TRUE(ins.instrumentName().isEmpty());
    EXPECT_TRUE(ins.offsetPath().isEmpty());
    EXPECT_EQ(ins.SampleNrWirdPerMausEditiert, -1);
    EXPECT_FALSE(ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(host.titles, QStringList{"Zonaris 1.0"});
    EXPECT_EQ(host.groupRebuilds, 1);
    EXPECT_FALSE(host.flagAtRedisplay) << "the redisplay must refill the panel";
    // The file and the refusal go only after the redisplay.
    EXPECT_EQ(host.fileAtRedisplay, "/a/b.sfz");
    EXPECT_TRUE(host.refusalAtRedisplay);
    EXPECT_TRUE(ins.OriginalOpenSFZFile.isEmpty());
    EXPECT_FALSE(ins.KeinSpeichernDaUnsupportedParams);

    ins.InitClearMultisample();
    ASSERT_EQ(ins.mapGroups.size(), 1u);
    expectDefaultGroup(ins.mapGroups[0]);
    EXPECT_TRUE(ins.ZoneSamples.empty());
}

TEST(Instrument, StartUpDefaultGroupAppends)
{
    Instrument ins;
    ins.FillTestSamples();
    ASSERT_EQ(ins.mapGroups.size(), 1u);
    expectDefaultGroup(ins.mapGroups[0]);

    ins.mapGroups[0].Name = "Strings";
    ins.SelectedGroup = 0;
    ins.KeinSpeichernDaUnsupportedParams = true;
    ins.OriginalOpenSFZFile = "/x.sfz";
    ins.FillTestSamples();
    ASSERT_EQ(ins.mapGroups.size(), 2u);
    EXPECT_EQ(ins.mapGroups[0].Name, "Strings");
    EXPECT_EQ(ins.mapGroups[1].Name, "Group 01");
    EXPECT_FALSE(ins.KeinSpeichernDaUnsupportedParams);
    EXPECT_TRUE(ins.OriginalOpenSFZFile.isEmpty());
}

TEST(Instrument, ActiveZoneIsTheFirstSelectedZoneOfTheShownGroup)
{
    Instrument ins;
    EXPECT_EQ(ins.GetActiveSamplezoneNumber(), -1);
    ins.mapGroups = {mp_Groups{}, mp_Groups{}};
    for (int i = 0; i < 8; ++i)
        ins.ZoneSamples.push_back(zoneIn(0));
    ins.ZoneSamples[1].GroupNumber = 1;
    ins.ZoneSamples[1].Selected = true;
    EXPECT_EQ(ins.GetActiveSamplezoneNumber(), -1) << "selected zones of other groups do not count";
    ins.ZoneSamples[7].Selected = true;
    ins.ZoneSamples[3].Selected = true;
    EXPECT_EQ(ins.GetActiveSamplezoneNumber(), 3);
    ins.SelectedGroup = 5;
    EXPECT_EQ(ins.GetActiveSamplezoneNumber(), -1);
    ins.ZoneSamples[6].GroupNumber = 5;
    ins.ZoneSamples[6].Selected = true;
    EXPECT_EQ(ins.GetActiveSamplezoneNumber(), 6);
}

TEST(Instrument, InstrumentTextsReportChanges)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.setInstrumentName("Piano");
    ins.setInstrumentName("Piano");
    ins.setOffsetPath(" ");
    EXPECT_EQ(host.instrumentTextChanges, 2);
    EXPECT_EQ(ins.offsetPath(), " ") << "kept untrimmed";
}

TEST(Instrument, SelectNoneDeselectsEveryZone)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.mapGroups = {mp_Groups{}, mp_Groups{}};
    ins.ZoneSamples = {zoneIn(0, true), zoneIn(1, true)};
    ins.SampleNrWirdPerMausEditiert = 1;
    ins.SelectedGroup = 1;
    ins.SelectNone();
    EXPECT_FALSE(ins.ZoneSamples[0].Selected);
    EXPECT_FALSE(ins.ZoneSamples[1].Selected);
    EXPECT_EQ(ins.SampleNrWirdPerMausEditiert, -1);
    EXPECT_EQ(ins.SelectedGroup, 1);
    EXPECT_EQ(host.changeSampleStates, QList<bool>{false});
    EXPECT_EQ(host.groupRebuilds, 0) << "the caller redraws";
}

TEST(Instrument, DeleteSingleSampleRemovesOneZoneByIndex)
{
    ScriptedHost host;
    Instrument ins(&host);
    ins.mapGroups = {mp_Groups{}, mp_Groups{}};
    auto named = [](const char* name, qint64 group) {
        mp_Zones z = zoneIn(group, true);
        z.Samplename = name;
        return z;
    };
    ins.ZoneSamples = {named("A", 0), named("B", 1), named("C", 1)};
    ins.SelectedGroup = 1;

    ins.SampleNrWirdPerMausEditiert = 2;
    for (qint64 outside : {qint64(-1), qint64(3), qint64(100)}) {
        ins.DeleteSingleSample(outside);
        EXPECT_EQ(ins.ZoneSamples.size(), 3u) << outside;
    }
    EXPECT_EQ(ins.SampleNrWirdPerMausEditiert, 2);

    ins.DeleteSingleSample(0);
    ASSERT_EQ(ins.ZoneSamples.size(), 2u);
    EXPECT_EQ(ins.SampleNrWirdPerMausEditiert, -1) << "the edited zone's number is stale";
    EXPECT_EQ(ins.ZoneSamples[0].Samplename, "B");
    EXPECT_EQ(ins.ZoneSamples[1].Samplename, "C");
    EXPECT_EQ(ins.ZoneSamples[0].GroupNumber, 1) << "group numbers untouched";
    EXPECT_TRUE(ins.ZoneSamples[0].Selected) << "selection untouched";
    EXPECT_EQ(ins.mapGroups.size(), 2u);
    EXPECT_EQ(ins.SelectedGroup, 1);

    ins.DeleteSingleSample(1);
    ins.DeleteSingleSample(0);
    EXPECT_TRUE(ins.ZoneSamples.empty());
    ins.DeleteSingleSample(0);
    EXPECT_TRUE(ins.ZoneSamples.empty());
    EXPECT_EQ(host.groupRebuilds + host.zoneImageRefreshes + host.zoneListRefills, 0);
    EXPECT_TRUE(host.changeSampleStates.isEmpty());
}
