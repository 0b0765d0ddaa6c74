// The main window's menu commands on one group of many zones, each from the
// command to the window with its pending paints and layouts done. A run
// starts from a freshly filled instrument, which is not timed.
#include "UiBenchMain.h"
#include "ui/main/Window1.h"

#include "ui/main/FormControls.h"
#include "ui/main/ZoneMapCanvas.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

// Confirmations are answered with their destructive button; messages are
// counted, not shown.
class BenchWindow : public Window1 {
public:
    int messagesShown = 0;
    void showMessage(const QString&, const QString& = {}) override { ++messagesShown; }
    int ask(const QString&, const QStringList&, const QString& = {}) override { return 1; }
};

// Round robins stacked on every other key in eight velocity layers, in an
// order the sort has to change. With `unusedGroups`, that many empty groups
// stand before the zones' group, which is shown. With `shared`, every other
// zone belongs to one more group behind it.
[[gnu::noinline]] void fill(BenchWindow& w, int count, int unusedGroups = 0, bool shared = false)
{
    Instrument& ins = w.instrument;
    ins.ZoneSamples.clear();
    ins.mapGroups.clear();
    for (int g = 0; g <= unusedGroups + (shared ? 1 : 0); ++g) {
        mp_Groups group = Instrument::defaultGroup();
        group.Name = QStringLiteral("Group %1").arg(g + 1, 3, 10, QLatin1Char('0'));
        ins.mapGroups.push_back(group);
    }
    ins.SelectedGroup = unusedGroups;
    ins.ZoneSamples.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        mp_Zones z;
        z.KeyLow = z.KeyHigh = z.RootKey = 2 * ((i * 23) % 64);
        const int layer = (i / 64) % 8;
        z.VeloLow = layer * 16;
        z.VeloHigh = layer * 16 + 15;
        z.GroupNumber = unusedGroups + (shared ? i % 2 : 0);
        z.Samplename = QStringLiteral("Vln_%1.wav").arg(i, 5, 10, QLatin1Char('0'));
        z.pathtosample = QStringLiteral("/nonexistent/zonaris-bench/");
        z.Samplestart = z.loopstart = z.loopend = z.Sampleend = -1;
        ins.ZoneSamples.push_back(z);
    }
    w.CheckGroupsUndPasseFelderAn();
    QCoreApplication::processEvents();
}

// The window at a working size, shown, its zone map sized.
void prepare(BenchWindow& w)
{
    w.resize(1200, 800);
    w.show();
    w.Event_Resizing();
}

// What the user waits for after a command: its own work, then the paints
// and layouts it left pending.
template <class Command>
void timeCommand(benchmark::State& state, BenchWindow& w, int unusedGroups, Command command, bool shared = false)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fill(w, count, unusedGroups, shared);
        state.ResumeTiming();
        command();
        QCoreApplication::processEvents();
    }
    state.counters["zones"] = double(w.instrument.ZoneSamples.size());
    state.counters["groups"] = double(w.instrument.mapGroups.size());
}

void BM_SortZones(benchmark::State& state)
{
    BenchWindow w;
    prepare(w);
    timeCommand(state, w, 0, [&] { w._ToolsSortItem_Action(); });
}
BENCHMARK(BM_SortZones)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FillEmptyKeyZones(benchmark::State& state)
{
    BenchWindow w;
    prepare(w);
    timeCommand(state, w, 0, [&] { w._ToolsFillemptykeyzones_Action(); });
    qint64 wide = 0;
    for (const mp_Zones& z : w.instrument.ZoneSamples)
        wide += z.KeyHigh > z.KeyLow ? 1 : 0;
    state.counters["widened"] = double(wide);
}
BENCHMARK(BM_FillEmptyKeyZones)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FixKeyRangesToRootKey(benchmark::State& state)
{
    BenchWindow w;
    prepare(w);
    timeCommand(state, w, 0, [&] { w._ToolsFixkeyrangestorootkey_Action(); });
}
BENCHMARK(BM_FixKeyRangesToRootKey)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

// The group's range ends below the top layer: that layer's zones go, the
// others are kept.
void BM_TrimGroupVelocity(benchmark::State& state)
{
    BenchWindow w;
    prepare(w);
    timeCommand(state, w, 0, [&] {
        w.instrument.mapGroups[0].VeloHigh = 111;
        w._ToolsConvertGroupVelocitytoZones_Action();
    });
    state.counters["messages"] = w.messagesShown;
}
BENCHMARK(BM_TrimGroupVelocity)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WidenGroupVelocity(benchmark::State& state)
{
    BenchWindow w;
    prepare(w);
    timeCommand(state, w, 0, [&] {
        w.instrument.mapGroups[0].VeloLow = 20;
        w._ToolsSetgroupvelocitytofullrange_Action();
    });
}
BENCHMARK(BM_WidenGroupVelocity)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

// The shown group holds every other zone; the other group keeps the rest.
void BM_DeleteAllZonesOfGroup(benchmark::State& state)
{
    BenchWindow w;
    prepare(w);
    timeCommand(state, w, 0, [&] { w._EditDeleteallzonesfromgroup_Action(); }, true);
}
BENCHMARK(BM_DeleteAllZonesOfGroup)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

// A thousand empty groups before the one that holds the zones.
void BM_RemoveUnusedGroups(benchmark::State& state)
{
    BenchWindow w;
    prepare(w);
    timeCommand(state, w, 1000, [&] { w._EditRemoveallunusedgroups_Action(); });
}
BENCHMARK(BM_RemoveUnusedGroups)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Clicks on the zone map that select another zone in turn. With unchanged,
// on an instrument as it was opened: each redisplay then also looks whether
// the instrument changed, for the title's mark.
void selectZones(benchmark::State& state, bool unchanged)
{
    BenchWindow w;
    prepare(w);
    fill(w, int(state.range(0)));
    if (unchanged)
        w.markInstrumentUnchanged();
    const int width = w.Canvas1->width(), height = w.Canvas1->height();
    bool other = false;
    for (auto _ : state) {
        other = !other;
        // Key 60 or 62, in the middle layers.
        const int x = int((other ? 60.5 : 62.5) * width / 128.0);
        w.Canvas1_MouseDown(w.Canvas1, x, 50 + (height - 50) / 2);
        w.Canvas1_MouseUp(w.Canvas1, x, 50 + (height - 50) / 2);
        QCoreApplication::processEvents();
    }
    if (unchanged && w.instrumentMarkedModified())
        state.SkipWithError("a selection marked the instrument changed");
    state.counters["selected"] = double(w.instrument.GetActiveSamplezoneNumber());
}

void BM_SelectZone(benchmark::State& state)
{
    selectZones(state, false);
}
BENCHMARK(BM_SelectZone)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SelectZoneUnchanged(benchmark::State& state)
{
    selectZones(state, true);
}
BENCHMARK(BM_SelectZoneUnchanged)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

// The right and left arrow keys in turn, typed into the zone map's key field.
void BM_StepWithArrowKeys(benchmark::State& state)
{
    BenchWindow w;
    prepare(w);
    fill(w, int(state.range(0)));
    w.SelectSingleSampleByNumber(0);
    QCoreApplication::processEvents();
    bool right = false;
    for (auto _ : state) {
        right = !right;
        QKeyEvent press(QEvent::KeyPress, right ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(w.blankEditField, &press);
        QCoreApplication::processEvents();
    }
    state.counters["selected"] = double(w.instrument.GetActiveSamplezoneNumber());
}
BENCHMARK(BM_StepWithArrowKeys)->Arg(15000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runUiBenchmarks(argc, argv); }
