// Opening generated SFZ files of many regions.
#include "formats/sfz/SfzReader.h"

#include "model/Instrument.h"
#include "settings/Preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// As a sample editor writes it: groups of 64 regions, each region with its
// keys, velocities, loop and a few opcodes the editor keeps as extra text.
QByteArray toolStyle(int regions, bool openRanges)
{
    QByteArray s = "// generated\r\n<control>\r\ndefault_path=Samples\\\r\n<global>\r\nampeg_release=0.3\r\n";
    for (int i = 0; i < regions; ++i) {
        if (i % 64 == 0)
            s += "\r\n<group> // Layer " + QByteArray::number(i / 64) + "\r\nlovel=0 hivel=127 volume=-3\r\n";
        const int key = 21 + (i % 64);
        s += "<region> sample=Layer" + QByteArray::number(i / 64) + "\\Note " + QByteArray::number(key)
            + ".wav pitch_keycenter=" + QByteArray::number(key);
        if (!openRanges)
            s += " lokey=" + QByteArray::number(key) + " hikey=" + QByteArray::number(key);
        s += " lovel=" + QByteArray::number((i / 64) % 2 ? 64 : 0) + " hivel=127 loop_mode=loop_continuous"
            " loop_start=100 loop_end=40000 tune=-3 volume=-1.5 ampeg_attack=0.01 cutoff=8000\r\n";
    }
    return s;
}

void openGenerated(benchmark::State& state, bool openRanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sfz"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(toolStyle(static_cast<int>(state.range(0)), openRanges));
    f.close();
    const Preferences prefs;
    for (auto _ : state) {
        Instrument ins;
        if (!OpenSFZFile(ins, path, prefs))
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(ins.ZoneSamples.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_OpenSfz(benchmark::State& state)
{
    openGenerated(state, false);
}

// Regions without key bounds: every zone is widened after the parse.
void BM_OpenSfzOpenKeyRanges(benchmark::State& state)
{
    openGenerated(state, true);
}

} // namespace

BENCHMARK(BM_OpenSfz)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OpenSfzOpenKeyRanges)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
