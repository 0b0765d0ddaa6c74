// Writing the SFZ text of large instruments.
#include "formats/sfz/SfzWriter.h"

#include <benchmark/benchmark.h>

namespace {

Instrument bigInstrument(qint64 zones)
{
    Instrument in;
    const qint64 groups = std::max<qint64>(1, zones / 100);
    for (qint64 g = 0; g < groups; ++g) {
        mp_Groups gr = Instrument::defaultGroup();
        gr.Name = QStringLiteral("Group %1").arg(g + 1);
        gr.VeloLow = g % 128;
        gr.sw_controllernr = g % 2 ? 64 : -1;
        gr.sw_controllerlow = 0;
        gr.sw_controllerhigh = 127;
        in.mapGroups.push_back(gr);
    }
    for (qint64 i = 0; i < zones; ++i) {
        mp_Zones z;
        z.Samplename = QStringLiteral("Layer %1/Piano_%2.wav").arg(i % 7).arg(i);
        z.pathtosample = QStringLiteral("/nonexistent/Libraries/Piano/");
        z.RootKey = i % 128;
        z.KeyLow = std::max<qint64>(0, z.RootKey - 2);
        z.KeyHigh = std::min<qint64>(127, z.RootKey + 2);
        z.VeloLow = i % 64;
        z.VeloHigh = 127 - i % 32;
        z.GroupNumber = i % groups;
        z.TuneOffset = i % 11 - 5;
        z.Volume = -0.5 * static_cast<double>(i % 13);
        z.pan = static_cast<double>(i % 9) * 2.5;
        z.Samplestart = i % 3 ? -1 : 100;
        z.Sampleend = 44100 + i;
        z.loopstart = 1000;
        z.loopend = 40000;
        z.ExtendedParameters = i % 5 ? QString() : QStringLiteral(" ampeg_release=0.4");
        in.ZoneSamples.push_back(z);
    }
    in.setOffsetPath(QStringLiteral("Samples"));
    in.FrageMerkDirDieAntwort = QStringLiteral("AlternateActionButton");
    return in;
}

void BM_SaveSFZFile(benchmark::State& state)
{
    Instrument in = bigInstrument(state.range(0));
    Preferences prefs;
    prefs.prefs_usenotenumbersnotnames = state.range(1) == 0;
    for (auto _ : state) {
        QString text = SaveSFZFile(in, prefs, QStringLiteral("/tmp/bench.sfz"), -1);
        benchmark::DoNotOptimize(text);
    }
    state.SetComplexityN(state.range(0));
}

void BM_ErzeugeSFZFile(benchmark::State& state)
{
    Instrument in = bigInstrument(state.range(0));
    in.OriginalOpenSFZFile = QStringLiteral("/tmp/bench.sfz");
    Preferences prefs;
    for (auto _ : state) {
        QString text = ErzeugeSFZFile(in, prefs);
        benchmark::DoNotOptimize(text);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

// Second argument: 0 note numbers, 1 note names.
BENCHMARK(BM_SaveSFZFile)
    ->ArgsProduct({{10000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErzeugeSFZFile)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
