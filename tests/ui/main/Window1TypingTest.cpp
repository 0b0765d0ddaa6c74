// Typing into the field panel as a person types: key by key, with the commit
// timer running between the keys. The commit may store what a text reads as
// on the way, but never rewrites the field being typed in; once the field is
// left it shows what the model holds, and every pace ends as typing at once.
#include "QtPrint.h"
#include "ScriptedHost.h"
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"
#include "notenames/RootkeyNameConv.h"
#include "ui/main/PanelTexts.h"
#include "ui/main/Window1.h"
#include "ui/main/ZoneMapGeometry.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

class Window1Typing : public ::testing::Test {
protected:
    void SetUp() override
    {
        RootkeyNameConv::FillNoteListAtStart(true); // C4 = 60
        win.show();
        win.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
        // The zone map's bitmap, which the window's opening makes: the panel
        // is filled only with it.
        win.offscreenCanvas1 = QImage(win.Canvas1->size(), QImage::Format_RGB32);
        reset();
    }

    // Group A, its zones 0 (selected) and 1; the panel filled from them.
    void reset()
    {
        Instrument& in = win.instrument;
        in.mapGroups.clear();
        mp_Groups g = Instrument::defaultGroup();
        g.Name = QStringLiteral("A");
        g.VeloLow = 0;
        g.VeloHigh = 127;
        g.Volume = -6;
        g.Pan = 10;
        g.Voices = 8;
        g.sw_last_notenr = 64;
        g.sw_controllernr = -1;
        g.sw_controllerlow = -1;
        g.sw_controllerhigh = -1;
        in.mapGroups.push_back(g);
        in.ZoneSamples.clear();
        for (int i = 0; i < 2; ++i) {
            mp_Zones z;
            z.Samplename = QStringLiteral("zone%1.wav").arg(i);
            z.RootKey = 60;
            z.KeyLow = 60;
            z.KeyHigh = 63;
            z.VeloLow = 10;
            z.VeloHigh = 120;
            z.TuneOffset = 7;
            z.SemitoneOffset = 2;
            z.Volume = -6;
            z.pan = 10;
            z.Samplestart = 100;
            z.Sampleend = 5000;
            z.loopstart = 200;
            z.loopend = 4000;
            if (i == 1) { // beside zone 0 on the map
                z.KeyLow = 20;
                z.KeyHigh = 30;
            }
            z.GroupNumber = 0;
            z.Selected = i == 0;
            in.ZoneSamples.push_back(z);
        }
        in.SelectedGroup = 0;
        win.CheckGroupsUndPasseFelderAn();
    }

    mp_Zones& zone(size_t i = 0) { return win.instrument.ZoneSamples[i]; }
    mp_Groups& group() { return win.instrument.mapGroups[0]; }

    TextField* field(const char* name)
    {
        auto* f = win.findChild<TextField*>(QLatin1String(name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    // The field's page shown and the focus in the field, its text selected
    // (what is typed replaces it) or the caret at its end.
    void enter(TextField* f, bool selectAll)
    {
        for (int i = 0; i < win.PagePanel1->count(); ++i)
            if (win.PagePanel1->page(i)->isAncestorOf(f))
                win.PagePanel1->setValue(i);
        f->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(f->hasFocus());
        if (selectAll)
            f->selectAll();
        else
            QTest::keyClick(f, Qt::Key_End);
    }

    // One key: "\b" is Backspace.
    static void type(TextField* f, QChar c)
    {
        if (c == u'\b')
            QTest::keyClick(f, Qt::Key_Backspace);
        else
            QTest::keyClicks(f, QString(c));
    }

    // What the model holds for a field, as text.
    QString model(const QString& name)
    {
        const mp_Zones& z = zone();
        const mp_Groups& g = group();
        const std::map<QString, std::function<QString()>> values = {
            {"edtFieldSampleName", [&] { return z.Samplename; }},
            {"editFieldRootkey", [&] { return QString::number(z.RootKey); }},
            {"editFieldTune", [&] { return QString::number(z.TuneOffset); }},
            {"editFieldSemi", [&] { return QString::number(z.SemitoneOffset); }},
            {"editFieldVolume", [&] { return DoubleDefaultText(z.Volume); }},
            {"editFieldPan", [&] { return DoubleDefaultText(z.pan); }},
            {"editFieldKeyLow", [&] { return QString::number(z.KeyLow); }},
            {"editFieldKeyHigh", [&] { return QString::number(z.KeyHigh); }},
            {"editFieldVeloLow", [&] { return QString::number(z.VeloLow); }},
            {"editFieldVeloHigh", [&] { return QString::number(z.VeloHigh); }},
            {"edtSampleStart", [&] { return QString::number(z.Samplestart); }},
            {"edtSampleEnd", [&] { return QString::number(z.Sampleend); }},
            {"edtLoopStart", [&] { return QString::number(z.loopstart); }},
            {"edtLoopEnd", [&] { return QString::number(z.loopend); }},
            {"edtGroupName", [&] { return g.Name; }},
            {"edtGroupVolume", [&] { return DoubleDefaultText(g.Volume); }},
            {"edtGroupPan", [&] { return DoubleDefaultText(g.Pan); }},
            {"edtGroupVoices", [&] { return QString::number(g.Voices); }},
            {"edtGroupVeloLo", [&] { return QString::number(g.VeloLow); }},
            {"edtGroupVeloHi", [&] { return QString::number(g.VeloHigh); }},
            {"edtGroupLoRand", [&] { return g.lorand; }},
            {"edtGroupHiRand", [&] { return g.hirand; }},
            {"edtTriggerByNoteNr", [&] { return QString::number(g.sw_last_notenr); }},
            {"edtHiRangeSelectBy", [&] { return QString::number(g.sw_controllerhigh); }},
        };
        const auto it = values.find(name);
        EXPECT_NE(it, values.end()) << name.toStdString();
        return it == values.end() ? QString() : it->second();
    }

    Window1 win;
};

// How the keys come: all at once (no commit in between), pasted, with a
// commit between every two keys, or at a person's pace with the timer running.
enum class Pace { AtOnce, Pasted, TickPerKey, Real };

struct TypedCase {
    const char* field;
    std::function<void(Instrument&)> before; // the model before the panel is filled
    const char* keys;                        // "\b" Backspace; erase: typed at the text's end
    const char* stored;                      // the model value's text once the field is left
    const char* shown;                       // the field's text once left
    bool erase = false;
    const char* zoneText = nullptr; // the zone's extra text once left, where it matters
    const char* groupName = nullptr; // the group's name once left, where it matters
};

void keys(Instrument& in, qint64 low, qint64 high)
{
    in.ZoneSamples[0].KeyLow = low;
    in.ZoneSamples[0].KeyHigh = high;
}

void velocities(Instrument& in, qint64 low, qint64 high)
{
    in.ZoneSamples[0].VeloLow = low;
    in.ZoneSamples[0].VeloHigh = high;
}

void groupVelocities(Instrument& in, qint64 low, qint64 high)
{
    in.mapGroups[0].VeloLow = low;
    in.mapGroups[0].VeloHigh = high;
}

// Zone 0 as the open leaves a pedal layer that no note plays.
void noNote(Instrument& in)
{
    mp_Zones& z = in.ZoneSamples[0];
    z.RootKey = z.KeyLow = z.KeyHigh = 60;
    z.ExtendedParameters = QStringLiteral(" key=-1 on_locc64=64");
}

// The group named as the open names it, velocities low..high.
std::function<void(Instrument&)> named(const char* name, qint64 low, qint64 high)
{
    return [=](Instrument& in) {
        groupVelocities(in, low, high);
        in.mapGroups[0].Name = QString::fromUtf8(name);
    };
}

void controllerTrigger(Instrument& in)
{
    mp_Groups& g = in.mapGroups[0];
    g.sw_last_notenr = -1;
    g.sw_controllernr = 1;
    g.sw_controllerlow = 0;
    g.sw_controllerhigh = 127;
}

// Zone keys 60..63, velocities 10..120, tune 7, semi 2, volume -6, pan 10,
// points 100, 5000, 200, 4000; group velocities 0..127, volume -6, pan 10,
// voices 8, trigger note 64.
const TypedCase kCases[] = {
    {"editFieldVolume", {}, "-5", "-5", "-5"},
    {"editFieldVolume", {}, "0.05", "0.05", "0.05"},
    {"editFieldVolume", {}, "0,5", "0.5", "0.5"},
    {"editFieldVolume", {}, ".0", "0", ""},
    {"editFieldVolume", {}, "0", "0", ""},
    {"editFieldTune", {}, "-5", "-5", "-5"},
    {"editFieldSemi", {}, "-12", "-12", "-12"},
    {"editFieldPan", {}, "-0.5", "-0.5", "-0.5"},
    {"editFieldRootkey", {}, "c#4", "61", "61"},
    {"editFieldKeyHigh", {}, "55", "60", "60"},
    {"editFieldKeyHigh", [](Instrument& in) { keys(in, 80, 90); }, "95", "95", "95"},
    {"editFieldKeyHigh", [](Instrument& in) { keys(in, 36, 40); }, "c#4", "61", "61"},
    {"editFieldKeyHigh", [](Instrument& in) { keys(in, 24, 49); }, "\b\b60", "60", "60", true},
    {"editFieldKeyLow", [](Instrument& in) { keys(in, 36, 61); }, "d2", "38", "38"},
    {"editFieldKeyLow", {}, "-5", "0", "0"},
    {"editFieldVeloHigh", {}, "63", "63", "63"},
    {"editFieldVeloHigh", [](Instrument& in) { velocities(in, 20, 30); }, "100", "100", "100"},
    {"editFieldVeloHigh", [](Instrument& in) { velocities(in, 36, 40); }, "c#4", "61", "61"},
    {"editFieldVeloLow", {}, "5", "5", "5"},
    {"edtSampleStart", {}, "1,5", "1", "1"},
    {"edtSampleEnd", {}, "-5", "-5", ""},
    {"edtLoopStart", {}, "1e3", "1000", "1000"},
    {"edtLoopEnd", {}, "\b\b\b\b", "-1", "", true},
    {"edtFieldSampleName", {}, "new.wav ", "new.wav", "new.wav"},
    {"edtFieldSampleName", {}, "Zone0.WAV", "Zone0.WAV", "Zone0.WAV"}, // a path: its case is its own
    {"edtGroupVolume", {}, "-1.5", "-1.5", "-1.5"},
    {"edtGroupVolume", {}, "0.05", "0.05", "0.05"},
    {"edtGroupPan", {}, "-0.25", "-0.25", "-0.25"},
    {"edtGroupPan", {}, "0,5", "0.5", "0.5"},
    {"edtGroupVoices", {}, "-3", "0", ""},
    {"edtGroupVoices", {}, "12", "12", "12"},
    {"edtGroupVeloHi", [](Instrument& in) { groupVelocities(in, 10, 127); }, "63", "63", "63"},
    {"edtGroupVeloHi", [](Instrument& in) { groupVelocities(in, 20, 127); }, "100", "100", "100"},
    {"edtGroupVeloHi", [](Instrument& in) { groupVelocities(in, 36, 127); }, "c#4", "61", "61"},
    {"edtGroupVeloLo", {}, "5", "5", "5"},
    {"edtGroupName", {}, "Soft ", "Soft ", "Soft "},
    {"edtGroupLoRand", {}, "0.25", "0.25", "0.25"},
    {"edtTriggerByNoteNr", {}, "c#4", "61", "61"},
    {"edtTriggerByNoteNr", {}, "-5", "0", "0"},
    {"edtHiRangeSelectBy", controllerTrigger, "100", "100", "100"},
    // Keys typed into a zone no note plays make it play on them; keys typed
    // back to what they were, or a root, leave it to no note, which shows no
    // key range.
    {"editFieldKeyHigh", noNote, "72", "72", "72", false, " on_locc64=64"},
    {"editFieldKeyLow", noNote, "d2", "38", "38", false, " on_locc64=64"},
    {"editFieldKeyLow", noNote, "60", "60", "", false, " key=-1 on_locc64=64"},
    {"editFieldKeyLow", noNote, "\b\b60", "60", "", true, " key=-1 on_locc64=64"},
    {"editFieldRootkey", noNote, "64", "64", "64", false, " key=-1 on_locc64=64"},
    // A typed velocity rewrites the numbers of the name the open made, at
    // every step of the typing; a name of any other form, or with other
    // numbers, stays.
    {"edtGroupVeloLo", named("Group 1 LoVel: 0 HiVel: 127", 0, 127), "5", "5", "5", false, nullptr,
     "Group 1 LoVel: 5 HiVel: 127"},
    {"edtGroupVeloHi", named("Group 1 LoVel: 20 HiVel: 127", 20, 127), "100", "100", "100", false, nullptr,
     "Group 1 LoVel: 20 HiVel: 100"},
    {"edtGroupVeloHi", named("Group 3 LoVel: 36 HiVel: 127 - Release", 36, 127), "c#4", "61", "61", false, nullptr,
     "Group 3 LoVel: 36 HiVel: 61 - Release"},
    {"edtGroupVeloLo", named("Group 2 LoVel: 10 HiVel: 90", 10, 90), "\b\b64", "64", "64", true, nullptr,
     "Group 2 LoVel: 64 HiVel: 90"},
    {"edtGroupVeloLo", named("Group 1 LoVel: 0 HiVel: 127 soft", 0, 127), "5", "5", "5", false, nullptr,
     "Group 1 LoVel: 0 HiVel: 127 soft"},
    {"edtGroupVeloLo", named("group 1 lovel: 0 hivel: 127", 0, 127), "5", "5", "5", false, nullptr,
     "group 1 lovel: 0 hivel: 127"},
    {"edtGroupVeloLo", named("Group 1 LoVel: 10 HiVel: 127", 0, 127), "5", "5", "5", false, nullptr,
     "Group 1 LoVel: 10 HiVel: 127"},
};

// The few cases also typed at a slow pace (1), or at two (2).
int slowPaces(const TypedCase& c)
{
    const QLatin1String field(c.field);
    const QString keys = QString::fromUtf8(c.keys);
    if (field == "editFieldKeyHigh" && (keys == "55" || c.erase))
        return 2;
    if ((field == "editFieldKeyHigh" && keys == "c#4") || keys == "-1.5" || (c.groupName && keys == "100"))
        return 1;
    return 0;
}

TEST_F(Window1Typing, EveryPaceEndsAsTypingAtOnce)
{
    struct Run {
        Pace pace;
        int ms;
    };
    for (const TypedCase& c : kCases) {
        std::vector<Run> runs = {{Pace::AtOnce, 0}, {Pace::Pasted, 0}, {Pace::TickPerKey, 0}, {Pace::Real, 5}};
        if (slowPaces(c) > 0)
            runs.push_back({Pace::Real, 150});
        if (slowPaces(c) > 1)
            runs.push_back({Pace::Real, 300});
        for (const Run& run : runs) {
            const QString keys = QString::fromUtf8(c.keys);
            SCOPED_TRACE(testing::Message() << c.field << " typed '" << keys.toStdString() << "' pace "
                                            << int(run.pace) << " " << run.ms << " ms");
            const bool timed = run.pace == Pace::Real;
            win.setTimerEnabled(false); // the panel filled without a tick
            reset();
            if (c.before) {
                c.before(win.instrument);
                win.CheckGroupsUndPasseFelderAn();
            }
            TextField* f = field(c.field);
            ASSERT_NE(f, nullptr);
            if (timed)
                win.setTimerEnabled(true);
            ASSERT_EQ(win.Timer1->isActive(), timed);
            enter(f, !c.erase);
            if (run.pace == Pace::Pasted) {
                // The text the keys leave, pasted over the whole field.
                QString text = c.erase ? f->text() : QString();
                for (QChar k : keys) {
                    if (k == u'\b')
                        text.chop(1);
                    else
                        text.append(k);
                }
                f->selectAll();
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
            } else {
                for (QChar k : keys) {
                    type(f, k);
                    if (run.pace == Pace::TickPerKey)
                        win.Timer1_Action(win.Timer1);
                    else if (run.pace == Pace::Real)
                        QTest::qWait(run.ms);
                }
            }
            QTest::keyClick(f, Qt::Key_Tab);
            EXPECT_FALSE(f->hasFocus());
            win.Timer1_Action(win.Timer1); // the next tick changes nothing more
            EXPECT_EQ(model(QLatin1String(c.field)), QString::fromUtf8(c.stored));
            EXPECT_EQ(f->text(), QString::fromUtf8(c.shown));
            if (c.zoneText) {
                EXPECT_EQ(zone().ExtendedParameters, QString::fromUtf8(c.zoneText));
            }
            if (c.groupName) {
                // The name field and both popups show the name the model holds.
                const QString name = QString::fromUtf8(c.groupName);
                EXPECT_EQ(group().Name, name);
                EXPECT_EQ(field("edtGroupName")->text(), name);
                EXPECT_EQ(win.mnuGroup->itemText(0), name);
                EXPECT_EQ(win.ZoneGroupZuordnung->itemText(0), name);
            }
            if (!timed)
                win.setTimerEnabled(true);
        }
    }
}

// A sample name changed elsewhere only in its letter case (a rename of the
// file on disk) is shown as it now is, and the next tick keeps it.
TEST_F(Window1Typing, ASampleNameChangedOnlyInCaseIsShownAsItIs)
{
    zone().Samplename = QStringLiteral("ZONE0.wav");
    win.CheckGroupsUndPasseFelderAn();
    EXPECT_EQ(field("edtFieldSampleName")->text(), QStringLiteral("ZONE0.wav"));
    win.Timer1_Action(win.Timer1);
    EXPECT_EQ(zone().Samplename, QStringLiteral("ZONE0.wav"));
}

// Leaving commits the last keys at once and shows the model, however the
// field is left; the next tick is not waited for.
TEST_F(Window1Typing, LeavingCommitsTheTextAndShowsTheModelValue)
{
    const std::vector<std::pair<const char*, std::function<void(TextField*)>>> ways = {
        {"Tab", [](TextField* f) { QTest::keyClick(f, Qt::Key_Tab); }},
        {"Return", [](TextField* f) { QTest::keyClick(f, Qt::Key_Return); }},
        {"Enter", [](TextField* f) { QTest::keyClick(f, Qt::Key_Enter); }},
        {"a click on another field",
         [this](TextField*) { QTest::mouseClick(win.editFieldTune, Qt::LeftButton); }},
        {"the group page", [this](TextField*) {
             win.btnGroup->setValue(false);
             win.btnGroup->click();
             ASSERT_EQ(win.PagePanel1->value(), 1);
         }},
        {"a click on its zone in the map", [this](TextField*) {
             const ZoneMapGeometry::Geometry g(win.Canvas1->size());
             const QPoint p = ZoneMapGeometry::zoneRect(60, 60, 60, 60, g).center();
             QTest::mouseClick(win.Canvas1, Qt::LeftButton, {}, p);
         }},
    };
    win.setTimerEnabled(false); // only leaving commits
    for (const auto& [how, leave] : ways) {
        SCOPED_TRACE(how);
        reset();
        win.PagePanel1->setValue(0);
        TextField* f = win.editFieldKeyHigh;
        enter(f, true);
        QTest::keyClicks(f, "c#4");
        leave(f);
        EXPECT_EQ(zone().KeyHigh, 61);
        EXPECT_EQ(f->text(), "61");
        EXPECT_EQ(win.edtKeyRangeHi->text(), RootkeyNameConv::NoteNr2NoteName(61)) << "the label follows";

        reset();
        win.PagePanel1->setValue(0);
        enter(f, true);
        QTest::keyClicks(f, "55"); // over a low key of 60
        leave(f);
        EXPECT_EQ(zone().KeyHigh, 60);
        EXPECT_EQ(f->text(), "60");
    }
    win.setTimerEnabled(true);
}

// A redraw while a field is typed in (the commit's, or one another window
// asks for) keeps the typed text and shows every other field anew.
TEST_F(Window1Typing, TheRedrawKeepsTheTypedTextAndShowsTheOtherFields)
{
    TextField* f = win.editFieldKeyHigh;
    enter(f, true);
    QTest::keyClicks(f, "5");
    QTest::qWait(250);
    EXPECT_EQ(zone().KeyHigh, 60) << "stored as the text reads, raised to the low key";
    EXPECT_EQ(f->text(), "5");

    // Another window changes the zone; the next tick shows that.
    zone().Volume = -3;
    zone().TuneOffset = -20;
    QTest::qWait(250);
    EXPECT_EQ(win.editFieldVolume->text(), "-3");
    EXPECT_EQ(win.editFieldTune->text(), "-20");
    EXPECT_EQ(f->text(), "5");

    zone().pan = 30;
    win.RefreshZoneImage();
    EXPECT_EQ(win.editFieldPan->text(), "30");
    EXPECT_EQ(f->text(), "5");
    EXPECT_TRUE(f->hasFocus());

    QTest::keyClicks(f, "5");
    QTest::qWait(250);
    EXPECT_EQ(f->text(), "55");
    QTest::keyClick(f, Qt::Key_Tab);
    EXPECT_EQ(zone().KeyHigh, 60);
    EXPECT_EQ(f->text(), "60");
    EXPECT_DOUBLE_EQ(zone().Volume, -3) << "what another window stored stays";
}

// Another zone chosen while a field is typed in: the typed text goes into the
// zone the panel was filled from, never into the new one, which the field
// then shows.
TEST_F(Window1Typing, AnotherZoneChosenWhileTypingTakesNothingOfTheOldText)
{
    zone(1).RootKey = 40;
    // By a click on the zone list, which takes the focus.
    TextField* f = win.editFieldRootkey;
    enter(f, true);
    QTest::keyClicks(f, "7");
    QTest::qWait(150);
    QTest::keyClicks(f, "2");
    QListWidget* list = win.listBoxSampleNames;
    ASSERT_EQ(list->count(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::qWait(250);
    ASSERT_EQ(win.instrument.GetActiveSamplezoneNumber(), 1);
    EXPECT_EQ(zone(0).RootKey, 72);
    EXPECT_EQ(zone(1).RootKey, 40);
    EXPECT_EQ(f->text(), "40");

    // By another window, the field keeping the focus.
    reset();
    zone(1).RootKey = 40;
    enter(f, true);
    QTest::keyClicks(f, "7");
    QTest::qWait(150);
    QTest::keyClicks(f, "2");
    zone(0).Selected = false;
    zone(1).Selected = true;
    win.RefreshZoneImage();
    QTest::qWait(250);
    EXPECT_EQ(zone(0).RootKey, 7) << "the tick before the choice stored the text as it read";
    EXPECT_EQ(zone(1).RootKey, 40);
    EXPECT_EQ(f->text(), "40");
    QTest::keyClick(f, Qt::Key_Tab);
    EXPECT_EQ(zone(1).RootKey, 40);
    EXPECT_EQ(f->text(), "40");
}

// A zone no note plays given keys in the panel shows on the map and in the
// list as it plays now, and the saved text plays it on those keys: its key
// line is no longer written behind them.
TEST_F(Window1Typing, KeysTypedIntoAZoneNoNotePlaysPlayItThere)
{
    noNote(win.instrument);
    win.CheckGroupsUndPasseFelderAn();
    QListWidget* list = win.listBoxSampleNames;
    ASSERT_EQ(list->item(0)->text(), QStringLiteral("0: zone0.wav (no note plays it)"));
    TextField* f = win.editFieldKeyHigh;
    enter(f, true);
    for (QChar k : QStringLiteral("72")) {
        type(f, k);
        QTest::qWait(120);
    }
    QTest::keyClick(f, Qt::Key_Tab);
    win.Timer1_Action(win.Timer1);
    EXPECT_FALSE(win.instrument.playsOnNoNote(zone()));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("0: zone0.wav"));

    const QString text = SFZTextOnly(win.instrument, Preferences{}, {}, -1);
    ScriptedHost host;
    Instrument reopened{&host};
    ASSERT_TRUE(OpenSFZText(reopened, QStringLiteral("/nowhere/i.sfz"), text, Preferences{}));
    ASSERT_EQ(reopened.ZoneSamples.size(), 2u);
    const mp_Zones& z = reopened.ZoneSamples[0];
    EXPECT_FALSE(reopened.playsOnNoNote(z)) << text.toStdString();
    EXPECT_EQ(z.KeyLow, 60);
    EXPECT_EQ(z.KeyHigh, 72);
    EXPECT_TRUE(z.ExtendedParameters.contains(QLatin1String("on_locc64=64"))) << text.toStdString();
}

// A zone its key line leaves to no note shows no key range on its page, and
// the empty fields, left alone, store nothing; keys typed in show the range.
TEST_F(Window1Typing, AZoneNoNotePlaysShowsNoKeyRange)
{
    noNote(win.instrument);
    zone().KeyLow = 40;
    win.CheckGroupsUndPasseFelderAn();
    EXPECT_EQ(win.editFieldKeyLow->text(), QString());
    EXPECT_EQ(win.editFieldKeyHigh->text(), QString());
    for (int tick = 0; tick < 3; ++tick)
        win.Timer1_Action(win.Timer1);
    EXPECT_EQ(zone().KeyLow, 40);
    EXPECT_EQ(zone().KeyHigh, 60);
    EXPECT_TRUE(win.instrument.playsOnNoNote(zone()));

    TextField* f = win.editFieldKeyHigh;
    enter(f, true);
    for (QChar k : QStringLiteral("72")) {
        type(f, k);
        QTest::qWait(120);
    }
    QTest::keyClick(f, Qt::Key_Tab);
    for (int tick = 0; tick < 3; ++tick)
        win.Timer1_Action(win.Timer1);
    EXPECT_FALSE(win.instrument.playsOnNoNote(zone()));
    EXPECT_EQ(zone().KeyLow, 40);
    EXPECT_EQ(zone().KeyHigh, 72);
    EXPECT_EQ(win.editFieldKeyLow->text(), QStringLiteral("40"));
}

// A command right after the last key, before the next tick, acts on what was
// typed: a menu item or its shortcut, and a tool bar button, which takes no
// focus and so does not leave the field.
TEST_F(Window1Typing, ACommandRightAfterTheLastKeyActsOnWhatWasTyped)
{
    win.setTimerEnabled(false); // no tick between the last key and the command
    TextField* f = win.editFieldRootkey;
    enter(f, true);
    QTest::keyClicks(f, "72");
    ASSERT_TRUE(win.runMenuHandler(QStringLiteral("ToolsFixkeyrangestorootkey"), 0));
    EXPECT_EQ(zone().RootKey, 72);
    EXPECT_EQ(zone().KeyLow, 72);
    EXPECT_EQ(zone().KeyHigh, 72);

    reset();
    enter(win.editFieldVolume, true);
    QTest::keyClicks(win.editFieldVolume, "-5");
    win.btnNewGroup->click(); // its window opens without waiting
    EXPECT_DOUBLE_EQ(zone().Volume, -5);
    if (QWidget* dialog = QApplication::activeModalWidget())
        dialog->close();
    win.setTimerEnabled(true);
}

// The arrow keys, the arrow buttons and drags step the focused field as
// before: the commit brings a step beyond the field's range back into it.
TEST_F(Window1Typing, StepsInAFieldBeingTypedInAreStillBroughtIntoRange)
{
    TextField* f = win.editFieldKeyHigh;
    enter(f, true);
    QTest::keyClicks(f, "127");
    QTest::qWait(150);
    win.LittleArrows3->upButton()->click();
    EXPECT_EQ(f->text(), "128");
    QTest::qWait(250);
    EXPECT_EQ(zone().KeyHigh, 127);
    EXPECT_EQ(f->text(), "127");
    EXPECT_TRUE(f->hasFocus());

    QTest::keyClick(f, Qt::Key_Down);
    QTest::qWait(250);
    EXPECT_EQ(zone().KeyHigh, 126);
    EXPECT_EQ(f->text(), "126");
}

// A note name typed key by key, the timer running between the keys: the
// label beside the field names the note the text reads as after every key,
// as it does for digits, while the zone already holds it.
TEST_F(Window1Typing, NoteNameLabelsFollowANoteNameAsItIsTyped)
{
    const struct {
        const char* field;
        const char* label;
        const char* keys;
        std::vector<const char*> labels; // after each key
        const char* stored;
    } cases[] = {
        {"editFieldRootkey", "statTxt_RootKey", "c#4", {"c-1", "c-1", "c#4"}, "61"},
        {"editFieldRootkey", "statTxt_RootKey", "g9", {"c-1", "g9"}, "127"},
        {"editFieldKeyLow", "edtKeyRangeLow", "d#4", {"c-1", "c-1", "d#4"}, "63"},
        {"editFieldKeyHigh", "edtKeyRangeHi", "g9", {"c-1", "g9"}, "127"},
        {"editFieldKeyHigh", "edtKeyRangeHi", "d#4", {"c-1", "c-1", "d#4"}, "63"},
        {"editFieldKeyHigh", "edtKeyRangeHi", "63", {"f#-1", "d#4"}, "63"},
        {"edtTriggerByNoteNr", "stTxt_GroupNoteNr", "c#4", {"c-1", "c-1", "c#4"}, "61"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " typed " << c.keys);
        reset();
        TextField* f = field(c.field);
        auto* label = win.findChild<QLabel*>(QLatin1String(c.label));
        ASSERT_NE(f, nullptr);
        ASSERT_NE(label, nullptr);
        enter(f, true);
        const QString keys = QString::fromUtf8(c.keys);
        ASSERT_EQ(size_t(keys.size()), c.labels.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            type(f, keys[i]);
            QTest::qWait(150); // a tick of the commit timer comes between the keys
            EXPECT_EQ(f->text(), keys.left(i + 1)) << "the field typed in keeps its text";
            EXPECT_EQ(label->text(), QString::fromUtf8(c.labels[size_t(i)])) << "after key " << i + 1;
        }
        EXPECT_EQ(model(QLatin1String(c.field)), QString::fromUtf8(c.stored));
        QTest::keyClick(f, Qt::Key_Tab);
        EXPECT_EQ(f->text(), QString::fromUtf8(c.stored));
        EXPECT_EQ(label->text(), QString::fromUtf8(c.labels.back()));
    }
}

// A line break pasted into a name field (the group name takes it as a blank)
// is the user's text like any other: a redraw before the field is left keeps
// it, and leaving stores it.
TEST_F(Window1Typing, APastedLineBreakInANameStaysAsPastedThroughARedraw)
{
    win.setTimerEnabled(false); // the redraw comes before any tick
    for (const char* name : {"edtGroupName", "edtFieldSampleName"}) {
        SCOPED_TRACE(name);
        reset();
        TextField* f = field(name);
        ASSERT_NE(f, nullptr);
        enter(f, true);
        QGuiApplication::clipboard()->setText(QStringLiteral("Soft\nLoud"));
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        const QString pasted = f->text();
        ASSERT_TRUE(pasted.startsWith(QLatin1String("Soft")) && pasted.endsWith(QLatin1String("Loud")))
            << pasted.toStdString();
        win.RefreshZoneImage(); // as another window asks for
        EXPECT_EQ(f->text(), pasted);
        QTest::keyClick(f, Qt::Key_Tab);
        EXPECT_EQ(model(QLatin1String(name)), pasted.trimmed());
    }
    win.setTimerEnabled(true);
}

// The field's context menu takes the focus for a moment: the field is not
// left, so nothing is committed and its text stays, while the menu is open
// and after it closes.
TEST_F(Window1Typing, AContextMenuOverAFieldTypedInNeitherCommitsNorRewritesIt)
{
    win.setTimerEnabled(false); // only leaving commits
    TextField* f = win.editFieldRootkey;
    enter(f, true);
    QTest::keyClicks(f, "7");
    const QPoint at(5, f->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f->mapToGlobal(at));
    QApplication::sendEvent(f, &event);
    QApplication::processEvents();
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr) << "the field's menu is open";
    EXPECT_EQ(zone().RootKey, 60) << "nothing committed while the menu is open";
    EXPECT_EQ(f->text(), "7");
    menu->close();
    QApplication::processEvents();
    EXPECT_TRUE(f->hasFocus());
    EXPECT_EQ(zone().RootKey, 60);
    EXPECT_EQ(f->text(), "7");
    EXPECT_TRUE(f->isModified()) << "still the user's text";
    QTest::keyClicks(f, "2");
    QTest::keyClick(f, Qt::Key_Tab);
    EXPECT_EQ(zone().RootKey, 72);
    win.setTimerEnabled(true);
}

} // namespace
