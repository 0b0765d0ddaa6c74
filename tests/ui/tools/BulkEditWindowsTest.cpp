// The zone bulk-edit windows: their forms and what their buttons do to a
// small instrument. The operations themselves are tested with the model.
#include "ScriptedHost.h"

#include "model/Instrument.h"
#include "ui/tools/OneShotConstantPitch.h"
#include "ui/tools/wndwRemoveLoopInfo.h"
#include "ui/tools/wndwSetSampleFilePath.h"
#include "ui/tools/wndwTransposeAllSamplesInGroup.h"
#include "ui/tools/wndwTuneAllSamplesInGroup.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two groups, group 0 shown: zones 0 and 1 in group 0, zone 2 (selected) in group 1.
struct Fixture {
    // Declared before ins, which takes its address: members are built in this order and destroyed
    // in reverse, so the host is there for the whole life of the instrument.
    ScriptedHost host;
    Instrument ins{&host};
    Fixture()
    {
        for (const char* name : {"A", "B"}) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = QLatin1String(name);
            ins.mapGroups.push_back(g);
        }
        // The position in this list becomes the zone number the tests use. Apart from group and
        // file name the zones start equal, so a later difference between them comes from the
        // operation under test.
        for (qint64 group : {0, 0, 1}) {
            mp_Zones z;
            z.GroupNumber = group;
            z.RootKey = 60;
            z.KeyLow = 55;
            z.KeyHigh = 65;
            z.VeloHigh = 127;
            z.Sampleend = 1000;
            z.loopstart = 10;
            z.loopend = 900;
            z.looptune = 3;
            // Not zero, so that a tune that was added to (10 + 5 = 15), one that was reset (0) and
            // one left alone (10) can be told apart.
            z.TuneOffset = 10;
            // The size is read before push_back, so the names are s0.wav, s1.wav and s2.wav. The
            // sample folder test creates files under these names.
            z.Samplename = QStringLiteral("s%1.wav").arg(ins.ZoneSamples.size());
            ins.ZoneSamples.push_back(z);
        }
        // The selected zone lies outside the shown group on purpose: a button that works on the
        // group and one that works on the selection then change different zones.
        ins.ZoneSamples[2].Selected = true;
    }
    // Root keys in zone order, so a single comparison shows both which zones were shifted and
    // which were left alone.
    std::vector<qint64> roots() const
    {
        std::vector<qint64> r;
        for (const mp_Zones& z : ins.ZoneSamples)
            r.push_back(z.RootKey);
        return r;
    }
};

// A control's own geometry is relative to its parent, which may be a group box. mapTo adds up the
// offsets to the window, so the expected numbers are window coordinates. The window must be an
// ancestor of the control.
QRect rectIn(QWidget* control, QWidget* window)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

// sendEvent delivers at once and straight to the target, so the key needs neither focus nor an
// active window, and its effect can be checked on the next line. The event stays owned here.
void press(QWidget* target, Qt::Key key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

} // namespace

// ---- transpose ----

TEST(TransposeWindow, FormAndSliderWriteTheField)
{
    Fixture f;
    wndwTransposeAllSamplesInGroup w(f.ins);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Transpose all zones"));
    EXPECT_EQ(w.size(), QSize(497, 123));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(rectIn(w.Slider1, &w), QRect(20, 46, 457, 25));
    EXPECT_EQ(rectIn(w.EditField1, &w), QRect(398, 14, 79, 22));
    EXPECT_EQ(rectIn(w.PushButton1, &w), QRect(398, 78, 79, 22));
    EXPECT_EQ(w.StaticText1->text(), QStringLiteral("Transpose all zones / samples (semitones) in current group"));
    EXPECT_EQ(w.chkBoxWorkOnallGroups->text(), QStringLiteral("Transpose all groups / all zones"));
    EXPECT_EQ(w.EditField1->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.PushButton1->isDefault());
    EXPECT_TRUE(w.PushButton1->font().bold());
    EXPECT_EQ(w.Slider1->minimum(), -24);
    EXPECT_EQ(w.Slider1->maximum(), 24);
    EXPECT_EQ(w.Slider1->pageStep(), 4);

    // The slider writes to the field at once, but not the other way round: after the field is set
    // to 5 the slider still stands at -7. The shift is therefore 60 + 5 = 65 for the two zones of
    // group 0, and zone 2 keeps 60.
    w.Slider1->setValue(-7);
    EXPECT_EQ(w.EditField1->text(), QStringLiteral("-7"));
    w.EditField1->setText(QStringLiteral("5"));
    w.PushButton1->click();
    EXPECT_EQ(f.roots(), (std::vector<qint64>{65, 65, 60})) << "the field, not the slider";
    EXPECT_EQ(w.Slider1->value(), -7);
}

TEST(TransposeWindow, TheFieldIsReadAsAWholeShiftWithinTwoOctaves)
{
    struct Case {
        const char* text;
        const char* rewritten;
        // Expected RootKey of zone 0 afterwards. It starts at 60, so 60 here also stands for
        // "nothing was shifted".
        qint64 root;
    };
    // Fractions are cut towards zero: 3.9 shifts by 3, and -0.5 becomes 0. A value beyond 24
    // either way is not clamped but becomes 0, so "25" leaves the root at 60 and does not give 84.
    // Empty text, letters and numbers too big to hold end as 0 as well.
    const Case cases[] = {
        {"24", "24", 84}, {"-24", "-24", 36}, {"25", "0", 60},  {"-25", "0", 60},
        {"3.9", "3", 63}, {"-0.5", "0", 60},  {"", "0", 60},    {"abc", "0", 60},
        {"99999999999999999999", "0", 60},
    };
    for (const Case& c : cases) {
        // A new instrument for each case, as shifts add up: after the first row zone 0 would stand
        // at 84 and no longer at 60.
        Fixture f;
        wndwTransposeAllSamplesInGroup w(f.ins);
        // isVisible is false for a window that was never shown, so without this the check that it
        // stays open could not pass.
        w.show();
        w.EditField1->setText(QLatin1String(c.text));
        w.PushButton1->click();
        EXPECT_EQ(w.EditField1->text(), QLatin1String(c.rewritten)) << c.text;
        EXPECT_EQ(f.ins.ZoneSamples[0].RootKey, c.root) << c.text;
        // Zone 2 is not in the shifted group, yet a real shift clears its selection. A field that
        // ends as 0 leaves the selection alone.
        EXPECT_EQ(f.ins.ZoneSamples[2].Selected, c.root == 60) << "deselected only by a shift: " << c.text;
        EXPECT_TRUE(w.isVisible()) << "stays open: " << c.text;
    }
}

TEST(TransposeWindow, AllGroupsTwiceAndCancel)
{
    Fixture f;
    wndwTransposeAllSamplesInGroup w(f.ins);
    w.show();
    w.chkBoxWorkOnallGroups->setChecked(true);
    w.EditField1->setText(QStringLiteral("2"));
    w.PushButton1->click();
    // The window stays open and the field keeps its 2, so a second click shifts again: 60 + 2 + 2
    // = 64. Each click causes one rebuild and one image refresh, however many zones it changes.
    w.PushButton1->click();
    EXPECT_EQ(f.roots(), (std::vector<qint64>{64, 64, 64}));
    EXPECT_EQ(f.host.groupRebuilds, 2);
    EXPECT_EQ(f.host.zoneImageRefreshes, 2);
    // Escape closes the window but undoes nothing: the shifts already made stay in the instrument.
    press(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(f.roots(), (std::vector<qint64>{64, 64, 64}));
}

// ---- tune ----

TEST(TuneWindow, FormRowsAndTabOrder)
{
    Fixture f;
    wndwTuneAllSamplesInGroup w(f.ins);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tune / Fine tune all zones"));
    EXPECT_EQ(w.size(), QSize(497, 197));
    EXPECT_EQ(rectIn(w.Slider2, &w), QRect(20, 115, 457, 25));
    EXPECT_EQ(rectIn(w.EditField2, &w), QRect(398, 83, 79, 22));
    EXPECT_EQ(rectIn(w.PushButton2, &w), QRect(307, 152, 79, 22));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Fine tune all zones / samples (cents) in current group"));
    EXPECT_EQ(w.chkBoxWorkOnallGroups->text(), QStringLiteral("Tune / Fine tune all groups / all zones"));
    EXPECT_EQ(w.Slider2->minimum(), -50);
    EXPECT_EQ(w.Slider2->maximum(), 50);
    // The focus chain follows the order in which the controls were created unless it is set
    // explicitly, so it can differ from the order on screen. Here Tab goes from the second button
    // to the fine tune slider, which lies above it.
    EXPECT_EQ(w.PushButton2->nextInFocusChain(), w.Slider2) << "the cent row comes after the buttons";
    w.Slider2->setValue(-7);
    EXPECT_EQ(w.EditField2->text(), QStringLiteral("-7"));
}

TEST(TuneWindow, DoItTunesAndClosesOrRewritesAndStays)
{
    struct Case {
        const char* semis;
        const char* cents;
        bool allGroups;
        const char* semisAfter;
        const char* centsAfter;
        // Cents, starting from the fixture's 10 in each zone. The semitones start at 0 and are
        // checked apart from them.
        std::vector<qint64> tunes; // TuneOffset of the three zones
        std::vector<qint64> semitones;
        bool closes;
    };
    // The first row cuts 2.9 to 2 and gives 10 + 5 = 15 cents. In the last row 10 + 41 = 51 passes
    // 50, so the sum wraps to 51 - 100 = -49 and one semitone is carried. Values out of range (25,
    // 51) and text that is no number become 0. With both fields at 0 nothing is tuned and the
    // window stays open to show the rewritten fields.
    const Case cases[] = {
        {"2.9", "5", false, "2", "5", {15, 15, 10}, {2, 2, 0}, true},
        {"-24", "-50", true, "-24", "-50", {-40, -40, -40}, {-24, -24, -24}, true},
        {"25", "51", false, "0", "0", {10, 10, 10}, {0, 0, 0}, false},
        {"", "x", true, "0", "0", {10, 10, 10}, {0, 0, 0}, false},
        {"0", "41", false, "0", "41", {-49, -49, 10}, {1, 1, 0}, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        wndwTuneAllSamplesInGroup w(f.ins);
        w.show();
        w.EditField1->setText(QLatin1String(c.semis));
        w.EditField2->setText(QLatin1String(c.cents));
        w.chkBoxWorkOnallGroups->setChecked(c.allGroups);
        w.PushButton1->click();
        // The fields can still be read after the window has closed, because w is a local object
        // and closing only hides it.
        EXPECT_EQ(w.EditField1->text(), QLatin1String(c.semisAfter)) << c.semis;
        EXPECT_EQ(w.EditField2->text(), QLatin1String(c.centsAfter)) << c.cents;
        std::vector<qint64> tunes, semitones;
        for (const mp_Zones& z : f.ins.ZoneSamples) {
            tunes.push_back(z.TuneOffset);
            semitones.push_back(z.SemitoneOffset);
        }
        EXPECT_EQ(tunes, c.tunes) << c.semis << "/" << c.cents;
        EXPECT_EQ(semitones, c.semitones) << c.semis << "/" << c.cents;
        EXPECT_EQ(w.isVisible(), !c.closes) << c.semis << "/" << c.cents;
        // The zone image is refreshed once for a real change and not at all when both values came
        // out as 0.
        EXPECT_EQ(f.host.zoneImageRefreshes, c.closes ? 1 : 0);
    }
}

// ---- remove information ----

TEST(RemoveLoopInfoWindow, OpensWithTheFormTicksAndStopsThePreview)
{
    Fixture f;
    // Declared before the window, whose callback holds a reference to it. The count is already 1
    // before anything is shown, so the callback runs while the window is being constructed.
    int stops = 0;
    wndwRemoveLoopInfo w(f.ins, [&stops] { ++stops; });
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Remove information from sfz mapping"));
    EXPECT_EQ(w.size(), QSize(606, 303));
    // The table holds pointers to the window's controls, so it has to be built after w. The
    // rectangles are in window coordinates, also for the boxes that sit inside the group box.
    const struct {
        QCheckBox* box;
        const char* caption;
        QRect rect;
        bool ticked;
    } boxes[] = {
        {w.chkbSampleEnd, "Sample end", {42, 67, 110, 20}, true},
        {w.chkbLoopStart, "Loop start", {331, 40, 158, 20}, true},
        {w.chkbLoopEnd, "Loop end", {331, 67, 158, 20}, true},
        {w.chkbSampleStart, "Sample start", {42, 40, 120, 20}, false},
        {w.chkBoxOneShot, "Disable one shot", {42, 94, 150, 20}, false},
        {w.chkRemoveConstantPitch, "Remove constant pitch", {331, 94, 180, 20}, false},
        {w.chkRemoveInternalLooptune, "Delete internal loop tune information (EXS-Import)", {42, 121, 528, 20}, true},
        {w.chkRemoveFineTune, "Remove fine tune", {42, 148, 307, 20}, false},
        {w.chkBoxAllGroups, "All groups", {155, 273, 98, 20}, false},
    };
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box->text(), QLatin1String(b.caption));
        EXPECT_EQ(rectIn(b.box, &w), b.rect) << b.caption;
        EXPECT_EQ(b.box->isChecked(), b.ticked) << b.caption;
    }
    // The "All groups" box sits on the window itself and not in the group box, as it chooses the
    // zones and not the kind of information to remove.
    EXPECT_EQ(w.chkbSampleEnd->parentWidget(), w.GroupBox1);
    EXPECT_EQ(w.chkBoxAllGroups->parentWidget(), &w);
    EXPECT_EQ(rectIn(w.StaticText1, &w), QRect(36, 179, 534, 76));
    EXPECT_TRUE(w.StaticText1->text().endsWith(
        QStringLiteral("sound files. \nBe careful, if they are NOT written in the files headers!")));
    EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Remove info from group"));
    EXPECT_EQ(w.PushButton2->text(), QStringLiteral("Remove info from zone"));
    EXPECT_EQ(w.PushButton3->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(w.PushButton2->isEnabled()) << "a zone of another group is selected";
    EXPECT_EQ(w.tempTextFromButton(), QStringLiteral("Remove info from group"));
    // In a QDialog push buttons are auto-default unless this is turned off, and Return could then
    // press one of them. So both flags are checked on each button.
    for (QPushButton* b : {w.PushButton1, w.PushButton2, w.PushButton3})
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << "Return presses nothing";
}

TEST(RemoveLoopInfoWindow, TheZoneButtonFollowsSelectionAndAllGroups)
{
    Fixture f;
    // Cleared before the window is built, since the constructor sets the first state of the zone
    // button from the selection. The windows in this test get an empty callback and must open
    // without one.
    f.ins.ZoneSamples[2].Selected = false;
    wndwRemoveLoopInfo none(f.ins, {});
    EXPECT_FALSE(none.PushButton2->isEnabled());

    f.ins.ZoneSamples[2].Selected = true;
    wndwRemoveLoopInfo w(f.ins, {});
    // Two rounds show that unticking fully restores the caption and the zone button, so that
    // ticking again starts from the same state.
    for (int round = 0; round < 2; ++round) {
        w.chkBoxAllGroups->click();
        EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Remove from all groups"));
        EXPECT_FALSE(w.PushButton2->isEnabled());
        w.chkBoxAllGroups->click();
        EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Remove info from group"));
        EXPECT_TRUE(w.PushButton2->isEnabled());
    }
    // The selection is read again at every untick.
    w.chkBoxAllGroups->click();
    // Changed behind the window's back while "All groups" is ticked. The untick must find that no
    // zone is selected any more and leave the zone button disabled, while the group button stays
    // usable.
    f.ins.ZoneSamples[2].Selected = false;
    w.chkBoxAllGroups->click();
    EXPECT_FALSE(w.PushButton2->isEnabled());
    EXPECT_TRUE(w.PushButton1->isEnabled());

    ScriptedHost host;
    Instrument empty(&host);
    wndwRemoveLoopInfo e(empty, {});
    EXPECT_FALSE(e.PushButton2->isEnabled());
}

TEST(RemoveLoopInfoWindow, EachButtonActsOnItsZonesAndCloses)
{
    struct Case {
        const char* what;
        bool allGroups;
        // Chooses the button to click below: 1 and 2 remove, 3 must leave every zone as it was.
        int button;                // 1 group, 2 zone, 3 cancel
        std::vector<qint64> ends;  // Sampleend of the three zones after
        bool selectedAfter;        // zone 2
        int rebuilds;
    };
    // A Sampleend of -1 marks a zone whose information was removed; 1000 is the untouched value.
    // The group button clears the selection even of zone 2, which it does not change in the first
    // row, while the zone button keeps it. The cancel row ticks "All groups" first, so a button
    // that acted by mistake would show in all three zones.
    const Case cases[] = {
        {"shown group", false, 1, {-1, -1, 1000}, false, 1},
        {"all groups", true, 1, {-1, -1, -1}, false, 1},
        {"selected zone", false, 2, {1000, 1000, -1}, true, 1},
        {"cancel", true, 3, {1000, 1000, 1000}, true, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        wndwRemoveLoopInfo w(f.ins, {});
        w.show();
        if (c.allGroups)
            w.chkBoxAllGroups->click();
        // This box starts unticked. Without the tick TuneOffset would keep its 10 and the check
        // for 0 further down would fail.
        w.chkRemoveFineTune->setChecked(true);
        (c.button == 1 ? w.PushButton1 : c.button == 2 ? w.PushButton2 : w.PushButton3)->click();
        std::vector<qint64> ends;
        for (const mp_Zones& z : f.ins.ZoneSamples)
            ends.push_back(z.Sampleend);
        EXPECT_EQ(ends, c.ends) << c.what;
        EXPECT_EQ(f.ins.ZoneSamples[2].Selected, c.selectedAfter) << c.what;
        EXPECT_EQ(f.host.groupRebuilds, c.rebuilds) << c.what;
        EXPECT_FALSE(w.isVisible()) << c.what;
        // Zones 0 and 2 are enough to see a change: the group button reaches zone 0 and the zone
        // button reaches zone 2.
        const bool changed = ends[0] == -1 || ends[2] == -1;
        for (const mp_Zones& z : f.ins.ZoneSamples) {
            // The other fields are checked just for the zones that were worked on. There loopstart
            // goes from 10 to -1, looptune from 3 to 0 and TuneOffset from 10 to 0.
            if (z.Sampleend != -1)
                continue;
            EXPECT_EQ(z.loopstart, -1) << c.what;
            EXPECT_EQ(z.looptune, 0) << c.what;
            EXPECT_EQ(z.TuneOffset, 0) << c.what;
        }
        EXPECT_EQ(changed, c.button != 3) << c.what;
    }
    // Without zones a remove button only closes.
    ScriptedHost host;
    Instrument empty(&host);
    wndwRemoveLoopInfo w(empty, {});
    w.show();
    w.PushButton1->click();
    EXPECT_FALSE(w.isVisible());
    // With no zones nothing changed, so there is no rebuild, although the window closes as usual.
    EXPECT_EQ(host.groupRebuilds, 0);
}

// ---- one sample folder ----

TEST(SetSampleFilePathWindow, FormAndFolderChoice)
{
    Fixture f;
    int stops = 0;
    wndwSetSampleFilePath w(f.ins, [&stops] { ++stops; });
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Set global multisample file path"));
    EXPECT_EQ(w.size(), QSize(538, 122));
    EXPECT_EQ(rectIn(w.edtMultisampleFilePath, &w), QRect(100, 14, 418, 20));
    EXPECT_EQ(rectIn(w.PushButton2, &w), QRect(377, 75, 141, 22));
    EXPECT_EQ(w.StaticText1->text(), QStringLiteral("New path"));
    EXPECT_EQ(w.PushButton1->text(), QStringLiteral("Select folder"));
    EXPECT_EQ(w.PushButton4->text(), QStringLiteral("Show missing files"));
    EXPECT_TRUE(w.PushButton2->isDefault());
    EXPECT_TRUE(w.PushButton3->font().bold());
    EXPECT_TRUE(w.edtMultisampleFilePath->text().isEmpty());

    QTemporaryDir dir;
    // A real file inside the temporary folder. It exists but is not a folder, which makes it a
    // useful wrong answer for the folder dialog below.
    QFile file(dir.filePath(QStringLiteral("a.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A marker text: as long as it is still there, the dialog's answer was not taken over.
    w.edtMultisampleFilePath->setText(QStringLiteral("typed"));
    // The host answers the folder dialog from this list. An empty string stands for a cancelled
    // dialog, and the next two answers are a file and a real folder.
    f.host.folderAnswers = {QString()};
    w.PushButton1->click();
    EXPECT_EQ(w.edtMultisampleFilePath->text(), QStringLiteral("typed")) << "cancelled";
    f.host.folderAnswers = {file.fileName()};
    w.PushButton1->click();
    EXPECT_EQ(w.edtMultisampleFilePath->text(), QStringLiteral("typed")) << "not a folder";
    f.host.folderAnswers = {dir.path()};
    w.PushButton1->click();
    EXPECT_EQ(w.edtMultisampleFilePath->text(), dir.path());
    EXPECT_EQ(f.ins.ZoneSamples[0].pathtosample, QString()) << "only Set folder sets it";
}

TEST(SetSampleFilePathWindow, SetFolderRewritesEveryZoneAndMissingFilesAreListed)
{
    QTemporaryDir dir;
    Fixture f;
    // Set so that the test can see it being cleared once the new folder is applied.
    f.ins.setOffsetPath(QStringLiteral("offset"));
    wndwSetSampleFilePath w(f.ins, {});
    w.show();

    // Every sample is missing: the list opens, no message.
    w.PushButton4->click();
    ASSERT_EQ(f.host.missingFilesShown.size(), 1);
    EXPECT_EQ(f.host.missingFilesShown[0].size(), 3);
    EXPECT_TRUE(f.host.messages.isEmpty());

    // Creates an empty file for each zone in the temporary folder. Existence is enough for the
    // missing files check, and each QFile closes at the end of its round.
    for (const mp_Zones& z : f.ins.ZoneSamples) {
        QFile file(dir.filePath(z.Samplename));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The trailing slash is deliberate: the zones must later hold the path just as it was typed,
    // slash included.
    w.edtMultisampleFilePath->setText(dir.path() + u'/');
    w.PushButton4->click();
    // The files exist by now, but the zones still have their old empty path. All three therefore
    // count as missing and the list opens a second time.
    EXPECT_EQ(f.host.missingFilesShown.size(), 2) << "a typed folder plays no part until it is set";

    w.PushButton2->click();
    EXPECT_FALSE(w.isVisible());
    // Setting the folder also empties the offset path, drops the selection and rebuilds the groups
    // once for all three zones.
    EXPECT_EQ(f.ins.offsetPath(), QString());
    for (const mp_Zones& z : f.ins.ZoneSamples)
        EXPECT_EQ(z.pathtosample, dir.path() + u'/');
    EXPECT_FALSE(f.ins.ZoneSamples[2].Selected);
    EXPECT_EQ(f.host.groupRebuilds, 1);

    // The same window object can be shown again after closing. Its check now looks in the new
    // folder, finds all three files and gives a message in place of the list.
    w.show();
    w.PushButton4->click();
    EXPECT_EQ(f.host.messages, QStringList{QStringLiteral("No missing files!")});
    EXPECT_TRUE(w.isVisible());

    // Without zones "Set folder" keeps the window and the offset path.
    ScriptedHost host;
    Instrument empty(&host);
    empty.setOffsetPath(QStringLiteral("keep"));
    wndwSetSampleFilePath e(empty, {});
    e.show();
    e.PushButton2->click();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(empty.offsetPath(), QStringLiteral("keep"));
}

// ---- one shot and constant pitch ----

TEST(OneShotConstantPitchWindow, FormAndDoIt)
{
    Fixture f;
    OneShotConstantPitch w(f.ins);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Activate one shot / constant pitch for all zones"));
    EXPECT_EQ(w.size(), QSize(466, 155));
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Activate one shot / constant pitch for all zones"));
    EXPECT_EQ(rectIn(w.chkBoxOneShot, &w), QRect(36, 44, 220, 20));
    EXPECT_EQ(rectIn(w.chkBoxConstantPitch, &w), QRect(36, 76, 234, 20));
    EXPECT_EQ(rectIn(w.chkboxAllGroups, &w), QRect(36, 126, 128, 20));
    EXPECT_EQ(rectIn(w.PushButton1, &w), QRect(325, 125, 121, 22));
    EXPECT_EQ(w.chkBoxOneShot->text(), QStringLiteral("Activate one shot mode"));
    EXPECT_EQ(w.chkBoxConstantPitch->text(), QStringLiteral("Activate constant pitch"));
    EXPECT_FALSE(w.PushButton1->isDefault() || w.PushButton1->autoDefault());
    w.show();
    // Escape leaves this window open, unlike the transpose window, which closes on it.
    press(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible()) << "no cancel button";

    // Just one of the two options is ticked, so the loop below can check that the other one,
    // OneShot, stays off in each zone.
    w.chkBoxConstantPitch->setChecked(true);
    w.chkboxAllGroups->setChecked(true);
    w.PushButton1->click();
    EXPECT_FALSE(w.isVisible());
    for (const mp_Zones& z : f.ins.ZoneSamples) {
        EXPECT_TRUE(z.ConstantPitch);
        EXPECT_FALSE(z.OneShot);
        EXPECT_FALSE(z.Selected);
    }
    // One rebuild for the whole run, not one for each zone.
    EXPECT_EQ(f.host.groupRebuilds, 1);
}
