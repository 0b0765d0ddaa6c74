// "Write root keys to wav files...": opening the window as its Tools command
// does, and writing every listed file's root key.
#include "Fixture.h"

#include "ui/main/Window1.h"
#include "ui/tools/wndwRootKey2WAV.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtEndian>

#include <map>
#include <memory>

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

// Times the write of every listed file's root key, each iteration after
// `prepare` (not timed) has set the zones and their files up.
template <typename Prepare>
void timeRootKeyWrites(benchmark::State& state, Window1& w, int count, Prepare prepare)
{
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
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
}

// Every iteration writes a key other than the one the files hold, so each
// file is really patched; the files get their own keys back at the end.
void BM_wndwRootKey2WAV_Run(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    uitools::fillInstrument(w, count);
    int shift = 0;
    timeRootKeyWrites(state, w, count, [&] {
        shift = shift == 1 ? 2 : 1;
        for (int i = 0; i < count; ++i)
            w.instrument.ZoneSamples[size_t(i)].RootKey = uitools::rootKeyOf(i) + shift;
    });
    uitools::fillInstrument(w, count);
    openRootKeyWindow(w)->PushButton1->click();
    closeRootKeyWindow(w);
}
BENCHMARK(BM_wndwRootKey2WAV_Run)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// The fixture's files without their smpl chunk: fmt and 64 frames of data.
QByteArray wavWithoutSmpl()
{
    const auto le = [](quint32 v, int n) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b.left(n);
    };
    const QByteArray body = "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) + le(88200, 4) + le(2, 2)
        + le(16, 2) + "data" + le(128, 4) + QByteArray(128, '\x10');
    return "RIFF" + le(quint32(body.size()), 4) + body;
}

// A folder of `count` such files under the fixture's names, written anew.
QString folderWithoutSmpl(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto& dir = folders[count];
    if (!dir)
        dir = std::make_unique<QTemporaryDir>();
    const QString path = QDir(dir->path()).absolutePath() + QLatin1Char('/');
    const QByteArray bytes = wavWithoutSmpl();
    for (const QString& name : uitools::sampleNames(count)) {
        QFile f(path + name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark samples");
    }
    return path;
}

// Every file lacks a smpl chunk, so each one gains one, appended in place;
// the files are written anew before each iteration.
void BM_wndwRootKey2WAV_Run_AddChunk(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    uitools::fillInstrument(w, count);
    timeRootKeyWrites(state, w, count, [&] {
        const QString folder = folderWithoutSmpl(count);
        for (mp_Zones& z : w.instrument.ZoneSamples)
            z.pathtosample = folder;
    });
}
BENCHMARK(BM_wndwRootKey2WAV_Run_AddChunk)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace
