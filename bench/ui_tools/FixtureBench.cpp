// The fixture itself: filling the main window, so the windows' figures can be
// read apart from it.
#include "Fixture.h"

#include "ui/main/Window1.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Fixture_Fill(benchmark::State& state)
{
    const int count = int(state.range(0));
    uitools::sampleFolder(count);
    Window1 w;
    for (auto _ : state)
        uitools::fillInstrument(w, count);
}
BENCHMARK(BM_Fixture_Fill)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace
