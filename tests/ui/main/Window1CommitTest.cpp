// The field panel's commit into the model: every field kind parsed and
// clamped, the order of the bounded pairs, the group popup of the zone, and
// the commit going only where the panel was filled from.
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"
#include "model/InstrumentSnapshot.h"
#include "model/SavedFields.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"
#include "ui/main/Window1.h"

#include "../../formats/sfz/EveryValue.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class CommitWindow : public Window1 {
public:
    int refreshes = 0;
    void RefreshZoneImage() override
    {
        ++refreshes;
        Window1::RefreshZoneImage();
    }
};

class Window1Commit : public ::testing::Test {
protected:
    void SetUp() override
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        win.setTimerEnabled(false); // passes run only when a test asks
        win.show();
        QApplication::processEvents();
        // The zone map's bitmap, which the window's opening makes: the map is
        // drawn, and the panel filled, only with it.
        win.offscreenCanvas1 = QImage(win.Canvas1->size(), QImage::Format_RGB32);

        Instrument& in = win.instrument;
        in.mapGroups.clear();
        for (const char* name : {"A", "B"}) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = QString::fromLatin1(name);
            g.VeloLow = 0;
            g.VeloHigh = 127;
            g.Voices = 5;
            g.sw_last_notenr = 64;
            g.sw_controllernr = -1;
            g.sw_controllerlow = -1;
            g.sw_controllerhigh = -1;
            in.mapGroups.push_back(g);
        }
        in.ZoneSamples.clear();
        for (int i = 0; i < 3; ++i) {
            mp_Zones z;
            z.Samplename = QStringLiteral("zone%1.wav").arg(i);
            z.RootKey = 50;
            z.KeyLow = 40;
            z.KeyHigh = 70;
            z.VeloLow = 10;
            z.VeloHigh = 120;
            z.TuneOffset = 7;
            z.Volume = -6;
            z.Samplestart = 100;
            z.Sampleend = 5000;
            z.loopstart = -1;
            z.loopend = -1;
            z.GroupNumber = i == 1 ? 1 : 0;
            z.Selected = i < 2;
            in.ZoneSamples.push_back(z);
        }
        in.SelectedGroup = 0;
        showPanel();
        win.refreshes = 0;
    }

    mp_Zones& zone(size_t i) { return win.instrument.ZoneSamples[i]; }
    mp_Groups& group(size_t i) { return win.instrument.mapGroups[i]; }

    // The panel filled by the display from the shown group and its active
    // zone, the popups rebuilt: the redisplay every operation ends with.
    void showPanel() { win.CheckGroupsUndPasseFelderAn(); }

    CommitWindow win;
};

// One field kind: its field, the model value it commits into, and the value
// it holds before the text is typed.
struct FieldKind {
    const char* name;
    std::function<TextField*(Window1&)> field;
    std::function<double(Window1&)> value;
};

struct TypedCase {
    const char* kind;
    const char* typed;
    double stored;
    const char* shown; // the field's text after the pass
};

TEST_F(Window1Commit, EveryFieldKindStoresTheParsedClampedValue)
{
    const std::vector<FieldKind> kinds = {
        {"root key", [](Window1& w) { return w.editFieldRootkey; },
         [](Window1& w) { return double(w.instrument.ZoneSamples[0].RootKey); }},
        {"high key", [](Window1& w) { return w.editFieldKeyHigh; },
         [](Window1& w) { return double(w.instrument.ZoneSamples[0].KeyHigh); }},
        {"low velocity", [](Window1& w) { return w.editFieldVeloLow; },
         [](Window1& w) { return double(w.instrument.ZoneSamples[0].VeloLow); }},
        {"tune", [](Window1& w) { return w.editFieldTune; },
         [](Window1& w) { return double(w.instrument.ZoneSamples[0].TuneOffset); }},
        {"volume", [](Window1& w) { return w.editFieldVolume; },
         [](Window1& w) { return w.instrument.ZoneSamples[0].Volume; }},
        {"sample start", [](Window1& w) { return w.edtSampleStart; },
         [](Window1& w) { return double(w.instrument.ZoneSamples[0].Samplestart); }},
        {"trigger note", [](Window1& w) { return w.edtTriggerByNoteNr; },
         [](Window1& w) { return double(w.instrument.mapGroups[0].sw_last_notenr); }},
        {"voices", [](Window1& w) { return w.edtGroupVoices; },
         [](Window1& w) { return double(w.instrument.mapGroups[0].Voices); }},
        {"group volume", [](Window1& w) { return w.edtGroupVolume; },
         [](Window1& w) { return w.instrument.mapGroups[0].Volume; }},
    };
    // Before: root 50, keys 40..70, velocities 10..120, tune 7, volume -6,
    // sample start 100; group trigger note 64, voices 5, volume 0.
    const TypedCase cases[] = {
        {"root key", "c4", 60, "60"},          {"root key", "60", 60, "60"},
        {"root key", "-3,5", 0, "0"},          {"root key", "", 0, ""},
        {"root key", "999", 127, "127"},       {"root key", "abc", 0, "abc"},
        {"high key", "c4", 60, "60"},          {"high key", "60", 60, "60"},
        {"high key", "-3,5", 40, "40"},        {"high key", "999", 127, "127"},
        {"high key", "abc", 40, "40"},
        // An emptied upper bound keeps its value while the user retypes it.
        {"high key", "", 70, ""},
        {"low velocity", "c4", 60, "60"},      {"low velocity", "60", 60, "60"},
        {"low velocity", "-3,5", 0, "0"},      {"low velocity", "", 0, ""},
        {"low velocity", "999", 120, "120"},   {"low velocity", "abc", 0, "abc"},
        {"tune", "c4", 60, "60"},              {"tune", "60", 60, "60"},
        {"tune", "-3,5", -3, "-3,5"},          {"tune", "", 0, ""},
        {"tune", "999", 100, "100"},           {"tune", "abc", 0, ""},
        {"volume", "c4", 50, "50"},            {"volume", "60", 50, "50"},
        {"volume", "-3,5", -3.5, "-3.5"},      {"volume", "", 0, ""},
        {"volume", "999", 50, "50"},           {"volume", "abc", 0, ""},
        {"volume", ".", -6, "."},
        {"sample start", "c4", 0, "c4"},       {"sample start", "60", 60, "60"},
        {"sample start", "-3,5", -3, "-3,5"},  {"sample start", "", -1, ""},
        {"sample start", "999", 999, "999"},   {"sample start", "abc", 0, "abc"},
        {"sample start", "12.7", 12, "12"},
        {"trigger note", "c4", 60, "60"},      {"trigger note", "60", 60, "60"},
        {"trigger note", "-3,5", 0, "0"},      {"trigger note", "", -1, ""},
        {"trigger note", "999", 127, "127"},   {"trigger note", "abc", 0, "abc"},
        {"voices", "c4", 60, "60"},            {"voices", "60", 60, "60"},
        {"voices", "-3,5", 0, ""},             {"voices", "", 0, ""},
        {"voices", "999", 100, "100"},         {"voices", "abc", 0, ""},
        {"group volume", "c4", 50, "50"},      {"group volume", "-3,5", -3.5, "-3.5"},
        {"group volume", "", 0, ""},           {"group volume", "-200", -144, "-144"},
    };
    for (const TypedCase& c : cases) {
        SetUp();
        const FieldKind* kind = nullptr;
        for (const FieldKind& k : kinds)
            if (QLatin1String(k.name) == QLatin1String(c.kind))
                kind = &k;
        ASSERT_NE(kind, nullptr) << c.kind;
        TextField* f = kind->field(win);
        f->setText(QString::fromUtf8(c.typed));
        win.UpdateAllFelder();
        EXPECT_DOUBLE_EQ(kind->value(win), c.stored) << c.kind << " typed '" << c.typed << "'";
        EXPECT_EQ(f->text(), QString::fromUtf8(c.shown)) << c.kind << " typed '" << c.typed << "'";
    }
}

namespace {

// A control's shown state, to tell whether the refilled panel shows another value.
QString shownState(QWidget* w)
{
    if (auto* f = qobject_cast<TextField*>(w))
        return f->text();
    if (auto* b = qobject_cast<CheckBox*>(w))
        return b->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked");
    if (auto* p = qobject_cast<PopupMenu*>(w))
        return QString::number(p->currentIndex());
    return {};
}

// The user's edit of a control: another number or text typed, the box
// ticked or cleared, another row chosen.
void edit(QWidget* w)
{
    if (auto* f = qobject_cast<TextField*>(w))
        f->setText(f->text() == QLatin1String("3") ? QStringLiteral("4") : QStringLiteral("3"));
    else if (auto* b = qobject_cast<CheckBox*>(w))
        b->setChecked(!b->isChecked());
    else if (auto* p = qobject_cast<PopupMenu*>(w))
        p->setCurrentIndex(p->currentIndex() == 0 ? 1 : 0);
}

} // namespace

// Every field of the zone and group pages, found on the pages themselves:
// typed into (ticked, chosen), it changes the model at the next pass, and
// the panel filled again shows what was stored, not the old value. A field
// the display fills and the commit forgets shows the value and changes
// nothing.
TEST_F(Window1Commit, EachFieldOfThePanelTypedIntoChangesTheModel)
{
    QList<QWidget*> fields;
    for (int page : {0, 1})
        for (QWidget* w : win.PagePanel1->page(page)->findChildren<QWidget*>())
            if (qobject_cast<TextField*>(w) || qobject_cast<CheckBox*>(w) || qobject_cast<PopupMenu*>(w))
                fields << w;
    ASSERT_TRUE(fields.contains(win.editFieldTune) && fields.contains(win.edtGroupHiRand) &&
                fields.contains(win.chkOneShot) && fields.contains(win.ZoneGroupZuordnung));

    for (QWidget* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        int tried = 0;
        // The first group triggered by a note, the second by a controller:
        // each trigger field is open to typing in one of them.
        for (qint64 shown : {0, 1}) {
            SetUp();
            mp_Groups& b = group(1);
            b.sw_last_notenr = -1;
            b.sw_controllernr = 20;
            b.sw_controllerlow = 10;
            b.sw_controllerhigh = 90;
            win.instrument.SelectedGroup = shown;
            showPanel();
            if (!field->isEnabled())
                continue;
            ++tried;
            const InstrumentSnapshot before(win.instrument);
            const QString old = shownState(field);
            edit(field);
            win.UpdateAllFelder();
            EXPECT_TRUE(before.differsFrom(win.instrument))
                << "shown in group " << shown << ", the edit stores nothing";
            win.FillWerteinZoneTab();
            EXPECT_NE(shownState(field), old)
                << "shown in group " << shown << ", the panel shows the old value again";
        }
        EXPECT_GT(tried, 0) << "never open to an edit";
    }
}

// Each value a save writes shows in a field of the zone or the group page:
// changed in the model, the panel filled again shows it otherwise. Those
// with no field of their own are listed, with where they show instead.
TEST_F(Window1Commit, EachSavedValueShowsInAFieldOfThePanel)
{
    const QList<ZoneField> zoneWithout = {
        ZoneField::SampleIsFile,   // the sample name's own say, as the name is typed
        ZoneField::Folder,         // the sample path line below the fields
        ZoneField::LoopTune,       // an EXS24 value the save writes as a comment
        ZoneField::ExtraText,      // the extended parameters window
        ZoneField::CommentsBefore, // the file's comments, kept as they were
        ZoneField::CommentsInside,
    };
    const QList<GroupField> groupWithout = {
        GroupField::ExtraText, GroupField::CommentsBefore, GroupField::CommentsInside,
        // The <master> and <global> limits, read from the file and written back.
        GroupField::MasterVoices, GroupField::MasterVoicesSet, GroupField::GlobalVoices,
        GroupField::GlobalVoicesSet,
    };
    const auto panelState = [this] {
        QStringList state;
        for (int page : {0, 1})
            for (QWidget* w : win.PagePanel1->page(page)->findChildren<QWidget*>())
                if (qobject_cast<TextField*>(w) || qobject_cast<CheckBox*>(w) || qobject_cast<PopupMenu*>(w))
                    state << w->objectName() + u'=' + shownState(w);
        return state;
    };
    const auto shownOtherwise = [&](const std::function<void(Instrument&)>& change) {
        SetUp();
        const QStringList before = panelState();
        change(win.instrument);
        showPanel();
        return panelState() != before;
    };
    for (const SavedZoneField& f : kSavedZoneFields) {
        SCOPED_TRACE(f.caption);
        EXPECT_EQ(shownOtherwise([&f](Instrument& in) { changeSavedValue<mp_Zones>(in.ZoneSamples[0], f); }),
                  !zoneWithout.contains(f.id));
    }
    for (const SavedGroupField& f : kSavedGroupFields) {
        SCOPED_TRACE(f.caption);
        EXPECT_EQ(shownOtherwise([&f](Instrument& in) { changeSavedValue<mp_Groups>(in.mapGroups[0], f); }),
                  !groupWithout.contains(f.id));
    }
}

TEST_F(Window1Commit, ThePassRedrawsOnlyWhenItStoredSomething)
{
    win.UpdateAllFelder();
    EXPECT_EQ(win.refreshes, 0) << "a panel showing the model stores nothing";

    win.editFieldRootkey->setText(QStringLiteral("62"));
    win.UpdateAllFelder();
    EXPECT_EQ(zone(0).RootKey, 62);
    EXPECT_EQ(win.refreshes, 1);
    EXPECT_FALSE(win.instrument.GeraedeLaeuftUpdate) << "the flag is back down after the redraw";
    win.UpdateAllFelder();
    EXPECT_EQ(win.refreshes, 1);

    // A text that reads as the value without being its text stays as typed;
    // the value it stores again at every pass is no change, nothing is redrawn.
    win.editFieldRootkey->setText(QStringLiteral("062"));
    win.UpdateAllFelder();
    win.UpdateAllFelder();
    EXPECT_EQ(win.editFieldRootkey->text(), "062");
    EXPECT_EQ(win.refreshes, 1);

    // Under the update flag a direct call stores nothing.
    win.editFieldRootkey->setText(QStringLiteral("70"));
    win.instrument.GeraedeLaeuftUpdate = true;
    win.UpdateAllFelder();
    win.instrument.GeraedeLaeuftUpdate = false;
    EXPECT_EQ(zone(0).RootKey, 62);
    EXPECT_EQ(win.refreshes, 1);
}

TEST_F(Window1Commit, TheTimerCommitsWithinATenthOfASecond)
{
    win.editFieldRootkey->setText(QStringLiteral("c5"));
    win.setTimerEnabled(true);
    QTest::qWait(250);
    EXPECT_EQ(zone(0).RootKey, 72);
    EXPECT_EQ(win.editFieldRootkey->text(), "72");
}

TEST_F(Window1Commit, AShownGroupBeyondTheLastIsCorrectedFirst)
{
    win.editFieldRootkey->setText(QStringLiteral("62"));
    win.instrument.SelectedGroup = 3;
    win.UpdateAllFelder();
    EXPECT_EQ(win.instrument.SelectedGroup, 1);
    EXPECT_EQ(zone(0).RootKey, 50) << "that pass stores nothing";
    EXPECT_EQ(zone(1).RootKey, 50);
}

// The panel was filled from group A and its zone 0; before the next pass the
// model shows another group or another zone. Nothing typed may land there.
TEST_F(Window1Commit, AGroupOrZoneSwitchBeforeThePassWritesNothingIntoTheOther)
{
    win.editFieldRootkey->setText(QStringLiteral("90"));
    win.edtGroupVolume->setText(QStringLiteral("-12"));
    win.edtFieldSampleName->setText(QStringLiteral("typed.wav"));
    win.instrument.SelectedGroup = 1; // e.g. switched while the update flag was set
    win.UpdateAllFelder();
    EXPECT_EQ(zone(1).RootKey, 50);
    EXPECT_EQ(zone(1).Samplename, "zone1.wav");
    EXPECT_DOUBLE_EQ(group(1).Volume, 0);
    EXPECT_EQ(zone(0).RootKey, 50) << "nor into the group the fields came from";
    EXPECT_DOUBLE_EQ(group(0).Volume, 0);
    // The fields show the new group and its zone instead.
    EXPECT_EQ(win.editFieldRootkey->text(), "50");
    EXPECT_EQ(win.edtFieldSampleName->text(), "zone1.wav");
    EXPECT_EQ(win.edtGroupVolume->text(), "");
    EXPECT_EQ(win.panelFilledGroup, 1);
    EXPECT_EQ(win.panelFilledZone, 1);

    // Another zone of the same group made active.
    SetUp();
    win.editFieldRootkey->setText(QStringLiteral("90"));
    zone(0).Selected = false;
    zone(2).Selected = true;
    win.UpdateAllFelder();
    EXPECT_EQ(zone(0).RootKey, 50);
    EXPECT_EQ(zone(2).RootKey, 50);

    // Once the panel shows the new record, edits go there.
    showPanel();
    win.editFieldRootkey->setText(QStringLiteral("90"));
    win.UpdateAllFelder();
    EXPECT_EQ(zone(2).RootKey, 90);
    EXPECT_EQ(zone(0).RootKey, 50);
}

TEST_F(Window1Commit, BoundedPairsCommitInTheirOrder)
{
    // Keys: low first, bounded by the old high; high by the new low.
    win.editFieldKeyLow->setText(QStringLiteral("90"));
    win.editFieldKeyHigh->setText(QStringLiteral("94"));
    win.UpdateAllFelder();
    EXPECT_EQ(zone(0).KeyLow, 70);
    EXPECT_EQ(zone(0).KeyHigh, 94);
    EXPECT_EQ(win.editFieldKeyLow->text(), "70");

    // Zone velocities: 100 and 50 in one pass give 100..100.
    SetUp();
    win.editFieldVeloLow->setText(QStringLiteral("100"));
    win.editFieldVeloHigh->setText(QStringLiteral("50"));
    win.UpdateAllFelder();
    EXPECT_EQ(zone(0).VeloLow, 100);
    EXPECT_EQ(zone(0).VeloHigh, 100);
    EXPECT_EQ(win.editFieldVeloHigh->text(), "100");

    // Group velocities: high first, bounded by the old low; low by the new high.
    SetUp();
    win.edtGroupVeloHi->setText(QStringLiteral("50"));
    win.edtGroupVeloLo->setText(QStringLiteral("100"));
    win.UpdateAllFelder();
    EXPECT_EQ(group(0).VeloHigh, 50);
    EXPECT_EQ(group(0).VeloLow, 50);
    EXPECT_EQ(win.edtGroupVeloLo->text(), "50");

    // An emptied group high velocity keeps its value above the low one.
    SetUp();
    group(0).VeloLow = 20;
    showPanel();
    win.refreshes = 0;
    win.edtGroupVeloHi->setText(QString());
    win.UpdateAllFelder();
    EXPECT_EQ(group(0).VeloHigh, 127);
    EXPECT_EQ(win.refreshes, 0);
    win.edtGroupVeloHi->setText(QStringLiteral("word"));
    win.UpdateAllFelder();
    EXPECT_EQ(group(0).VeloHigh, 20);
    EXPECT_EQ(win.edtGroupVeloHi->text(), "20");
}

TEST_F(Window1Commit, TextFieldsCheckBoxesAndTheWarningSign)
{
    // Names compare without letter case; the sample name is stored trimmed.
    win.edtGroupName->setText(QStringLiteral("a"));
    win.edtGroupLoRand->setText(QStringLiteral(" 0.5x"));
    win.UpdateAllFelder();
    EXPECT_EQ(group(0).Name, "A");
    EXPECT_EQ(group(0).lorand, " 0.5x") << "stored as typed";
    win.edtGroupName->setText(QStringLiteral("Strings "));
    win.UpdateAllFelder();
    EXPECT_EQ(group(0).Name, "Strings ");
    EXPECT_EQ(win.mnuGroup->itemText(0), "Strings ") << "the popups rebuilt at once";
    EXPECT_EQ(win.ZoneGroupZuordnung->itemText(0), "Strings ");
    EXPECT_EQ(win.mnuGroup->currentIndex(), 0);

    zone(0).looptune = 12;
    win.edtFieldSampleName->setText(QStringLiteral(" missing.wav"));
    win.UpdateAllFelder();
    EXPECT_EQ(zone(0).Samplename, "missing.wav");
    EXPECT_EQ(zone(0).looptune, 0);
    EXPECT_TRUE(win.edtFieldFullPath->text().startsWith("- sample not found! - "));
    EXPECT_EQ(win.edtFieldFullPath->textColor(), QColor(255, 50, 50));
    EXPECT_TRUE(win.imgLooptune->isHidden());
    showPanel();
    win.refreshes = 0;

    // The warning sign follows the zone's loop tuning.
    zone(0).looptune = 3;
    win.UpdateAllFelder();
    EXPECT_FALSE(win.imgLooptune->isHidden());
    EXPECT_EQ(win.refreshes, 0) << "showing the sign is no change";

    win.chkOneShot->setChecked(true);
    win.chkGroupReleaseGroup->setChecked(true);
    win.UpdateAllFelder();
    EXPECT_TRUE(zone(0).OneShot);
    EXPECT_TRUE(group(0).TriggerOnRelease);

    // Extra opcode text takes the boxes out of the user's hands.
    zone(0).ExtendedParameters = QStringLiteral(" PITCH_KEYTRACK=0");
    group(0).ExtendedParameters = QStringLiteral(" loop_mode=one_shot Trigger=release");
    win.UpdateAllFelder();
    EXPECT_FALSE(win.chkConstantPitch->isEnabled());
    EXPECT_FALSE(win.chkOneShot->isEnabled());
    EXPECT_FALSE(win.chkGroupReleaseGroup->isEnabled());
    zone(0).ExtendedParameters.clear();
    group(0).ExtendedParameters = QStringLiteral(" loopmode=one_shot");
    win.UpdateAllFelder();
    EXPECT_TRUE(win.chkConstantPitch->isEnabled());
    EXPECT_FALSE(win.chkOneShot->isEnabled()) << "the old spelling counts too";
    EXPECT_TRUE(win.chkGroupReleaseGroup->isEnabled());
}

// Another window changed the shown zone and group (the extended-parameter
// editor clears One shot, asking for no redisplay) while the user typed in
// two fields: the pass stores the two typed values, keeps every other change
// and shows it, the typed texts staying as they are.
TEST_F(Window1Commit, APassKeepsAndShowsWhatAnotherWindowChanged)
{
    zone(0).OneShot = true;
    showPanel();
    ASSERT_TRUE(win.chkOneShot->isChecked());
    win.refreshes = 0;
    win.editFieldRootkey->setText(QStringLiteral("c4"));
    win.edtGroupVoices->setText(QStringLiteral("7"));

    zone(0).OneShot = false;
    zone(0).KeyHigh = 80;
    zone(0).Volume = -3.5;
    zone(0).Samplename = QStringLiteral("other.wav");
    group(0).Volume = -12;
    group(0).TriggerOnRelease = true;
    group(0).sw_last_notenr = 30;
    win.UpdateAllFelder();

    EXPECT_EQ(zone(0).RootKey, 60);
    EXPECT_EQ(group(0).Voices, 7);
    EXPECT_FALSE(zone(0).OneShot) << "the box the user left is no edit";
    EXPECT_EQ(zone(0).KeyHigh, 80);
    EXPECT_DOUBLE_EQ(zone(0).Volume, -3.5);
    EXPECT_EQ(zone(0).Samplename, "other.wav");
    EXPECT_DOUBLE_EQ(group(0).Volume, -12);
    EXPECT_TRUE(group(0).TriggerOnRelease);
    EXPECT_EQ(group(0).sw_last_notenr, 30);

    EXPECT_FALSE(win.chkOneShot->isChecked());
    EXPECT_EQ(win.editFieldKeyHigh->text(), "80");
    EXPECT_EQ(win.editFieldVolume->text(), "-3.5");
    EXPECT_EQ(win.edtFieldSampleName->text(), "other.wav");
    EXPECT_EQ(win.edtGroupVolume->text(), "-12");
    EXPECT_TRUE(win.chkGroupReleaseGroup->isChecked());
    EXPECT_EQ(win.edtTriggerByNoteNr->text(), "30");
    EXPECT_EQ(win.editFieldRootkey->text(), "60");
    EXPECT_EQ(win.edtGroupVoices->text(), "7");

    const int refreshes = win.refreshes;
    win.UpdateAllFelder();
    EXPECT_EQ(win.refreshes, refreshes) << "the panel shows the model again";
    EXPECT_FALSE(zone(0).OneShot);
}

TEST_F(Window1Commit, ASampleFoundShowsItsPathInGrey)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("found.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    zone(0).pathtosample = dir.path() + QLatin1Char('/');
    win.edtFieldSampleName->setText(QStringLiteral("found.wav"));
    win.UpdateAllFelder();
    EXPECT_EQ(win.edtFieldFullPath->text(), file.fileName());
    EXPECT_EQ(win.edtFieldFullPath->toolTip(), file.fileName());
    EXPECT_EQ(win.edtFieldFullPath->textColor(), QColor(200, 200, 200));
}

TEST_F(Window1Commit, TriggerModeButtonsReachTheGroupAtTheNextPass)
{
    win.triggerbycontroller->click();
    win.UpdateAllFelder();
    EXPECT_EQ(group(0).sw_last_notenr, -1);
    EXPECT_EQ(group(0).sw_controllernr, 0);
    EXPECT_EQ(group(0).sw_controllerlow, 0);
    EXPECT_EQ(group(0).sw_controllerhigh, 127);

    win.TrggerByNone->click();
    win.UpdateAllFelder();
    EXPECT_EQ(group(0).sw_controllernr, -1);
    EXPECT_EQ(group(0).sw_controllerhigh, -1);

    // While the trigger section is being filled its fields are left alone.
    win.edtTriggerByNoteNr->setText(QStringLiteral("12"));
    win.TriggerParamWerdenAktualisiert = true;
    win.UpdateAllFelder();
    win.TriggerParamWerdenAktualisiert = false;
    EXPECT_EQ(group(0).sw_last_notenr, -1);
}

TEST_F(Window1Commit, TheZonesGroupPopupMovesTheZoneAndShowsItsGroup)
{
    win.ZoneGroupZuordnung->setCurrentIndex(1);
    win.UpdateAllFelder();
    EXPECT_EQ(zone(0).GroupNumber, 1);
    EXPECT_EQ(win.instrument.SelectedGroup, 1);
    EXPECT_EQ(win.mnuGroup->currentIndex(), 1);
    EXPECT_TRUE(zone(0).Selected);
    EXPECT_EQ(win.instrument.GetActiveSamplezoneNumber(), 0) << "the lower index of the two selected";
}

// The drag returns to the event loop at once: the timer's passes store the
// dragged value while the button is still held.
TEST_F(Window1Commit, TheTimerCommitsWhileAFieldIsDragged)
{
    win.setTimerEnabled(true);
    TextField* f = win.editFieldRootkey;
    const int x = f->width() / 2;
    QTest::mousePress(f, Qt::LeftButton, {}, QPoint(x, 10));
    QTest::mouseMove(f, QPoint(x, 2));
    QTest::qWait(400);
    EXPECT_EQ(zone(0).RootKey, 52);
    QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(x, 2));
}

// A panel the display has just filled is never taken for an edit: for every
// zone of an opened instrument, an idle pass stores nothing and redraws not.
TEST_F(Window1Commit, AFreshlyFilledPanelCommitsNothing)
{
    const char* const sfz = R"(<group> lovel=0 hivel=100 volume=-6.25 pan=25 polyphony=8 lorand=0.5 hirand=1 locc64=0 hicc64=63 sw_last=36 trigger=release
<region> sample=Piano C3.wav pitch_keycenter=c3 lokey=46 hikey=50 lovel=10 hivel=90 tune=12 transpose=-2 volume=-3.5 pan=-0.1 offset=100 end=44099 loop_start=200 loop_end=40000
<region> sample=Piano E3.wav key=52 pitch_keytrack=0
<group>
<region> sample=Pad.wav key=60 loop_mode=one_shot volume=0.3333
)";
    ASSERT_TRUE(OpenSFZText(win.instrument, QStringLiteral("/data/inst/Piano.sfz"), QString::fromUtf8(sfz),
                            Preferences{}));
    const Preferences prefs;
    const QString before = ErzeugeSFZFile(win.instrument, prefs);
    for (size_t n = 0; n < win.instrument.ZoneSamples.size(); ++n) {
        auto& zones = win.instrument.ZoneSamples;
        for (size_t i = 0; i < zones.size(); ++i)
            zones[i].Selected = i == n;
        win.mnuGroup->setListIndex(static_cast<int>(zones[n].GroupNumber));
        win.refreshes = 0;
        win.UpdateAllFelder();
        win.UpdateAllFelder();
        EXPECT_EQ(win.refreshes, 0) << "zone " << n;
        EXPECT_EQ(ErzeugeSFZFile(win.instrument, prefs), before) << "zone " << n;
    }
}

TEST_F(Window1Commit, WithoutGroupsOnlyTheZoneFieldsAreCommitted)
{
    win.instrument.mapGroups.clear();
    win.instrument.SelectedGroup = 0;
    win.panelFilledGroup = -1;
    win.edtGroupVolume->setText(QStringLiteral("-12"));
    win.editFieldRootkey->setText(QStringLiteral("61"));
    win.UpdateAllFelder();
    win.UpdateAllFelder();
    EXPECT_EQ(zone(0).RootKey, 61);
    EXPECT_TRUE(win.instrument.mapGroups.empty());
    EXPECT_EQ(win.instrument.SelectedGroup, 0) << "0 and -1 both name no group";
    EXPECT_EQ(zone(0).GroupNumber, 0) << "moved into no group";
}

} // namespace

// A zone made from a file whose name begins with "*" shows that file; a name
// typed into the field says itself whether it is a generator.
TEST_F(Window1Commit, AFileNamedLikeAGeneratorShowsItsPathAndATypedNameSaysWhatItIs)
{
    QTemporaryDir dir;
    for (const char* name : {"*sine.wav", "a.wav"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Instrument& in = win.instrument;
    in.ZoneSamples.erase(in.ZoneSamples.begin());
    in.LegeNeueZoneAn(dir.path() + QLatin1Char('/'), QStringLiteral("*sine.wav"), 60, 0, 127, false);
    std::rotate(in.ZoneSamples.rbegin(), in.ZoneSamples.rbegin() + 1, in.ZoneSamples.rend());
    zone(0).Selected = true;
    showPanel();
    EXPECT_EQ(win.edtFieldSampleName->text(), "*sine.wav");
    EXPECT_EQ(win.edtFieldFullPath->toolTip(), dir.filePath("*sine.wav"));
    EXPECT_EQ(win.edtFieldFullPath->textColor(), QColor(200, 200, 200));

    const struct {
        const char* typed;
        bool generator;
        const char* shown;
    } cases[] = {
        {"*sine", true, "- sample not found! - *sine"},
        {"a.wav", false, "a.wav"},
        {"*sine.wav", true, "- sample not found! - *sine.wav"},
    };
    for (const auto& c : cases) {
        win.edtFieldSampleName->setText(QString::fromUtf8(c.typed));
        win.UpdateAllFelder();
        EXPECT_EQ(in.isGeneratorZone(0), c.generator) << c.typed;
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(win.edtFieldFullPath->toolTip(), shown.startsWith(u'-') ? shown : dir.filePath(shown)) << c.typed;
    }
}

// A group name is one line: a line break pasted into its field, of any of the
// three kinds, becomes one blank there and in the group.
TEST_F(Window1Commit, ALineBreakPastedIntoTheGroupNameIsABlank)
{
    const struct {
        const char* pasted;
        const char* shown;
    } cases[] = {
        {"Soft\nLayer", "Soft Layer"},
        {"Soft\r\nLayer\rTwo\n", "Soft Layer Two "},
        {"Soft", "Soft"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        showPanel();
        win.edtGroupName->setFocus();
        win.edtGroupName->selectAll();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(win.edtGroupName, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(win.edtGroupName->text(), QLatin1String(c.shown));
        EXPECT_EQ(win.edtGroupName->cursorPosition(), win.edtGroupName->text().size()) << "behind the pasted text";
        QTest::keyClicks(win.edtGroupName, "!");
        win.UpdateAllFelder();
        EXPECT_EQ(group(0).Name, QLatin1String(c.shown) + u'!');
    }
    // Only what the user puts in: a name shown as it stands is no edit.
    win.edtGroupName->clearFocus(); // left, so the field shows the group again
    group(0).Name = QStringLiteral("Two\nLines");
    showPanel();
    win.UpdateAllFelder();
    EXPECT_EQ(group(0).Name, QStringLiteral("Two\nLines"));
}
