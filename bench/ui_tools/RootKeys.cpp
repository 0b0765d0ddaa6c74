// "Write root keys to wav files...": opening the window as its Tools command
// does, and writing every listed file's root key.
#include "Fixture.h"

#include "ui/main/Window1.h"
#include "ui/tools/wndwRootKey2WAV.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

void closeRootKeyWindow(Window1& w)
{
    if (wndwRootKey2WAV* window = w.rootKeyWindow.existing())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

wndwRootKey2WAV* openRootKeyWindow(Window1& w)
{
    w._ToolsUpdaterootkeyinwavheader_Action();
    return w.rootKeyWindow.existing();
}

void BM_wndwRootKey2WAV_Open(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    uitools::fillInstrument(w, count);
    for (auto _ : state) {
        wndwRootKey2WAV* window = openRootKeyWindow(w);
        benchmark::DoNotOptimize(window->ListBox1->topLevelItemCount());
        state.PauseTiming();
        closeRootKeyWindow(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwRootKey2WAV_Open)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// Every iteration writes a key other than the one the files hold, so each
// file is really patched; the files get their own keys back at the end.
void BM_wndwRootKey2WAV_Run(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    uitools::fillInstrument(w, count);
    int shift = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shift = shift == 1 ? 2 : 1;
        for (int i = 0; i < count; ++i)
            w.instrument.ZoneSamples[size_t(i)].RootKey = uitools::rootKeyOf(i) + shift;
        wndwRootKey2WAV* window = openRootKeyWindow(w);
        if (window->ListBox1->topLevelItemCount() != count) {
            state.SkipWithError("not every file is listed");
            break;
        }
        state.ResumeTiming();
        window->PushButton1->click();
        state.PauseTiming();
        closeRootKeyWindow(w);
        state.ResumeTiming();
    }
    uitools::fillInstrument(w, count);
    openRootKeyWindow(w)->PushButton1->click();
    closeRootKeyWindow(w);
}
BENCHMARK(BM_wndwRootKey2WAV_Run)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace
