// The status line's count of the sample files, taken again as after every
// change of the zone count, over files that are all there.
#include "Fixture.h"

#include "ui/main/Window1.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StatusLine_Recount(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    uitools::fillInstrument(w, count);
    for (auto _ : state) {
        w.StatusZeileNeuZaehlen();
        benchmark::DoNotOptimize(w.StatusZeilenText());
    }
    state.counters["bytes"] = double(w.status_filelengthall);
    state.counters["missing"] = double(w.status_missingfiles);
}
BENCHMARK(BM_StatusLine_Recount)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace
