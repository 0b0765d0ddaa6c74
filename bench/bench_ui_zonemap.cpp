// A full redisplay of the zone map (picture, overlaps, overview, status line)
// for one group of many zones at the main window's default size.
#include "UiBenchMain.h"
#include "ui/main/Window1.h"

#include "ui/main/ZoneMapCanvas.h"

#include <QFile>
#include <QTemporaryDir>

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

// Layers and round robins stacked on one key: every zone overlaps every other.
void fillOneKey(Window1& w, int zoneCount)
{
    Instrument& ins = w.instrument;
    ins.ZoneSamples.clear();
    mp_Groups g = Instrument::defaultGroup();
    g.Name = QStringLiteral("Group 01");
    ins.mapGroups = {g};
    ins.SelectedGroup = 0;
    for (int i = 0; i < zoneCount; ++i) {
        mp_Zones z;
        z.KeyLow = 60;
        z.KeyHigh = 60;
        z.VeloLow = (i * 7) % 64;
        z.VeloHigh = 64 + (i * 5) % 64;
        z.RootKey = 60;
        z.Samplename = QStringLiteral("sample%1.wav").arg(i);
        z.pathtosample = QStringLiteral("/nonexistent/zonaris-bench/");
        z.Selected = i == zoneCount / 2;
        ins.ZoneSamples.push_back(z);
    }
}

void RefreshZoneImageOneKey(benchmark::State& state)
{
    Window1 w;
    w.Event_Resizing();
    fillOneKey(w, static_cast<int>(state.range(0)));
    w.RefreshZoneImage();
    for (auto _ : state) {
        w.RefreshZoneImage();
        benchmark::DoNotOptimize(w.picOfflineBuffer.constBits());
    }
}
BENCHMARK(RefreshZoneImageOneKey)->Arg(2000)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One step of dragging the selected zone's upper key edge on the shown map:
// the edge moves, the map and the field panel are redrawn and painted.
void EdgeDragStep(benchmark::State& state)
{
    App* app = App::instance();
    app->prefs.prefs_mouseediting = true;
    Window1 w;
    w.resize(1200, 800);
    w.show();
    w.Event_Resizing();
    fillGroup(w, static_cast<int>(state.range(0)));
    const qint64 edited = static_cast<qint64>(w.instrument.ZoneSamples.size()) / 2;
    w.SelectSingleSampleByNumber(edited);
    const int W = w.Canvas1->width(), H = w.Canvas1->height();
    const double column = W / 128.0;
    const auto& z = w.instrument.ZoneSamples[static_cast<size_t>(edited)];
    const qint64 key = z.KeyHigh;
    const int y = static_cast<int>(50 + (128 - (z.VeloLow + z.VeloHigh) / 2) * (H - 50) / 128.0);
    w.mapButtonHeld = true;
    w.Canvas1_MouseDrag(w.Canvas1, static_cast<int>(key * column), y); // takes the edge
    w.Canvas1->repaint();
    bool out = false;
    for (auto _ : state) {
        out = !out;
        w.Canvas1_MouseDrag(w.Canvas1, static_cast<int>((key + (out ? 1 : 0)) * column + 1), y);
        w.Canvas1->repaint();
    }
    state.counters["moved"] = w.heldEdge() == 1 ? 1 : 0;
    w.mapButtonHeld = false;
    app->prefs.prefs_mouseediting = false;
}
BENCHMARK(EdgeDragStep)->Arg(5000)->Unit(benchmark::kMillisecond);

// Opening an instrument of stacked regions on one key, from the open
// command to the painted window.
void OpenStackedSfz(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stacked.sfz"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray text = "<group>\n";
        for (int i = 0; i < state.range(0); ++i)
            text += "<region> sample=s" + QByteArray::number(i) + ".wav key=60 lovel=" +
                    QByteArray::number((i * 7) % 64) + " hivel=" + QByteArray::number(64 + (i * 5) % 64) +
                    "\n";
        f.write(text);
    }
    Window1 w;
    w.resize(1200, 800);
    w.show();
    w.Event_Resizing();
    for (auto _ : state) {
        w.OpenSFZFile(path);
        w.Canvas1->repaint();
    }
    state.counters["zones"] = static_cast<double>(w.instrument.ZoneSamples.size());
}
BENCHMARK(OpenStackedSfz)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runUiBenchmarks(argc, argv); }
