#include "formats/sfz/SfzWriter.h"
#include "ui/main/PanelTexts.h"
#include "ui/main/Window1.h"

#include "../../formats/sfz/EveryValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Counts the redraws the redisplay chain asks for.
class CountingWindow : public Window1 {
public:
    int redraws = 0;
    void RefreshZoneImage() override
    {
        ++redraws;
        Window1::RefreshZoneImage();
    }
};

mp_Groups group(const char* name)
{
    mp_Groups g = Instrument::defaultGroup();
    g.Name = QString::fromUtf8(name);
    return g;
}

mp_Zones zone(const char* name, qint64 groupNumber)
{
    mp_Zones z;
    z.Samplename = QString::fromUtf8(name);
    z.GroupNumber = groupNumber;
    z.KeyHigh = 127;
    z.VeloHigh = 127;
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    return z;
}

QStringList rowsOf(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

QStringList rowsOf(const QComboBox* popup)
{
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    return rows;
}

class PanelDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The zone map's bitmap, which the window's opening makes; the map is
        // drawn, and the panel filled, only with it.
        win.offscreenCanvas1 = QImage(win.Canvas1->size(), QImage::Format_RGB32);
        Instrument& in = win.instrument;
        in.mapGroups = {group("Group 01"), group("Strings")};
        in.ZoneSamples.clear();
        in.SelectedGroup = 0;
    }

    // Makes zone n the only selected zone, shows its group and redisplays.
    void select(qint64 n)
    {
        for (size_t i = 0; i < zones().size(); ++i)
            zones()[i].Selected = static_cast<qint64>(i) == n;
        if (n >= 0)
            win.instrument.SelectedGroup = zones()[static_cast<size_t>(n)].GroupNumber;
        win.CheckGroupsUndPasseFelderAn();
    }

    // Shows another group the way the group popup does.
    void showGroup(int row)
    {
        if (row >= win.mnuGroup->count())
            win.CheckGroupsUndPasseFelderAn(); // a group added since the last rebuild
        win.mnuGroup->setListIndex(row);
    }

    std::vector<mp_Zones>& zones() { return win.instrument.ZoneSamples; }
    std::vector<mp_Groups>& groups() { return win.instrument.mapGroups; }

    static QString fieldText(const QLineEdit* field) { return field->text(); }

    CountingWindow win;
};

// ---- zone list ----

TEST_F(PanelDisplay, ZoneListHoldsTheShownGroupWithTheActiveRowBold)
{
    for (int i = 0; i < 10; ++i)
        zones().push_back(zone(qPrintable(QStringLiteral("s%1.wav").arg(i)), 1));
    zones()[2].GroupNumber = zones()[5].GroupNumber = zones()[9].GroupNumber = 0;
    zones()[5].Samplename = "A: with colon.wav";
    zones()[9].Samplename.clear();
    select(5);

    QListWidget* list = win.listBoxSampleNames;
    EXPECT_EQ(rowsOf(list), (QStringList{"2: s2.wav", "5: A: with colon.wav", "9: "}));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->item(row)->font().bold(), row == 1) << row;
        EXPECT_EQ(list->item(row)->isSelected(), row == 1) << row;
    }
    EXPECT_EQ(Window1::zoneNumberOfListRow(list->item(1)->text()), 5);
    EXPECT_EQ(win.ZoneGroupZuordnung->currentIndex(), 0);
    EXPECT_EQ(win.edtFieldSampleName->text(), "A: with colon.wav");
    EXPECT_EQ(win.panelFilledGroup, 0);
    EXPECT_EQ(win.panelFilledZone, 5);

    // Another group while zone 5 stays selected: no active zone.
    showGroup(1);
    EXPECT_EQ(list->count(), 7);
    for (int row = 0; row < list->count(); ++row) {
        EXPECT_FALSE(list->item(row)->font().bold()) << row;
        EXPECT_FALSE(list->item(row)->isSelected()) << row;
    }
    EXPECT_EQ(win.ZoneGroupZuordnung->currentIndex(), -1);
    EXPECT_TRUE(win.edtFieldSampleName->text().isEmpty());
    EXPECT_EQ(win.panelFilledGroup, 1);
    EXPECT_EQ(win.panelFilledZone, -1);

    // Back again: the zone is active again.
    showGroup(0);
    EXPECT_TRUE(list->item(1)->font().bold());
    EXPECT_EQ(win.panelFilledZone, 5);
    EXPECT_EQ(win.ZoneGroupZuordnung->currentIndex(), 0);
}

TEST_F(PanelDisplay, ZoneListIsRewrittenInPlaceRebuiltOrEmptied)
{
    zones() = {zone("a.wav", 0), zone("b.wav", 0), zone("c.wav", 1), zone("d.wav", 1)};
    select(1);
    QListWidget* list = win.listBoxSampleNames;
    QListWidgetItem* first = list->item(0);

    // Same row count: the rows are rewritten, the old bold row loses its style.
    select(2);
    EXPECT_EQ(list->item(0), first) << "rewritten in place";
    EXPECT_EQ(rowsOf(list), (QStringList{"2: c.wav", "3: d.wav"}));
    EXPECT_TRUE(list->item(0)->font().bold());
    EXPECT_FALSE(list->item(1)->font().bold());
    EXPECT_FALSE(list->item(1)->isSelected());

    // One zone more: rebuilt.
    zones().push_back(zone("e.wav", 1));
    select(4);
    EXPECT_EQ(rowsOf(list), (QStringList{"2: c.wav", "3: d.wav", "4: e.wav"}));
    EXPECT_TRUE(list->item(2)->font().bold());
    EXPECT_FALSE(list->item(0)->font().bold());

    // A group without zones empties the list.
    groups().push_back(group("Empty"));
    showGroup(2);
    EXPECT_EQ(list->count(), 0);
}

// Whatever changed since the last fill, the list shows what a fill from
// scratch shows: the shown group's rows, the active row alone bold and
// selected.
TEST_F(PanelDisplay, ZoneListAfterAnyChangeShowsWhatAFreshFillShows)
{
    std::mt19937 rng(4312);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int i = 0; i < 30; ++i)
        zones().push_back(zone(qPrintable(QStringLiteral("s%1.wav").arg(pick(12))), pick(2)));
    QListWidget* list = win.listBoxSampleNames;
    for (int round = 0; round < 300; ++round) {
        mp_Zones& z = zones()[size_t(pick(int(zones().size())))];
        switch (pick(8)) {
        case 0: z.Samplename = QStringLiteral("s%1.wav").arg(pick(12)); break;
        case 1: z.GroupNumber = pick(2); break;
        case 2: z.Selected = !z.Selected; break;
        case 3: std::swap(z, zones()[size_t(pick(int(zones().size())))]); break;
        case 4:
            if (zones().size() > 2)
                zones().erase(zones().begin() + pick(int(zones().size())));
            break;
        case 5: zones().push_back(zone("new.wav", pick(2))); break;
        case 6: win.instrument.SelectedGroup = pick(2); break;
        default:
            if (list->count() > 0) // a row the user clicked, not yet committed
                list->item(pick(list->count()))->setSelected(true);
            break;
        }
        win.FillWerteinZoneTab();

        QStringList expected;
        int activeRow = -1;
        for (size_t i = 0; i < zones().size(); ++i) {
            if (zones()[i].GroupNumber != win.instrument.SelectedGroup)
                continue;
            if (zones()[i].Selected && activeRow < 0)
                activeRow = int(expected.size());
            expected << QStringLiteral("%1: %2").arg(i).arg(zones()[i].Samplename);
        }
        ASSERT_EQ(rowsOf(list), expected) << "round " << round;
        for (int row = 0; row < list->count(); ++row) {
            ASSERT_EQ(list->item(row)->font().bold(), row == activeRow) << "round " << round;
            ASSERT_EQ(list->item(row)->isSelected(), row == activeRow) << "round " << round;
        }
    }
}

TEST_F(PanelDisplay, ZoneListScrollsToTheSelectedRowWhenTheSelectionChanges)
{
    for (int i = 0; i < 300; ++i)
        zones().push_back(zone(qPrintable(QStringLiteral("s%1.wav").arg(i)), 0));
    win.resize(1000, 700);
    win.show();
    QListWidget* list = win.listBoxSampleNames;
    const auto inSight = [list](int row) {
        return list->viewport()->rect().contains(list->visualItemRect(list->item(row)));
    };
    for (qint64 n : {250, 3, 299, 120}) {
        win.SelectSingleSampleByNumber(n); // as a click on the map or an arrow key does
        EXPECT_TRUE(inSight(static_cast<int>(n))) << n;
    }
    // A redisplay that changes no selection leaves the list where the user put it.
    list->scrollToItem(list->item(0));
    ASSERT_FALSE(inSight(120));
    const int scrolled = list->verticalScrollBar()->value();
    win.RefreshZoneImage();
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    win.hide();
}

TEST_F(PanelDisplay, ZoneListFollowsCommandsThatReorderOrRenumberZones)
{
    const auto keyed = [](const char* name, qint64 key) {
        mp_Zones z = zone(name, 0);
        z.KeyLow = z.KeyHigh = z.RootKey = key;
        return z;
    };
    QListWidget* list = win.listBoxSampleNames;

    // Sorting, with and without an active zone.
    for (bool withActive : {false, true}) {
        zones() = {keyed("c.wav", 72), keyed("a.wav", 48), keyed("b.wav", 60)};
        select(withActive ? 0 : -1);
        win._ToolsSortItem_Action();
        EXPECT_EQ(rowsOf(list), (QStringList{"0: a.wav", "1: b.wav", "2: c.wav"})) << withActive;
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(list->item(row)->font().bold(), withActive && row == 2) << row;
    }

    // Deleting the active zone renumbers the ones after it.
    select(1);
    win.instrument.ActionDeleteZone();
    EXPECT_EQ(rowsOf(list), (QStringList{"0: a.wav", "1: c.wav"}));
}

TEST_F(PanelDisplay, NothingIsTouchedWhileTheUpdateFlagIsSet)
{
    zones() = {zone("a.wav", 0)};
    select(0);
    zones()[0].Samplename = "changed.wav";
    zones()[0].RootKey = 99;
    groups()[0].Name = "Renamed";
    win.instrument.GeraedeLaeuftUpdate = true;
    win.FillWerteinZoneTab();
    win.instrument.GeraedeLaeuftUpdate = false;
    ++win.instrument.updateFlagHolds; // a counted hold keeps it idle as well
    win.CheckGroupsUndPasseFelderAn();
    --win.instrument.updateFlagHolds;
    EXPECT_EQ(win.edtFieldSampleName->text(), "a.wav");
    EXPECT_EQ(win.editFieldRootkey->text(), "0");
    EXPECT_EQ(win.edtGroupName->text(), "Group 01");
    EXPECT_EQ(win.listBoxSampleNames->item(0)->text(), "0: a.wav");
    EXPECT_EQ(win.panelFilledZone, 0);
}

TEST_F(PanelDisplay, SortShowsTheNewNumbersAndThePanelFollowsItsZone)
{
    auto keyed = [](const char* name, qint64 key) {
        mp_Zones z = zone(name, 0);
        z.KeyLow = z.KeyHigh = z.RootKey = key;
        return z;
    };
    QListWidget* list = win.listBoxSampleNames;

    // No zone selected: the rows still name the zones by their new numbers,
    // so a click on a row reaches the zone it shows.
    zones() = {keyed("a.wav", 60), keyed("b.wav", 40), keyed("c.wav", 50)};
    select(-1);
    win.instrument.SortZones();
    EXPECT_EQ(rowsOf(list), (QStringList{"0: b.wav", "1: c.wav", "2: a.wav"}));

    // Two selected zones; the panel shows A (zone 1). After the sort B is
    // zone 1 and the first selected one: it must keep its own values, and
    // the panel now shows B.
    zones() = {keyed("p.wav", 10), keyed("A.wav", 60), keyed("B.wav", 50)};
    select(1);
    zones()[2].Selected = true;
    ASSERT_EQ(win.edtFieldSampleName->text(), "A.wav");
    win.instrument.SortZones();
    EXPECT_EQ(zones()[1].Samplename, "B.wav");
    EXPECT_EQ(zones()[1].RootKey, 50);
    EXPECT_EQ(zones()[2].Samplename, "A.wav");
    EXPECT_EQ(zones()[2].RootKey, 60);
    EXPECT_EQ(win.edtFieldSampleName->text(), "B.wav");
    EXPECT_EQ(rowsOf(list), (QStringList{"0: p.wav", "1: B.wav", "2: A.wav"}));
    EXPECT_TRUE(list->item(1)->font().bold());
    EXPECT_EQ(win.panelFilledZone, 1);

    // A root key typed just before the sort command lands in the zone it
    // was typed for, wherever the sort puts that zone.
    zones() = {keyed("x.wav", 70), keyed("y.wav", 20)};
    select(0);
    win.editFieldRootkey->setText(QStringLiteral("72"));
    win._ToolsSortItem_Action();
    EXPECT_EQ(zones()[1].Samplename, "x.wav");
    EXPECT_EQ(zones()[1].RootKey, 72);
    EXPECT_EQ(zones()[0].RootKey, 20);
    EXPECT_EQ(win.editFieldRootkey->text(), "72");
}

// ---- zone page ----

TEST_F(PanelDisplay, ZoneFieldsShowTheActiveZone)
{
    mp_Zones z = zone("Piano C3.wav", 0);
    z.RootKey = 60;
    z.KeyLow = 58;
    z.KeyHigh = 62;
    z.VeloLow = 0;
    z.VeloHigh = 100;
    z.pan = -50;
    z.Volume = -3.5;
    z.loopstart = 0;
    z.loopend = -5;
    z.Samplestart = -1;
    z.Sampleend = 44099;
    z.TuneOffset = 12;
    z.SemitoneOffset = -3;
    z.ConstantPitch = true;
    zones() = {zone("other.wav", 0), z};
    select(1);

    const struct {
        QLineEdit* field;
        const char* text;
    } rows[] = {
        {win.edtFieldSampleName, "Piano C3.wav"},
        {win.editFieldRootkey, "60"},
        {win.editFieldKeyLow, "58"},
        {win.editFieldKeyHigh, "62"},
        {win.editFieldVeloLow, "0"},
        {win.editFieldVeloHigh, "100"},
        {win.editFieldPan, "-50"},
        {win.editFieldVolume, "-3.5"},
        {win.edtLoopStart, "0"},
        {win.edtLoopEnd, ""},
        {win.edtSampleStart, ""},
        {win.edtSampleEnd, "44099"},
        {win.editFieldTune, "12"},
        {win.editFieldSemi, "-3"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.field->text(), QString::fromUtf8(r.text)) << r.field->objectName().toStdString();
    EXPECT_TRUE(win.chkConstantPitch->isChecked());
    EXPECT_FALSE(win.chkOneShot->isChecked());

    // Zero pan, volume, tune and semitones show empty fields.
    zones()[1].pan = zones()[1].Volume = 0;
    zones()[1].TuneOffset = zones()[1].SemitoneOffset = 0;
    win.FillWerteinZoneTab();
    for (QLineEdit* f : {win.editFieldPan, win.editFieldVolume, win.editFieldTune, win.editFieldSemi})
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
    EXPECT_EQ(zones()[1].loopend, -5) << "showing changes no value";
}

// A value longer than its field shows its start, the sign and the whole
// part, as a short one does; and so after the next zone's fill.
TEST_F(PanelDisplay, AFilledFieldShowsTheStartOfALongValue)
{
    mp_Zones z = zone("A very long sample name that does not fit its field at all.wav", 0);
    z.Volume = -2.9151498112135;
    z.pan = -11.111111111111;
    z.Sampleend = 123456789012345;
    zones() = {z, zone("short.wav", 0)};
    zones()[1].Volume = -12.345678901234;
    win.instrument.mapGroups[0].Volume = -2.9151498112135;
    win.instrument.mapGroups[0].Pan = 33.333333333333;
    for (const qint64 n : {0, 1}) {
        SCOPED_TRACE(n);
        select(n);
        const QLineEdit* fields[] = {win.edtFieldSampleName, win.editFieldVolume, win.editFieldPan,
                                     win.edtSampleEnd,       win.edtGroupVolume,  win.edtGroupPan};
        for (const QLineEdit* f : fields) {
            if (!f->text().isEmpty()) {
                EXPECT_EQ(f->cursorPosition(), 0) << f->objectName().toStdString() << " " << f->text().toStdString();
            }
        }
    }
    EXPECT_TRUE(win.editFieldVolume->text().startsWith(QStringLiteral("-12.34")));
}

TEST_F(PanelDisplay, FieldsAlreadyShowingTheValueAreNotWritten)
{
    mp_Zones z = zone("Piano C3.wav", 0);
    z.RootKey = 60;
    zones() = {z};
    groups()[0].Name = "Group A";
    select(0);

    // The same group name in other letters counts as shown; a sample name,
    // a path, does not.
    win.edtFieldSampleName->setText("piano c3.WAV");
    win.edtGroupName->setText("group a");
    // Another spelling of the number does not.
    win.editFieldKeyLow->setText(" 0");

    QList<QSignalSpy*> spies;
    const QList<QLineEdit*> fields = win.form()->findChildren<QLineEdit*>();
    for (QLineEdit* f : fields)
        spies << new QSignalSpy(f, &QLineEdit::textChanged);
    win.FillWerteinZoneTab();
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = fields[i]->objectName();
        // The trigger fields are written on every fill, and the key field
        // showed its number in another form.
        const bool written = name == "editFieldKeyLow" || name == "edtFieldSampleName" ||
                             name.startsWith("edtTrigger") || name.endsWith("RangeSelectBy");
        if (!written) {
            EXPECT_EQ(spies[i]->count(), 0) << name.toStdString();
        }
    }
    EXPECT_EQ(win.editFieldKeyLow->text(), "0");
    EXPECT_EQ(win.edtFieldSampleName->text(), "Piano C3.wav");
    EXPECT_EQ(win.edtGroupName->text(), "group a");
    qDeleteAll(spies);
}

TEST_F(PanelDisplay, SamplePathLabelFollowsTheShownZone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("one"));
    QFile file(dir.filePath("one/Piano C3.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    mp_Zones a = zone("Piano C3.wav", 0);
    a.pathtosample = dir.filePath("one");
    mp_Zones b = a;
    b.pathtosample = dir.filePath("two");
    zones() = {a, b};
    Label* label = win.edtFieldFullPath;

    select(0);
    EXPECT_EQ(label->text(), dir.filePath("one/Piano C3.wav"));
    EXPECT_EQ(label->toolTip(), label->text());
    EXPECT_EQ(label->textColor(), QColor(200, 200, 200));

    // Same sample name in another folder: its own, missing, path.
    select(1);
    const QString missing = "- sample not found! - " + dir.filePath("two/Piano C3.wav");
    // Too long for the label: shortened in the middle, whole in the tool tip.
    EXPECT_TRUE(label->text().startsWith("- sample not found! - ")) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith("Piano C3.wav")) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), missing);
    EXPECT_EQ(label->textColor(), QColor(255, 50, 50));

    // No active zone: empty and red.
    select(-1);
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(label->toolTip().isEmpty());
    EXPECT_EQ(label->textColor(), QColor(255, 50, 50));
}

TEST_F(PanelDisplay, WithoutActiveZoneTheZoneFieldsStandEmpty)
{
    mp_Zones z = zone("a.wav", 0);
    z.RootKey = 60;
    z.Samplestart = 0;
    z.OneShot = true;
    z.ConstantPitch = true;
    z.ExtendedParameters = " loop_mode=one_shot pitch_keytrack=0";
    setEveryZoneValue(z);
    zones() = {z};
    select(0);
    ASSERT_TRUE(win.chkOneShot->isChecked());
    ASSERT_FALSE(win.chkOneShot->isEnabled());
    // Every field of the zone page, the ones named here among them, shows
    // a value the clear must take away.
    QWidget* page = win.PagePanel1->page(0);
    const QList<QLineEdit*> texts = page->findChildren<QLineEdit*>();
    for (QLineEdit* f : texts)
        ASSERT_FALSE(f->text().isEmpty()) << f->objectName().toStdString();

    select(-1);
    for (QLineEdit* f : {win.edtFieldSampleName, win.editFieldRootkey, win.editFieldTune,
                         win.editFieldSemi, win.editFieldKeyLow, win.editFieldKeyHigh,
                         win.editFieldVeloLow, win.editFieldVeloHigh, win.editFieldPan,
                         win.editFieldVolume, win.edtSampleStart, win.edtSampleEnd,
                         win.edtLoopStart, win.edtLoopEnd})
        ASSERT_TRUE(texts.contains(f)) << f->objectName().toStdString();
    for (QLineEdit* f : texts)
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
    ASSERT_TRUE(page->findChildren<QComboBox*>().contains(win.ZoneGroupZuordnung));
    for (QComboBox* p : page->findChildren<QComboBox*>())
        EXPECT_EQ(p->currentIndex(), -1) << p->objectName().toStdString();
    EXPECT_TRUE(win.TrggerByNone->isChecked());
    // The boxes stand as in a fresh window: unticked and enabled.
    const QList<QCheckBox*> boxes = page->findChildren<QCheckBox*>();
    for (QCheckBox* box : {win.chkOneShot, win.chkConstantPitch})
        ASSERT_TRUE(boxes.contains(box)) << box->objectName().toStdString();
    for (QCheckBox* box : boxes) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    }
    // Clearing shows, it changes nothing: the zone keeps its flags.
    EXPECT_TRUE(zones()[0].OneShot);
    EXPECT_TRUE(zones()[0].ConstantPitch);
    // The zone shown again ticks them again.
    select(0);
    EXPECT_TRUE(win.chkOneShot->isChecked());
    EXPECT_TRUE(win.chkConstantPitch->isChecked());
}

TEST_F(PanelDisplay, ExtraOpcodesDisableTheFlagBoxes)
{
    const struct {
        const char* zoneText;
        const char* groupText;
        bool constantPitchEnabled;
        bool oneShotEnabled;
    } cases[] = {
        {"", "", true, true},
        {" pitch_keytrack=0", "", false, true},
        {"", " PITCH_KEYTRACK=0", false, true},
        {" pitch_keytrack =0", "", true, true},
        {" loop_mode=one_shot", "", true, false},
        {"", " loop_mode=no_loop", true, false},
        {" loopmode=one_shot", "", true, false},
        {"", " LoopMode=one_shot", true, false},
        {" loop_modex", " loopmode", true, true},
    };
    zones() = {zone("a.wav", 0)};
    for (const auto& c : cases) {
        zones()[0].ExtendedParameters = QString::fromUtf8(c.zoneText);
        groups()[0].ExtendedParameters = QString::fromUtf8(c.groupText);
        zones()[0].OneShot = !zones()[0].OneShot;
        select(0);
        const std::string what = std::string(c.zoneText) + " | " + c.groupText;
        EXPECT_EQ(win.chkConstantPitch->isEnabled(), c.constantPitchEnabled) << what;
        EXPECT_EQ(win.chkOneShot->isEnabled(), c.oneShotEnabled) << what;
        EXPECT_EQ(win.chkOneShot->isChecked(), zones()[0].OneShot) << "a disabled box shows the flag";
        // Where the zone's own text disables a box, the save's override
        // clears its flag, and only there.
        if (!*c.groupText) {
            Instrument in = win.instrument;
            in.ZoneSamples[0].OneShot = in.ZoneSamples[0].ConstantPitch = true;
            const Instrument::FlagOverrides cleared = in.TriggerConstantPitchOverrides();
            EXPECT_EQ(cleared.oneShot[0], !c.oneShotEnabled) << what;
            EXPECT_EQ(cleared.constantPitch[0], !c.constantPitchEnabled) << what;
        }
    }
}

// ---- group page ----

TEST_F(PanelDisplay, GroupFieldsShowTheShownGroup)
{
    mp_Groups& g = groups()[1];
    g.Name = "Strings";
    g.VeloLow = 0;
    g.VeloHigh = 100;
    g.lorand = "0.25";
    g.hirand.clear();
    g.Volume = 0;
    g.Voices = 0;
    g.Pan = -12.5;
    g.TriggerOnRelease = true;
    g.ExtendedParameters = " TRIGGER=release";
    zones() = {zone("a.wav", 1)};
    showGroup(1);

    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"edtGroupName", "Strings"}, {"edtGroupVeloHi", "100"}, {"edtGroupVeloLo", "0"},
        {"edtGroupLoRand", "0.25"},  {"edtGroupHiRand", ""},    {"edtGroupVolume", ""},
        {"edtGroupVoices", ""},      {"edtGroupPan", "-12.5"},
    };
    for (const auto& r : rows) {
        auto* field = win.findChild<QLineEdit*>(QString::fromUtf8(r.name));
        ASSERT_NE(field, nullptr) << r.name;
        EXPECT_EQ(field->text(), QString::fromUtf8(r.text)) << r.name;
    }
    EXPECT_FALSE(win.chkGroupReleaseGroup->isEnabled());
    EXPECT_TRUE(win.chkGroupReleaseGroup->isChecked()) << "a disabled box shows the flag";

    // "trigger" without "=" leaves the box enabled; a nan volume is no zero.
    g.ExtendedParameters = " trigger";
    g.Volume = std::numeric_limits<double>::quiet_NaN();
    g.Voices = 16;
    showGroup(1);
    EXPECT_TRUE(win.chkGroupReleaseGroup->isEnabled());
    EXPECT_FALSE(win.edtGroupVolume->text().isEmpty());
    EXPECT_EQ(win.edtGroupVoices->text(), "16");

    // No groups at all: the group fields keep what they show.
    groups().clear();
    win.FillWerteinZoneTab();
    EXPECT_EQ(win.edtGroupName->text(), "Strings");
    EXPECT_EQ(win.panelFilledGroup, -1);
}

// ---- group trigger ----

TEST_F(PanelDisplay, TriggerDisplayShowsTheModeAndWritesNoValue)
{
    enum Mode { None, Note, Controller };
    const struct {
        qint64 note, ctrl, low, high;
        Mode mode;
        const char* texts[4]; // note, controller, low, high
    } cases[] = {
        {60, 7, 0, 127, Note, {"60", "7", "0", "127"}},
        {0, -1, -1, -1, Note, {"0", "", "", ""}},
        {-1, 1, 0, -1, Controller, {"", "1", "0", "-1"}},
        {-5, 3, 10, 20, Controller, {"-5", "3", "10", "20"}},
        {-1, -1, 10, 20, None, {"", "", "10", "20"}},
        {-1, -1, -1, -1, None, {"", "", "", ""}},
    };
    zones() = {zone("a.wav", 0)};
    for (const auto& c : cases) {
        mp_Groups& g = groups()[0];
        g.sw_last_notenr = c.note;
        g.sw_controllernr = c.ctrl;
        g.sw_controllerlow = c.low;
        g.sw_controllerhigh = c.high;
        for (qint64 n : {qint64(0), qint64(-1)}) { // with and without an active zone
            select(n);
            const std::string what = std::to_string(c.note) + "/" + std::to_string(c.ctrl);
            EXPECT_EQ(win.TrggerByNone->isChecked(), c.mode == None) << what;
            EXPECT_EQ(win.triggbymidinotenr->isChecked(), c.mode == Note) << what;
            EXPECT_EQ(win.triggerbycontroller->isChecked(), c.mode == Controller) << what;
            EXPECT_EQ(win.edtTriggerByNoteNr->text(), c.texts[0]) << what;
            EXPECT_EQ(win.edtTriggerByControllerNr->text(), c.texts[1]) << what;
            EXPECT_EQ(win.edtLoRangeSelectBy->text(), c.texts[2]) << what;
            EXPECT_EQ(win.edtHiRangeSelectBy->text(), c.texts[3]) << what;
            EXPECT_EQ(win.edtTriggerByNoteNr->isEnabled(), c.mode == Note) << what;
            EXPECT_EQ(win.edtHiRangeSelectBy->isEnabled(), c.mode == Controller) << what;
            EXPECT_EQ(win.LittleArrows16->isEnabled(), c.mode == Controller) << what;
            EXPECT_FALSE(win.TriggerParamWerdenAktualisiert);
            const mp_Groups& after = groups()[0];
            EXPECT_EQ(after.sw_last_notenr, c.note) << what;
            EXPECT_EQ(after.sw_controllernr, c.ctrl) << what;
            EXPECT_EQ(after.sw_controllerlow, c.low) << what;
            EXPECT_EQ(after.sw_controllerhigh, c.high) << what;
        }
    }
}

// A group with both a note and a controller trigger keeps both: nothing in
// the four fields differs from the group by the commit's comparison (an
// empty field stands for -1, any other text for its number), so a commit
// after the display stores nothing either.
TEST_F(PanelDisplay, GroupWithBothTriggersKeepsBothAfterBeingShown)
{
    mp_Groups& g = groups()[1];
    g.sw_last_notenr = 36;
    g.sw_controllernr = 64;
    g.sw_controllerlow = 0;
    g.sw_controllerhigh = 63;
    zones() = {zone("a.wav", 0), zone("b.wav", 1)};
    select(1);
    showGroup(0);
    showGroup(1);

    EXPECT_TRUE(win.triggbymidinotenr->isChecked());
    const mp_Groups& after = groups()[1];
    const struct {
        QLineEdit* field;
        qint64 value;
    } fields[] = {{win.edtTriggerByNoteNr, after.sw_last_notenr},
                  {win.edtTriggerByControllerNr, after.sw_controllernr},
                  {win.edtLoRangeSelectBy, after.sw_controllerlow},
                  {win.edtHiRangeSelectBy, after.sw_controllerhigh}};
    EXPECT_EQ(after.sw_last_notenr, 36);
    EXPECT_EQ(after.sw_controllernr, 64);
    EXPECT_EQ(after.sw_controllerlow, 0);
    EXPECT_EQ(after.sw_controllerhigh, 63);
    for (const auto& f : fields) {
        const QString text = f.field->text();
        EXPECT_TRUE(text.isEmpty() ? f.value == -1 : text == QString::number(f.value))
            << f.field->objectName().toStdString();
    }
    // And the instrument saves both again.
    const QString sfz = SFZTextOnly(win.instrument, Preferences{}, QString(), 1);
    EXPECT_TRUE(sfz.contains("locc64=0 hicc64=63 sw_last=36")) << sfz.toStdString();

    // Choosing the mode with its button is what leaves the other behind.
    win.triggbymidinotenr->click();
    EXPECT_TRUE(win.edtTriggerByControllerNr->text().isEmpty());
    EXPECT_EQ(win.edtTriggerByNoteNr->text(), "0");
}

// ---- group popups ----

TEST_F(PanelDisplay, RebuildFillsBothPopupsAndRedrawsOnce)
{
    groups() = {group("Piano"), group("Pad"), group("Pad")};
    win.instrument.SelectedGroup = 1;
    QSignalSpy zoneGroupChanges(win.ZoneGroupZuordnung, &PopupMenu::change);
    win.redraws = 0;
    win.CheckGroupsUndPasseFelderAn();

    EXPECT_EQ(rowsOf(win.ZoneGroupZuordnung), (QStringList{"Piano", "Pad", "Pad"}));
    EXPECT_EQ(rowsOf(win.mnuGroup), rowsOf(win.ZoneGroupZuordnung));
    EXPECT_EQ(win.mnuGroup->currentIndex(), 1);
    EXPECT_EQ(win.instrument.SelectedGroup, 1);
    EXPECT_EQ(win.redraws, 1);
    // Refilling raised nothing; the display set the row once (no active zone).
    EXPECT_EQ(zoneGroupChanges.count(), 1);
    EXPECT_EQ(win.edtGroupName->text(), "Pad");

    win.CheckGroupsUndPasseFelderAn();
    EXPECT_EQ(rowsOf(win.ZoneGroupZuordnung), (QStringList{"Piano", "Pad", "Pad"}));
    EXPECT_EQ(win.redraws, 2);
}

TEST_F(PanelDisplay, RebuildKeepsTheShownGroupWithinTheGroups)
{
    const struct {
        int groupCount;
        qint64 selected;
        qint64 expected;
    } cases[] = {{3, 5, 2}, {3, 1, 1}, {3, -1, 0}, {0, 2, 0}, {0, -1, 0}};
    for (const auto& c : cases) {
        groups().clear();
        for (int i = 0; i < c.groupCount; ++i)
            groups().push_back(group(qPrintable(QStringLiteral("G%1").arg(i))));
        win.instrument.SelectedGroup = c.selected;
        win.redraws = 0;
        win.CheckGroupsUndPasseFelderAn();
        EXPECT_EQ(win.instrument.SelectedGroup, c.expected) << c.groupCount << "/" << c.selected;
        EXPECT_EQ(win.ZoneGroupZuordnung->count(), c.groupCount);
        EXPECT_EQ(win.redraws, 1) << "the display follows every rebuild";
    }
}

TEST_F(PanelDisplay, SwitchingGroupsRedisplaysTheirFields)
{
    groups()[0].VeloHigh = 80;
    groups()[1].VeloHigh = 127;
    mp_Zones a = zone("a.wav", 0);
    a.RootKey = 48;
    zones() = {a, zone("b.wav", 1)};
    select(0);
    EXPECT_EQ(win.edtGroupName->text(), "Group 01");
    EXPECT_EQ(win.edtGroupVeloHi->text(), "80");
    EXPECT_EQ(win.editFieldRootkey->text(), "48");

    showGroup(1);
    EXPECT_EQ(win.instrument.SelectedGroup, 1);
    EXPECT_EQ(win.edtGroupName->text(), "Strings");
    EXPECT_EQ(win.edtGroupVeloHi->text(), "127");
    EXPECT_EQ(rowsOf(win.listBoxSampleNames), QStringList{"1: b.wav"});
    EXPECT_TRUE(win.editFieldRootkey->text().isEmpty());
}

// ---- page buttons ----

TEST_F(PanelDisplay, FirstPressedPageButtonWinsAndNonePressedChangesNothing)
{
    win.btnGroup->setValue(true);
    win.btnInstrument->setValue(true);
    win.btnZone->setValue(false);
    win.DreiKnoepfeAuslesenUndAnpassen();
    EXPECT_EQ(win.PagePanel1->value(), 1);
    EXPECT_TRUE(win.btnGroup->value());
    EXPECT_FALSE(win.btnInstrument->value());
    const QImage groupIcon = win.btnGroup->icon().pixmap(16, 16).toImage();

    win.btnGroup->setValue(false);
    win.DreiKnoepfeAuslesenUndAnpassen();
    EXPECT_EQ(win.PagePanel1->value(), 1);
    EXPECT_EQ(win.btnGroup->icon().pixmap(16, 16).toImage(), groupIcon);
}

// ---- texts ----

TEST(PanelTexts, NumbersAsThePanelShowsThem)
{
    EXPECT_EQ(DoubleDefaultText(-50), "-50");
    EXPECT_EQ(DoubleDefaultText(0.1), "0.1");
    EXPECT_EQ(DoubleDefaultText(-3.5), "-3.5");
    EXPECT_EQ(DoubleDefaultText(0.1 + 0.2), "0.3");
    EXPECT_TRUE(StringConvertDoubleWithZeroAsEmpty(0.0).isEmpty());
    EXPECT_TRUE(StringConvertDoubleWithZeroAsEmpty(-0.0).isEmpty());
    EXPECT_FALSE(StringConvertDoubleWithZeroAsEmpty(std::nan("")).isEmpty());
    EXPECT_EQ(StringConvertWithZeroAsEmpty(0), "");
    EXPECT_EQ(StringConvertWithZeroAsEmpty(-7), "-7");
    EXPECT_EQ(SamplePointText(0), "0");
    EXPECT_EQ(SamplePointText(-1), "");
    EXPECT_EQ(SamplePointText(-5), "");
}

} // namespace
