// Opening generated SFZ files of many regions.
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzReader.h"

#include "model/Instrument.h"
#include "settings/Preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

// Heap bytes in use and their high-water mark, counted at every allocation
// of the process (Qt's containers allocate through malloc) while counting is
// on: only in the memory run, so that the counting costs the timed runs nothing.
namespace heap {
bool counting = false;
std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};

void added(void* p)
{
    if (!p || !counting)
        return;
    const long long now = inUse += static_cast<long long>(malloc_usable_size(p));
    long long old = peak.load();
    while (now > old && !peak.compare_exchange_weak(old, now)) {
    }
}

void removed(void* p)
{
    if (p && counting)
        inUse -= static_cast<long long>(malloc_usable_size(p));
}
} // namespace heap

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    heap::added(p);
    return p;
}

void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    heap::added(p);
    return p;
}

void* realloc(void* old, size_t n)
{
    const long long oldSize = old && heap::counting ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p || n == 0)
        heap::inUse -= oldSize;
    heap::added(p);
    return p;
}

void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    heap::added(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t n)
{
    return memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n)
{
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void free(void* p)
{
    heap::removed(p);
    __libc_free(p);
}
}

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

// Twelve opcodes a region, as a sampler tool exports a mapped library:
// sample, the three keys, two velocities, tune, volume, pan, loop mode and
// the two loop points.
QByteArray twelveOpcodes(int regions)
{
    QByteArray s = "<control>\r\ndefault_path=Samples/\r\n";
    for (int i = 0; i < regions; ++i) {
        if (i % 100 == 0)
            s += "\r\n<group> // Layer " + QByteArray::number(i / 100) + "\r\n";
        const int key = i % 128;
        s += "<region> sample=Layer " + QByteArray::number(i % 7) + "/Piano_" + QByteArray::number(i) +
             ".wav pitch_keycenter=" + QByteArray::number(key) + " lokey=" + QByteArray::number(std::max(0, key - 2)) +
             " hikey=" + QByteArray::number(std::min(127, key + 2)) + " lovel=" + QByteArray::number(i % 64) +
             " hivel=" + QByteArray::number(127 - i % 32) + " tune=" + QByteArray::number(i % 11 - 5) +
             " volume=" + QByteArray::number(-0.5 * (i % 13)) + " pan=" + QByteArray::number(2.5 * (i % 9)) +
             " loop_mode=loop_continuous loop_start=1000 loop_end=" + QByteArray::number(40000 + i) + "\r\n";
    }
    return s;
}

void writeTemporary(const QTemporaryDir& dir, const QByteArray& text, QString& path)
{
    path = dir.filePath(QStringLiteral("bench.sfz"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
}

void openGenerated(benchmark::State& state, const QByteArray& text)
{
    QTemporaryDir dir;
    QString path;
    writeTemporary(dir, text, path);
    const Preferences prefs;
    for (auto _ : state) {
        auto ins = std::make_unique<Instrument>();
        if (!OpenSFZFile(*ins, path, prefs))
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(ins->ZoneSamples.data());
        // Letting go of the instrument is not part of the open. The heap
        // goes back to the system, so that every open starts as the first
        // one in a fresh editor does, whatever the file's size.
        state.PauseTiming();
        ins.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.counters["fileMB"] = static_cast<double>(text.size()) / 1e6;
}

// What the open holds on the heap beyond the instrument it leaves.
void BM_OpenSfzPeakMemory(benchmark::State& state)
{
    const QByteArray text = toolStyle(static_cast<int>(state.range(0)), false);
    QTemporaryDir dir;
    QString path;
    writeTemporary(dir, text, path);
    const Preferences prefs;
    long long peakOverModel = 0;
    heap::counting = true;
    for (auto _ : state) {
        Instrument ins;
        const long long before = heap::inUse.load();
        heap::peak = before;
        if (!OpenSFZFile(ins, path, prefs))
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(ins.ZoneSamples.data());
        peakOverModel = std::max(peakOverModel, heap::peak.load() - heap::inUse.load());
    }
    heap::counting = false;
    state.counters["fileMB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peakOverModelMB"] = static_cast<double>(peakOverModel) / 1e6;
    state.counters["peakPerFileSize"] = static_cast<double>(peakOverModel) / static_cast<double>(text.size());
}

void BM_OpenSfz(benchmark::State& state)
{
    openGenerated(state, toolStyle(static_cast<int>(state.range(0)), false));
}

// Regions without key bounds: every zone is widened after the parse.
void BM_OpenSfzOpenKeyRanges(benchmark::State& state)
{
    openGenerated(state, toolStyle(static_cast<int>(state.range(0)), true));
}

void BM_OpenSfzTwelveOpcodes(benchmark::State& state)
{
    openGenerated(state, twelveOpcodes(static_cast<int>(state.range(0))));
}

// The normaliser alone, its lines handed to a sink that only counts them.
void BM_NormaliseSfz(benchmark::State& state)
{
    const QString text = QString::fromLatin1(twelveOpcodes(static_cast<int>(state.range(0))));
    struct Count : SfzLineSink {
        qsizetype lines = 0;
        void line(QStringView) override { ++lines; }
    } sink;
    for (auto _ : state)
        normaliseSfzInto(text, true, sink);
    benchmark::DoNotOptimize(sink.lines);
    state.SetComplexityN(state.range(0));
}

// The text already in memory: the parse and what follows it, without the file.
void BM_OpenSfzText(benchmark::State& state)
{
    const QString text = QString::fromLatin1(twelveOpcodes(static_cast<int>(state.range(0))));
    const Preferences prefs;
    for (auto _ : state) {
        auto ins = std::make_unique<Instrument>();
        if (!OpenSFZText(*ins, QStringLiteral("/tmp/bench.sfz"), text, prefs))
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(ins->ZoneSamples.data());
        state.PauseTiming();
        ins.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_OpenSfzText)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_NormaliseSfz)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OpenSfz)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OpenSfzOpenKeyRanges)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK(BM_OpenSfzTwelveOpcodes)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OpenSfzPeakMemory)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
