// Arrow keys, vertical drags and the arrow buttons of every numeric field of
// the panel, with the commit timer running between the steps: an upward step
// never lowers the value and a downward one never raises it. Inside the step
// limits a step ends where it always did; a value beyond them is never pulled
// onto them.
#include "notenames/RootkeyNameConv.h"
#include "ui/main/Window1.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace {

struct StepField {
    const char* name;
    bool decimal;
    double lo, hi;             // the limits of its arrow keys and drags
    double commitLo, commitHi; // the range the commit stores
    UpDownArrows* Window1::*arrows;
    void (*set)(Instrument&, double); // the value, its partner out of the way
    double (*get)(const Instrument&);
    std::vector<double> values;       // inside, at and beyond the step limits
    std::vector<double> dragValues;   // a drag starts from these
};

mp_Zones& z0(Instrument& in) { return in.ZoneSamples[0]; }
const mp_Zones& z0(const Instrument& in) { return in.ZoneSamples[0]; }
mp_Groups& g0(Instrument& in) { return in.mapGroups[0]; }
const mp_Groups& g0(const Instrument& in) { return in.mapGroups[0]; }

void controllerMode(Instrument& in)
{
    g0(in).sw_last_notenr = -1;
    g0(in).sw_controllernr = 1;
    g0(in).sw_controllerlow = 0;
    g0(in).sw_controllerhigh = 127;
}

// clang-format off
const StepField kFields[] = {
    {"editFieldRootkey", false, 0, 127, 0, 127, &Window1::LittleArrows1,
     [](Instrument& in, double v) { z0(in).RootKey = qint64(v); },
     [](const Instrument& in) { return double(z0(in).RootKey); }, {60, 0, 127}, {0, 127}},
    {"editFieldKeyLow", false, 0, 127, 0, 127, &Window1::LittleArrows2,
     [](Instrument& in, double v) { z0(in).KeyLow = qint64(v); z0(in).KeyHigh = 127; },
     [](const Instrument& in) { return double(z0(in).KeyLow); }, {60, 0, 127}, {0, 127}},
    {"editFieldKeyHigh", false, 0, 127, 0, 127, &Window1::LittleArrows3,
     [](Instrument& in, double v) { z0(in).KeyLow = 0; z0(in).KeyHigh = qint64(v); },
     [](const Instrument& in) { return double(z0(in).KeyHigh); }, {60, 0, 127}, {0, 127}},
    {"editFieldVeloLow", false, 0, 127, 0, 127, &Window1::LittleArrows4,
     [](Instrument& in, double v) { z0(in).VeloLow = qint64(v); z0(in).VeloHigh = 127; },
     [](const Instrument& in) { return double(z0(in).VeloLow); }, {60, 0, 127}, {0, 127}},
    {"editFieldVeloHigh", false, 0, 127, 0, 127, &Window1::LittleArrows5,
     [](Instrument& in, double v) { z0(in).VeloLow = 0; z0(in).VeloHigh = qint64(v); },
     [](const Instrument& in) { return double(z0(in).VeloHigh); }, {60, 0, 127}, {0, 127}},
    {"editFieldTune", false, -50, 50, -100, 100, &Window1::LittleArrows6,
     [](Instrument& in, double v) { z0(in).TuneOffset = qint64(v); },
     [](const Instrument& in) { return double(z0(in).TuneOffset); },
     {7, -50, 50, -75, 75, -100, 100}, {-50, 50, -75, 75}},
    {"editFieldSemi", false, -50, 50, -127, 127, &Window1::LittleArrows7,
     [](Instrument& in, double v) { z0(in).SemitoneOffset = qint64(v); },
     [](const Instrument& in) { return double(z0(in).SemitoneOffset); },
     {2, -50, 50, -60, 60, -127, 127}, {-50, 50, -60, 60}},
    {"editFieldVolume", true, -127, 127, -144, 50, &Window1::LittleArrows8,
     [](Instrument& in, double v) { z0(in).Volume = v; },
     [](const Instrument& in) { return z0(in).Volume; }, {-6.5, -127, 50, -127.5, -144}, {-127, -144, 50}},
    {"editFieldPan", true, -100, 100, -100, 100, &Window1::LittleArrows9,
     [](Instrument& in, double v) { z0(in).pan = v; },
     [](const Instrument& in) { return z0(in).pan; }, {10.5, -100, 100}, {-100, 100}},
    {"edtGroupVolume", true, -127, 127, -144, 50, &Window1::LittleArrows10,
     [](Instrument& in, double v) { g0(in).Volume = v; },
     [](const Instrument& in) { return g0(in).Volume; }, {-6, -127, 50, -140, -144}, {-127, -140, 50}},
    {"edtGroupPan", true, -100, 100, -100, 100, &Window1::LittleArrows11,
     [](Instrument& in, double v) { g0(in).Pan = v; },
     [](const Instrument& in) { return g0(in).Pan; }, {10, -100, 100}, {-100, 100}},
    {"edtGroupVeloLo", false, 0, 127, 0, 127, &Window1::LittleArrows12,
     [](Instrument& in, double v) { g0(in).VeloLow = qint64(v); g0(in).VeloHigh = 127; },
     [](const Instrument& in) { return double(g0(in).VeloLow); }, {60, 0, 127}, {0, 127}},
    {"edtGroupVeloHi", false, 0, 127, 0, 127, &Window1::LittleArrows13,
     [](Instrument& in, double v) { g0(in).VeloLow = 0; g0(in).VeloHigh = qint64(v); },
     [](const Instrument& in) { return double(g0(in).VeloHigh); }, {60, 0, 127}, {0, 127}},
    {"edtGroupVoices", false, 0, 127, 0, 100, &Window1::LittleArrows14,
     [](Instrument& in, double v) { g0(in).Voices = qint64(v); },
     [](const Instrument& in) { return double(g0(in).Voices); }, {8, 0, 100}, {0, 100}},
    {"edtTriggerByNoteNr", false, 0, 127, 0, 127, &Window1::LittleArrows15,
     [](Instrument& in, double v) { g0(in).sw_last_notenr = qint64(v); },
     [](const Instrument& in) { return double(g0(in).sw_last_notenr); }, {64, 0, 127}, {0, 127}},
    {"edtTriggerByControllerNr", false, 0, 127, 0, 127, &Window1::LittleArrows16,
     [](Instrument& in, double v) { controllerMode(in); g0(in).sw_controllernr = qint64(v); },
     [](const Instrument& in) { return double(g0(in).sw_controllernr); }, {7, 0, 127}, {0, 127}},
    {"edtLoRangeSelectBy", false, 0, 127, 0, 127, &Window1::LittleArrows17,
     [](Instrument& in, double v) { controllerMode(in); g0(in).sw_controllerlow = qint64(v); },
     [](const Instrument& in) { return double(g0(in).sw_controllerlow); }, {7, 0, 127}, {0, 127}},
    {"edtHiRangeSelectBy", false, 0, 127, 0, 127, &Window1::LittleArrows18,
     [](Instrument& in, double v) { controllerMode(in); g0(in).sw_controllerhigh = qint64(v); },
     [](const Instrument& in) { return double(g0(in).sw_controllerhigh); }, {7, 0, 127}, {0, 127}},
};
// clang-format on

// Where a step by `by` from v ends in the field's text. Inside the limits:
// as the steps always did, held at the limits. Beyond them: a step further
// out leaves the value, a step back toward them moves it as far as it goes.
double expectedStep(const StepField& s, double v, double by)
{
    // A whole-number field moves by the whole steps of `by`.
    const double n = s.decimal ? v + by : v + std::trunc(by);
    if (v >= s.lo && v <= s.hi)
        return std::clamp(n, s.lo, s.hi);
    const bool outward = (v > s.hi) == (by > 0);
    return outward ? v : n;
}

double textNumber(const TextField* f)
{
    return f->text().isEmpty() ? 0 : f->text().toDouble();
}

void PrintTo(const StepField& s, std::ostream* os)
{
    *os << s.name;
}

class Window1StepDirection : public ::testing::TestWithParam<StepField> {
protected:
    void SetUp() override
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        win.show();
        win.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&win));
        win.offscreenCanvas1 = QImage(win.Canvas1->size(), QImage::Format_RGB32);
        ASSERT_TRUE(win.Timer1->isActive()) << "the real commit timer runs between the steps";
    }

    // Group A and its selected zone hold v; the panel shows it and the focus
    // is in the field, nothing typed.
    TextField* start(double v)
    {
        const StepField& s = GetParam();
        Instrument& in = win.instrument;
        in.mapGroups.clear();
        mp_Groups g = Instrument::defaultGroup();
        g.Name = QStringLiteral("A");
        g.Voices = 8;
        g.sw_last_notenr = 64;
        in.mapGroups.push_back(g);
        in.ZoneSamples.clear();
        mp_Zones z;
        z.Samplename = QStringLiteral("zone.wav");
        z.RootKey = 60;
        z.KeyLow = 40;
        z.KeyHigh = 80;
        z.VeloLow = 10;
        z.VeloHigh = 120;
        z.GroupNumber = 0;
        z.Selected = true;
        in.ZoneSamples.push_back(z);
        in.SelectedGroup = 0;
        s.set(in, v);
        win.CheckGroupsUndPasseFelderAn();

        auto* f = win.findChild<TextField*>(QLatin1String(s.name));
        EXPECT_NE(f, nullptr);
        if (!f)
            return nullptr;
        for (int i = 0; i < win.PagePanel1->count(); ++i)
            if (win.PagePanel1->page(i)->isAncestorOf(f))
                win.PagePanel1->setValue(i);
        f->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(f->hasFocus());
        EXPECT_EQ(textNumber(f), v) << "the panel shows the value";
        return f;
    }

    double model() const { return GetParam().get(win.instrument); }

    // The next tick of the commit timer.
    void tick()
    {
        QSignalSpy spy(win.Timer1, &QTimer::timeout);
        ASSERT_TRUE(spy.wait(1000));
    }

    // One step has been made from `before`, upward or not: the model after
    // the next tick holds what the commit makes of the text, and neither the
    // text nor the model moved against the step.
    void checkStep(TextField* f, double before, bool up, double expectedText, const char* how)
    {
        const StepField& s = GetParam();
        SCOPED_TRACE(testing::Message() << s.name << " " << how << (up ? " up" : " down") << " from " << before);
        const double stored = std::clamp(expectedText, s.commitLo, s.commitHi);
        const double text = textNumber(f);
        // A tick may have come already and shown what the commit stored.
        EXPECT_TRUE(text == expectedText || text == stored) << "text " << text << ", expected " << expectedText;
        tick();
        const double m = model();
        EXPECT_EQ(m, stored);
        if (up) {
            EXPECT_GE(text, before);
            EXPECT_GE(m, before);
        } else {
            EXPECT_LE(text, before);
            EXPECT_LE(m, before);
        }
    }

    Window1 win;
};

TEST_P(Window1StepDirection, ArrowKeysAndArrowButtonsStepAlongTheirDirection)
{
    const StepField& s = GetParam();
    for (const double v : s.values) {
        for (const bool up : {true, false}) {
            // Two key presses, a tick between them.
            TextField* f = start(v);
            ASSERT_NE(f, nullptr);
            double before = v;
            for (int i = 0; i < 2; ++i) {
                QTest::keyClick(f, up ? Qt::Key_Up : Qt::Key_Down);
                checkStep(f, before, up, expectedStep(s, before, up ? 1 : -1), "arrow key");
                before = model();
            }
            // The buttons have no limits of their own: the commit's range holds.
            f = start(v);
            UpDownArrows* arrows = win.*(s.arrows);
            before = v;
            for (int i = 0; i < 2; ++i) {
                QTest::mouseClick(up ? arrows->upButton() : arrows->downButton(), Qt::LeftButton);
                checkStep(f, before, up, before + (up ? 1 : -1), "arrow button");
                before = model();
            }
        }
    }
}

TEST_P(Window1StepDirection, VerticalDragsStepAlongTheirDirection)
{
    const StepField& s = GetParam();
    for (const double v : s.dragValues) {
        TextField* f = start(v);
        ASSERT_NE(f, nullptr);
        const int x = f->width() / 2;
        const int y = f->height() / 2;
        QTest::mousePress(f, Qt::LeftButton, {}, QPoint(x, y));
        QTest::qWait(250); // the hold, without a move
        tick();
        EXPECT_EQ(model(), v) << s.name << " held without a move from " << v;

        // 10 pixels up, then down: two and a half steps each way.
        QTest::mouseMove(f, QPoint(x, y - 10));
        QTest::qWait(3 * 41); // a step of the drag
        checkStep(f, v, true, expectedStep(s, v, 2.5), "10 px drag");
        const double top = model();
        QTest::mouseMove(f, QPoint(x, y));
        QTest::qWait(3 * 41); // a step of the drag
        checkStep(f, top, false, expectedStep(s, top, -2.5), "10 px drag");

        // Swept by single pixels, up and back: never a step against the sweep.
        for (const bool up : {true, false}) {
            tick(); // the model caught up with the text before the sweep turns
            double last = model();
            double lastText = textNumber(f);
            for (int i = 1; i <= 8; ++i) {
                QTest::mouseMove(f, QPoint(x, up ? y - i : y - 8 + i));
                QTest::qWait(45);
                SCOPED_TRACE(testing::Message() << s.name << " swept " << (up ? "up" : "down") << " from " << v
                                                << ", pixel " << i);
                if (up) {
                    EXPECT_GE(model(), last);
                    EXPECT_GE(textNumber(f), std::min(lastText, s.commitHi));
                } else {
                    EXPECT_LE(model(), last);
                    EXPECT_LE(textNumber(f), std::max(lastText, s.commitLo));
                }
                last = model();
                lastText = textNumber(f);
            }
        }
        QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(x, y));
        tick();
    }
}

std::string fieldName(const testing::TestParamInfo<StepField>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryField, Window1StepDirection, testing::ValuesIn(kFields), fieldName);

} // namespace
