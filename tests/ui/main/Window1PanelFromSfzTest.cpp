// The field panel after opening an SFZ text through the reader.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"
#include "ui/main/Window1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The first group sets both a note trigger (sw_last=36) and a controller trigger (CC 64, 0 to 63),
// which later tests rely on. Its first region repeats lovel, hivel, volume and pan with other
// values, so a test can tell the zone's own value from the group's. The second region gives only
// key=52 and leaves the rest unset. The third is alone in the second group.
const char* const kPiano = R"(<group> lovel=0 hivel=100 volume=-6 pan=25 polyphony=8 lorand=0.5 hirand=1 locc64=0 hicc64=63 sw_last=36
<region> sample=Piano C3.wav pitch_keycenter=48 lokey=46 hikey=50 lovel=10 hivel=90 tune=12 transpose=-2 volume=-3.5 pan=-50 offset=100 end=44099 loop_start=200 loop_end=40000
<region> sample=Piano E3.wav key=52
<group> trigger=release
<region> sample=Pad.wav key=60 loop_mode=one_shot
)";

class PanelFromSfz : public ::testing::Test {
protected:
    void SetUp() override
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        win.offscreenCanvas1 = QImage(win.Canvas1->size(), QImage::Format_RGB32);
        // The text comes from memory. The path only supplies the folder against which sample names
        // are resolved, here /data/inst/.
        ASSERT_TRUE(OpenSFZText(win.instrument, QStringLiteral("/data/inst/Piano.sfz"),
                                QString::fromUtf8(kPiano), Preferences{}));
        // The tests index groups up to 1 and zones up to 2 unchecked. A fatal failure in SetUp
        // makes gtest skip the test body, so a short load ends here instead of reading past the
        // end.
        ASSERT_EQ(win.instrument.mapGroups.size(), 2u);
        ASSERT_EQ(win.instrument.ZoneSamples.size(), 3u);
    }

    // Selects zone n alone and shows its group through the group popup.
    void select(size_t n)
    {
        // n must be below the number of zones, as nothing checks it.
        auto& zones = win.instrument.ZoneSamples;
        for (size_t i = 0; i < zones.size(); ++i)
            zones[i].Selected = i == n;
        // The zone's group number doubles as the popup index. Going from zone 0 to zone 1 passes
        // index 0 twice, and the zone page test still expects new field texts, so this call has to
        // refresh the panel even when the index stays the same.
        win.mnuGroup->setListIndex(static_cast<int>(zones[n].GroupNumber));
    }

    struct Row {
        QLineEdit* field;
        const char* text;
    };
    static void expectTexts(std::initializer_list<Row> rows)
    {
        // EXPECT lets the loop go on after a mismatch, so one run reports every wrong field, each
        // by its object name.
        for (const Row& r : rows)
            EXPECT_EQ(r.field->text(), QString::fromUtf8(r.text)) << r.field->objectName().toStdString();
    }

    Window1 win;
};

TEST_F(PanelFromSfz, ZonePageShowsTheActiveZone)
{
    select(0);
    // The fields hold the region's own values, neither replaced by the group's nor added to them:
    // volume is -3.5, not -6 or -9.5, and velocity is 10 to 90, not 0 to 100.
    expectTexts({
        {win.edtFieldSampleName, "Piano C3.wav"},
        {win.editFieldRootkey, "48"},
        {win.editFieldKeyLow, "46"},
        {win.editFieldKeyHigh, "50"},
        {win.editFieldVeloLow, "10"},
        {win.editFieldVeloHigh, "90"},
        {win.editFieldTune, "12"},
        {win.editFieldSemi, "-2"},
        {win.editFieldVolume, "-3.5"},
        {win.editFieldPan, "-50"},
        {win.edtSampleStart, "100"},
        {win.edtSampleEnd, "44099"},
        {win.edtLoopStart, "200"},
        {win.edtLoopEnd, "40000"},
    });
    EXPECT_EQ(win.edtFieldFullPath->text(), "- sample not found! - /data/inst/Piano C3.wav");
    EXPECT_EQ(win.ZoneGroupZuordnung->currentIndex(), 0);
    QStringList rows;
    for (int i = 0; i < win.listBoxSampleNames->count(); ++i)
        rows << win.listBoxSampleNames->item(i)->text();
    // Pad.wav is missing because the list holds the shown group's zones only.
    EXPECT_EQ(rows, (QStringList{"0: Piano C3.wav", "1: Piano E3.wav"}));
    EXPECT_TRUE(win.listBoxSampleNames->item(0)->font().bold());
    EXPECT_FALSE(win.listBoxSampleNames->item(1)->font().bold());

    // The zone without values of its own shows empty zero fields and points.
    select(1);
    // key=52 fills root, low and high key alike. Volume and pan stay empty although the group has
    // -6 and 25, so inherited group values must not leak into the zone's fields.
    expectTexts({
        {win.edtFieldSampleName, "Piano E3.wav"},
        {win.editFieldRootkey, "52"},
        {win.editFieldKeyLow, "52"},
        {win.editFieldKeyHigh, "52"},
        {win.editFieldTune, ""},
        {win.editFieldSemi, ""},
        {win.editFieldVolume, ""},
        {win.editFieldPan, ""},
    });
    EXPECT_TRUE(win.listBoxSampleNames->item(1)->font().bold());
    EXPECT_TRUE(win.listBoxSampleNames->item(1)->isSelected());
}

TEST_F(PanelFromSfz, GroupPageShowsTheShownGroup)
{
    select(0);
    expectTexts({
        {win.edtGroupVeloLo, "0"},
        {win.edtGroupVeloHi, "100"},
        {win.edtGroupVolume, "-6"},
        {win.edtGroupPan, "25"},
        {win.edtGroupVoices, "8"},
        {win.edtGroupLoRand, "0.5"},
        {win.edtGroupHiRand, "1"},
        {win.edtTriggerByNoteNr, "36"},
    });
    EXPECT_EQ(win.edtGroupName->text(), win.instrument.mapGroups[0].Name);
    // The group has a controller trigger as well; with both present the note trigger takes the
    // radio button.
    EXPECT_TRUE(win.triggbymidinotenr->isChecked());
    EXPECT_FALSE(win.chkGroupReleaseGroup->isChecked());

    // Switching the group in the popup redisplays.
    select(2);
    EXPECT_EQ(win.instrument.SelectedGroup, 1);
    // A new group header starts afresh: velocity high is back at 127, not the first group's 100,
    // and volume, voices and trigger note are empty.
    expectTexts({
        {win.edtGroupVeloHi, "127"},
        {win.edtGroupVolume, ""},
        {win.edtGroupVoices, ""},
        {win.edtTriggerByNoteNr, ""},
        {win.edtFieldSampleName, "Pad.wav"},
    });
    EXPECT_EQ(win.edtGroupName->text(), win.instrument.mapGroups[1].Name);
    EXPECT_TRUE(win.TrggerByNone->isChecked());
    EXPECT_TRUE(win.chkGroupReleaseGroup->isChecked());
    // loop_mode=one_shot stands on the region, so this box follows the selected zone.
    EXPECT_TRUE(win.chkOneShot->isChecked());
}

TEST_F(PanelFromSfz, GroupWithBothTriggersSavesBothAfterBeingShown)
{
    const mp_Groups& g = win.instrument.mapGroups[0];
    ASSERT_EQ(g.sw_last_notenr, 36);
    ASSERT_EQ(g.sw_controllernr, 64);
    select(0);
    // Leaving the group and coming back gives the page a chance to write back what it shows. It
    // shows the note trigger, so a careless write would drop the CC 64 range.
    select(2);
    select(0);
    EXPECT_EQ(g.sw_last_notenr, 36);
    EXPECT_EQ(g.sw_controllernr, 64);
    EXPECT_EQ(g.sw_controllerlow, 0);
    EXPECT_EQ(g.sw_controllerhigh, 63);
    const QString sfz = SFZTextOnly(win.instrument, Preferences{}, QString(), -1);
    EXPECT_TRUE(sfz.contains("sw_last=36")) << sfz.toStdString();
    EXPECT_TRUE(sfz.contains("locc64=0 hicc64=63")) << sfz.toStdString();
}

// The group page's controller fields show one controller's whole range; the
// other controller's range is the group's text.
TEST_F(PanelFromSfz, GroupPageShowsOneControllersRange)
{
    // Both texts must give the same page: in the first the group holds both controllers, in the
    // second CC 64 comes down from the global header.
    for (const char* text : {"<group> locc1=0 hicc1=63 locc64=64 hicc64=127\n<region> sample=a.wav key=60",
                             "<global> trigger=release locc64=64 hicc64=127\n<group> locc1=0 hicc1=63\n"
                             "<region> sample=a.wav key=60"}) {
        ASSERT_TRUE(OpenSFZText(win.instrument, QStringLiteral("/data/inst/Pedal.sfz"), QString::fromUtf8(text),
                                Preferences{}));
        select(0);
        EXPECT_TRUE(win.triggerbycontroller->isChecked()) << text;
        expectTexts({
            {win.edtTriggerByControllerNr, "1"},
            {win.edtLoRangeSelectBy, "0"},
            {win.edtHiRangeSelectBy, "63"},
            {win.edtTriggerByNoteNr, ""},
        });
        // simplified() collapses white space, so only the opcodes and their order count.
        EXPECT_EQ(win.instrument.mapGroups[0].ExtendedParameters.simplified(), "locc64=64 hicc64=127") << text;
    }
}

// The constant-pitch box shows what the zone plays: its own key tracking,
// else its group's, which holds what <master> and <global> give. Showing
// and the commit after it leave the zone's flag alone, and the saved text
// opens with the same boxes.
TEST_F(PanelFromSfz, ConstantPitchBoxShowsWhatTheZonePlays)
{
    // Both vectors have one entry per zone, in file order. In the first case the group gives 0:
    // zone 0 inherits it and is ticked, zone 1 overrides it with 100 and is not. The box is
    // disabled for both, since a value from the group or above, even 100, locks it; only region
    // values leave it enabled.
    const struct {
        const char* text;
        std::vector<bool> ticked;
        std::vector<bool> enabled;
    } cases[] = {
        {"<group> pitch_keytrack=0\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 pitch_keytrack=100",
         {true, false}, {false, false}},
        {"<global> pitch_keytrack=0\n<group>\n<region> sample=a.wav key=60", {true}, {false}},
        {"<master> pitch_keytrack=0\n<group>\n<region> sample=a.wav key=60\n<master>\n<group>\n"
         "<region> sample=b.wav key=62",
         {true, false}, {false, true}},
        {"<global> pitch_keytrack=0\n<master> pitch_keytrack=100\n<group>\n<region> sample=a.wav key=60", {false},
         {false}},
        {"<master> pitch_keytrack=0\n<group> pitch_keytrack=50\n<region> sample=a.wav key=60", {false}, {false}},
        {"<group> pitch_keytrack=100\n<region> sample=a.wav key=60 pitch_keytrack=0", {true}, {false}},
        {"<group> pitch_keytrack=0.0\n<region> sample=a.wav key=60\n<region> sample=b.wav key=62 pitch_keytrack=0",
         {true, true}, {false, false}},
        {"<region> sample=a.wav key=60 pitch_keytrack=0\n<region> sample=b.wav key=62", {true, false}, {true, true}},
    };
    const QString path = QStringLiteral("/data/inst/Keys.sfz");
    for (const auto& c : cases) {
        ASSERT_TRUE(OpenSFZText(win.instrument, path, QString::fromUtf8(c.text), Preferences{})) << c.text;
        // Round 0 checks the text as written, round 1 the text saved at the end of round 0.
        for (int round = 0; round < 2; ++round) {
            const std::string what = std::string(round ? "saved: " : "") + c.text;
            auto& zones = win.instrument.ZoneSamples;
            ASSERT_EQ(zones.size(), c.ticked.size()) << what;
            // Copied before anything is shown, so the loop below can detect a flag changed by
            // showing or committing.
            std::vector<bool> flags;
            for (const mp_Zones& z : zones)
                flags.push_back(z.ConstantPitch);
            for (size_t i = 0; i < zones.size(); ++i) {
                select(i);
                // Commits the panel to the instrument. With an inherited 0 the box is ticked for
                // the group's sake, and that tick must not be stored in the zone.
                win.UpdateAllFelder();
                EXPECT_EQ(win.chkConstantPitch->isChecked(), c.ticked[i]) << what << " zone " << i;
                EXPECT_EQ(win.chkConstantPitch->isEnabled(), c.enabled[i]) << what << " zone " << i;
                EXPECT_EQ(zones[i].ConstantPitch, flags[i]) << "showing changes no flag: " << what;
            }
            const QString saved = SFZTextOnly(win.instrument, Preferences{}, QString(), -1);
            ASSERT_TRUE(OpenSFZText(win.instrument, path, saved, Preferences{})) << saved.toStdString();
        }
    }

    // Where the box is the user's, a tick is the zone's own flag.
    ASSERT_TRUE(OpenSFZText(win.instrument, path, QStringLiteral("<region> sample=a.wav key=60"), Preferences{}));
    select(0);
    ASSERT_TRUE(win.chkConstantPitch->isEnabled());
    // Ticking changes the widget only; the commit on the next line carries it into the zone.
    win.chkConstantPitch->setChecked(true);
    win.UpdateAllFelder();
    EXPECT_TRUE(win.instrument.ZoneSamples[0].ConstantPitch);
}

} // namespace

// The path shown is the file's own: no "." folder of default_path=./ in it.
TEST_F(PanelFromSfz, ThePathShownHasNoDotFolder)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("t3")));
    QFile file(dir.filePath(QStringLiteral("t3/a.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file is enough, as the test needs the sample only to exist.
    file.close();
    ASSERT_TRUE(OpenSFZText(win.instrument, dir.filePath(QStringLiteral("t3/x.sfz")),
                            QStringLiteral("<control> default_path=./\n<region> sample=a.wav\n"), Preferences{}));
    select(0);
    // Plain joining would give t3/./a.wav; the tooltip has to match t3/a.wav exactly.
    EXPECT_EQ(win.edtFieldFullPath->toolTip(), file.fileName());
    EXPECT_EQ(win.edtFieldFullPath->textColor(), QColor(200, 200, 200));
}
