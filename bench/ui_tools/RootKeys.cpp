// "Write root keys to wav files...": opening the window as its Tools command
// does, and writing every listed file's root key.
#include "Fixture.h"

#include "settings/Preferences.h"
#include "ui/main/Window1.h"
#include "ui/tools/wndwRootKey2WAV.h"

#include <QCheckBox>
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
// `prepare` (not timed) has set the zones and their files up; with
// `optimize`, "Optimize file structure" is checked.
template <typename Prepare>
void timeRootKeyWrites(benchmark::State& state, Window1& w, int count, Prepare prepare, bool optimize = false)
{
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        wndwRootKey2WAV* window = openRootKeyWindow(w);
        if (window->ListBox1->topLevelItemCount() != count) {
            state.SkipWithError("not every file is listed");
            break;
        }
        window->chkBoxOptimizeFileStructure->setChecked(optimize);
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

QByteArray le(quint32 v, int n)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b.left(n);
}

QByteArray fmtChunk()
{
    return "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4) + le(88200, 4) + le(2, 2) + le(16, 2);
}

QByteArray dataChunk()
{
    return "data" + le(128, 4) + QByteArray(128, '\x10');
}

QByteArray riffWave(const QByteArray& chunks)
{
    return "RIFF" + le(quint32(4 + chunks.size()), 4) + "WAVE" + chunks;
}

// The fixture's files without their smpl chunk: fmt and 64 frames of data.
QByteArray wavWithoutSmpl()
{
    return riffWave(fmtChunk() + dataChunk());
}

// The fixture's files with their smpl chunk in front of the data chunk, so
// that "Optimize file structure" moves it behind.
QByteArray wavSmplBeforeData()
{
    QByteArray smpl = "smpl" + le(36, 4);
    for (quint32 v : {0u, 0u, 22675u, 60u, 0u, 0u, 0u, 0u, 0u})
        smpl += le(v, 4);
    return riffWave(fmtChunk() + smpl + dataChunk());
}

// A folder of `count` files of `bytes` under the fixture's names, written anew.
QString folderOf(int count, const QByteArray& bytes)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto& dir = folders[count];
    if (!dir)
        dir = std::make_unique<QTemporaryDir>();
    const QString path = QDir(dir->path()).absolutePath() + QLatin1Char('/');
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
        const QString folder = folderOf(count, wavWithoutSmpl());
        for (mp_Zones& z : w.instrument.ZoneSamples)
            z.pathtosample = folder;
    });
}
BENCHMARK(BM_wndwRootKey2WAV_Run_AddChunk)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// Every file has its smpl chunk in front of the data chunk and is written
// with "Optimize file structure" checked under the default order, so each
// one is rewritten as fmt, data, smpl; the files are written anew before
// each iteration.
void BM_wndwRootKey2WAV_Run_Reorder(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    uitools::fillInstrument(w, count);
    if (w.settings().boolSchreibeSMPLBeforeDATA)
        state.SkipWithError("the reorder would keep smpl before data");
    timeRootKeyWrites(
        state, w, count,
        [&] {
            const QString folder = folderOf(count, wavSmplBeforeData());
            for (mp_Zones& z : w.instrument.ZoneSamples)
                z.pathtosample = folder;
        },
        true);
}
BENCHMARK(BM_wndwRootKey2WAV_Run_Reorder)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace
