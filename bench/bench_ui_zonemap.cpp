// A full redisplay of the zone map (picture, overlaps, overview, status line)
// for one group of many zones at the main window's default size.
#include "app/App.h"
#include "ui/main/Window1.h"

#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace {

// Eight velocity layers that overlap their neighbours by four velocities;
// within a layer each zone reaches one key into the next one.
void fillGroup(Window1& w, int zoneCount)
{
    Instrument& ins = w.instrument;
    ins.ZoneSamples.clear();
    mp_Groups g = Instrument::defaultGroup();
    g.Name = QStringLiteral("Group 01");
    ins.mapGroups = {g};
    ins.SelectedGroup = 0;
    const int layers = 8;
    const int perLayer = std::max(1, zoneCount / layers);
    for (int i = 0; i < zoneCount; ++i) {
        const int layer = std::min(i / perLayer, layers - 1);
        const int slot = i % perLayer;
        mp_Zones z;
        z.KeyLow = slot * 128 / perLayer;
        z.KeyHigh = std::min(127, (slot + 1) * 128 / perLayer);
        z.VeloLow = std::max(0, layer * 16 - 4);
        z.VeloHigh = std::min(127, layer * 16 + 15 + 4);
        z.RootKey = z.KeyLow;
        z.Samplename = QStringLiteral("sample%1.wav").arg(i);
        z.pathtosample = QStringLiteral("/nonexistent/zonaris-bench/");
        z.Selected = i == zoneCount / 2;
        ins.ZoneSamples.push_back(z);
    }
}

void RefreshZoneImage(benchmark::State& state)
{
    Window1 w;
    w.Event_Resizing(); // the zone map's bitmap at the canvas's size
    fillGroup(w, static_cast<int>(state.range(0)));
    w.RefreshZoneImage(); // the sample files are counted once
    for (auto _ : state) {
        w.RefreshZoneImage();
        benchmark::DoNotOptimize(w.picOfflineBuffer.constBits());
    }
    state.counters["width"] = w.picOfflineBuffer.width();
    state.counters["height"] = w.picOfflineBuffer.height();
    qint64 flagged = 0;
    for (const mp_Zones& z : w.instrument.ZoneSamples)
        flagged += z.HasCollision ? 1 : 0;
    state.counters["overlapping"] = static_cast<double>(flagged);
}
BENCHMARK(RefreshZoneImage)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    App app(argc, argv);
    app.makeHatchPictures(app.GibMirMaximalScreenWidth(), app.GibMirMaximalScreenHeight());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
