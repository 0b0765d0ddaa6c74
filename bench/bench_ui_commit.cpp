// One field commit pass that finds nothing to store, on a large instrument:
// the timer runs it ten times a second, so an idle editor must not notice.
#include "ui/main/Window1.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// 5,000 zones in 50 groups; the active zone is the last of the shown group,
// so the search for it walks the whole array.
void fill(Window1& w, qint64 zones)
{
    Instrument& in = w.instrument;
    in.mapGroups.clear();
    in.ZoneSamples.clear();
    const qint64 groups = 50;
    for (qint64 g = 0; g < groups; ++g) {
        mp_Groups gr = Instrument::defaultGroup();
        gr.Name = QStringLiteral("Group %1").arg(g + 1);
        gr.Volume = -3.5;
        gr.Voices = 8;
        gr.VeloLow = 0;
        gr.VeloHigh = 127;
        gr.sw_last_notenr = 24;
        gr.sw_controllernr = -1;
        gr.sw_controllerlow = -1;
        gr.sw_controllerhigh = -1;
        gr.ExtendedParameters = QStringLiteral(" ampeg_release=0.4");
        in.mapGroups.push_back(gr);
    }
    for (qint64 i = 0; i < zones; ++i) {
        mp_Zones z;
        z.Samplename = QStringLiteral("Piano_%1.wav").arg(i);
        z.RootKey = i % 128;
        z.KeyLow = z.RootKey;
        z.KeyHigh = z.RootKey;
        z.VeloLow = 0;
        z.VeloHigh = 127;
        z.TuneOffset = -5;
        z.Volume = -6.5;
        z.pan = 12.5;
        z.Samplestart = 0;
        z.Sampleend = 44100;
        z.loopstart = -1;
        z.loopend = -1;
        z.GroupNumber = i % groups;
        in.ZoneSamples.push_back(z);
    }
    in.SelectedGroup = 0;
    const qint64 active = (zones - 1) / groups * groups;
    in.ZoneSamples[static_cast<size_t>(active)].Selected = true;

    // The panel filled by the display, as after any redisplay.
    w.offscreenCanvas1 = QImage(w.Canvas1->size(), QImage::Format_RGB32);
    w.CheckGroupsUndPasseFelderAn();
}

// Counts the redraws, so an idle pass is seen to be idle.
class CountingWindow : public Window1 {
public:
    int redraws = 0;
    void RefreshZoneImage() override
    {
        ++redraws;
        Window1::RefreshZoneImage();
    }
};

void BM_UpdateAllFelderIdle(benchmark::State& state)
{
    CountingWindow w;
    w.setTimerEnabled(false);
    fill(w, state.range(0));
    // The pass reaches the active zone's fields: an edit there is stored.
    const mp_Zones& active = w.instrument.ZoneSamples[static_cast<size_t>(w.panelFilledZone)];
    w.editFieldTune->setText(QStringLiteral("-4"));
    w.UpdateAllFelder();
    const bool commits = active.TuneOffset == -4;
    w.editFieldTune->setText(QStringLiteral("-5"));
    w.UpdateAllFelder();
    if (!commits || active.TuneOffset != -5)
        state.SkipWithError("the pass does not commit");
    const int redraws = w.redraws;
    for (auto _ : state)
        w.UpdateAllFelder();
    if (w.redraws != redraws)
        state.SkipWithError("an idle pass redrew");
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_UpdateAllFelderIdle)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
