// The group windows and the bulk edits of the shown group: each opened as its
// command opens it, and its main button on every zone, until the main window
// has done the paints and layouts they left pending. The main window is
// shown at a working size, so that its redisplay draws. A run starts from a
// freshly filled instrument, which is not timed.
#include "Fixture.h"

#include "ui/main/Window1.h"
#include "ui/tools/wndwDeleteGroup.h"
#include "ui/tools/wndwMoveSampleToNewGroup.h"
#include "ui/tools/wndwNewGroup.h"
#include "ui/tools/wndwReArrangeVeloSplits.h"
#include "ui/tools/wndwRemoveLoopInfo.h"
#include "ui/tools/wndwTransposeAllSamplesInGroup.h"
#include "ui/tools/wndwTuneAllSamplesInGroup.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

// A window made through its command closes itself on close; this deletes it
// at once, so that the next command makes a new one.
void closeNow(QWidget* window)
{
    if (window)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window as the user has it: shown, its zone map sized.
void show(Window1& w)
{
    w.resize(1200, 800);
    w.show();
    w.Event_Resizing();
}

// Filled and drawn, its pending events done, so the next step starts clean.
void refill(Window1& w, int count)
{
    uitools::fillInstrument(w, count);
    QCoreApplication::processEvents();
}

void countZonesIn(benchmark::State& state, const Window1& w, qint64 group)
{
    qint64 n = 0;
    for (const mp_Zones& z : w.instrument.ZoneSamples)
        n += z.GroupNumber == group ? 1 : 0;
    state.counters["inGroup"] = double(n);
}

// Each iteration: a freshly filled instrument and the window that setUp
// opens and prepares, not timed; then the window's main button and the
// events it left pending, timed. The window is gone before the next one.
template <class SetUp>
void timeButton(benchmark::State& state, Window1& w, SetUp setUp)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        refill(w, count);
        auto [window, button] = setUp();
        const QPointer<QWidget> open = window;
        state.ResumeTiming();
        button->click();
        QCoreApplication::processEvents();
        state.PauseTiming();
        closeNow(open);
        state.ResumeTiming();
    }
}

// A key typed into a field, through the field's own key handling.
void type(QLineEdit* field, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
}

// ---- move zones to a new group ----

wndwMoveSampleToNewGroup* openMoveZones(Window1& w)
{
    w._ToolsMovezonestonewgroup_Action();
    return w.moveZonesWindow.existing();
}

void BM_wndwMoveSampleToNewGroup_Open(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    show(w);
    refill(w, count);
    for (auto _ : state) {
        benchmark::DoNotOptimize(openMoveZones(w));
        QCoreApplication::processEvents();
        state.PauseTiming();
        closeNow(w.moveZonesWindow.existing());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwMoveSampleToNewGroup_Open)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

// One typed character that every sample name holds: the count of all zones.
void BM_wndwMoveSampleToNewGroup_Run_Count(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    show(w);
    refill(w, count);
    wndwMoveSampleToNewGroup* window = openMoveZones(w);
    for (auto _ : state) {
        state.PauseTiming();
        window->txtFieldTextInFileName->clear();
        state.ResumeTiming();
        type(window->txtFieldTextInFileName, Qt::Key_V, QStringLiteral("v"));
        QCoreApplication::processEvents();
    }
    state.counters["label"] = window->lblErgebnis->text().section(u' ', 0, 0).toDouble();
    closeNow(window);
}
BENCHMARK(BM_wndwMoveSampleToNewGroup_Run_Count)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_wndwMoveSampleToNewGroup_Run_Move(benchmark::State& state)
{
    Window1 w;
    show(w);
    timeButton(state, w, [&] {
        wndwMoveSampleToNewGroup* window = openMoveZones(w);
        window->txtFieldTextInFileName->setText(QStringLiteral("Vln"));
        return std::pair<QWidget*, QPushButton*>(window, window->btnOK);
    });
    countZonesIn(state, w, 1);
}
BENCHMARK(BM_wndwMoveSampleToNewGroup_Run_Move)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- rearrange velocity splits ----

wndwReArrangeVeloSplits* openVeloSplits(Window1& w)
{
    w._ToolsRearrangevelocitysplits_Action();
    return w.veloSplitsWindow.existing();
}

void BM_wndwReArrangeVeloSplits_Open(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    show(w);
    refill(w, count);
    int rows = 0;
    for (auto _ : state) {
        rows = openVeloSplits(w)->ListBox1->topLevelItemCount();
        QCoreApplication::processEvents();
        state.PauseTiming();
        closeNow(w.veloSplitsWindow.existing());
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_wndwReArrangeVeloSplits_Open)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Zones of many velocity pairs, as an instrument mapped by hand can have:
// up to 8,256 distinct splits, one row each.
void BM_wndwReArrangeVeloSplits_Open_ManySplits(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    show(w);
    refill(w, count);
    for (qsizetype i = 0; i < qsizetype(w.instrument.ZoneSamples.size()); ++i) {
        mp_Zones& z = w.instrument.ZoneSamples[size_t(i)];
        z.VeloLow = i % 128;
        z.VeloHigh = std::min<qint64>(127, z.VeloLow + (i / 128) % 64);
    }
    int rows = 0;
    for (auto _ : state) {
        rows = openVeloSplits(w)->ListBox1->topLevelItemCount();
        QCoreApplication::processEvents();
        state.PauseTiming();
        closeNow(w.veloSplitsWindow.existing());
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_wndwReArrangeVeloSplits_Open_ManySplits)->Arg(5000)->Arg(15000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Every split's high velocity one lower: every zone changes.
void BM_wndwReArrangeVeloSplits_Run(benchmark::State& state)
{
    Window1 w;
    show(w);
    timeButton(state, w, [&] {
        wndwReArrangeVeloSplits* window = openVeloSplits(w);
        QTreeWidget* list = window->ListBox1;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            list->setCurrentItem(list->topLevelItem(r));
            window->ListBox1_CellClick(list, r, 0, 0, 0);
            window->SliderHigh->setValue(window->SliderHigh->value() - 1);
        }
        return std::pair<QWidget*, QPushButton*>(window, window->PushButton1);
    });
    state.counters["topVelocity"] = double(w.instrument.ZoneSamples.back().VeloHigh);
}
BENCHMARK(BM_wndwReArrangeVeloSplits_Run)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- new group: duplicate the group of every zone ----

void BM_wndwNewGroup_Run(benchmark::State& state)
{
    Window1 w;
    show(w);
    timeButton(state, w, [&] {
        w._EditNewGroup_Action();
        wndwNewGroup* dialog = w.newGroupDialog.existing();
        dialog->lstbox_Groups->setCurrentItem(dialog->lstbox_Groups->topLevelItem(0));
        return std::pair<QWidget*, QPushButton*>(dialog, dialog->duplbtn);
    });
    countZonesIn(state, w, 1);
}
BENCHMARK(BM_wndwNewGroup_Run)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- delete group: its zones move into the other group ----

void BM_wndwDeleteGroup_Run(benchmark::State& state)
{
    Window1 w;
    show(w);
    timeButton(state, w, [&] {
        mp_Groups other = Instrument::defaultGroup();
        other.Name = QStringLiteral("Group 002");
        w.instrument.mapGroups.push_back(other);
        w.CheckGroupsUndPasseFelderAn();
        w._EditDeleteGroup_Action();
        wndwDeleteGroup* dialog = w.deleteGroupDialog.existing();
        return std::pair<QWidget*, QPushButton*>(dialog, dialog->PushButton1);
    });
    state.counters["groups"] = double(w.instrument.mapGroups.size());
    countZonesIn(state, w, 0);
}
BENCHMARK(BM_wndwDeleteGroup_Run)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- transpose, tune, remove information ----

void BM_wndwTransposeAllSamplesInGroup_Run(benchmark::State& state)
{
    Window1 w;
    show(w);
    timeButton(state, w, [&] {
        w._ToolsKeyshiftzones_Action();
        wndwTransposeAllSamplesInGroup* window = w.transposeWindow.existing();
        window->EditField1->setText(QStringLiteral("5"));
        return std::pair<QWidget*, QPushButton*>(window, window->PushButton1);
    });
    state.counters["firstRootKey"] = double(w.instrument.ZoneSamples.front().RootKey);
}
BENCHMARK(BM_wndwTransposeAllSamplesInGroup_Run)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_wndwTuneAllSamplesInGroup_Run(benchmark::State& state)
{
    Window1 w;
    show(w);
    timeButton(state, w, [&] {
        w._ToolsTuneFinetunezones_Action();
        wndwTuneAllSamplesInGroup* window = w.tuneWindow.existing();
        window->EditField1->setText(QStringLiteral("1"));
        window->EditField2->setText(QStringLiteral("20"));
        return std::pair<QWidget*, QPushButton*>(window, window->PushButton1);
    });
    state.counters["firstCents"] = double(w.instrument.ZoneSamples.front().TuneOffset);
}
BENCHMARK(BM_wndwTuneAllSamplesInGroup_Run)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_wndwRemoveLoopInfo_Run(benchmark::State& state)
{
    Window1 w;
    show(w);
    timeButton(state, w, [&] {
        for (mp_Zones& z : w.instrument.ZoneSamples) {
            z.loopstart = 0;
            z.loopend = 63;
        }
        w._ToolsRemovestartendloopinformation_Action();
        wndwRemoveLoopInfo* window = w.removeLoopInfoWindow.existing();
        return std::pair<QWidget*, QPushButton*>(window, window->PushButton1);
    });
    state.counters["firstLoopEnd"] = double(w.instrument.ZoneSamples.front().loopend);
}
BENCHMARK(BM_wndwRemoveLoopInfo_Run)->Arg(5000)->Arg(15000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
