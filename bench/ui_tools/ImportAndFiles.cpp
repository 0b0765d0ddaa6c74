// The windows that list sample files or read them: the sample import, the
// header read, the sample change, the missing files, the global sample
// folder, and the overview of all groups. Each is opened the way the main
// window opens it, on a shown main window.
#include "Fixture.h"

#include "app/LaunchDispatch.h"
#include "model/Instrument.h"
#include "ui/main/FormControls.h"
#include "ui/main/Window1.h"
#include "ui/tools/wndwChangeSample.h"
#include "ui/tools/wndwGlobalZones.h"
#include "ui/tools/wndwMissingFiles.h"
#include "ui/tools/wndwNewZone.h"
#include "ui/tools/wndwReadFileHeader.h"
#include "ui/tools/wndwSetSampleFilePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

// Lets closed windows go, as the event loop would between two commands.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window on screen with its canvases sized, as the user has it.
void shown(Window1& w)
{
    w.Event_Open();
    w.show();
    QCoreApplication::processEvents();
    if (w.offscreenCanvas1.isNull())
        qFatal("the main window has no zone map picture");
}

// A folder dropped on the main window: every file handed over, so every row
// is selected, with the root keys read from the files.
void BM_wndwNewZone_Open(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString folder = uitools::sampleFolder(count);
    Window1 w;
    shown(w);
    for (auto _ : state) {
        OpenDirectory(folder, w);
        state.PauseTiming();
        wndwNewZone* window = w.sampleImportWindow.existing();
        if (!window || window->ListBox1->selectedItems().size() != count ||
            window->pshBtnImportDoIt->text() != QStringLiteral("Import %1 files").arg(count)) {
            state.SkipWithError("not every file listed and chosen");
            break;
        }
        window->close();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwNewZone_Open)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

void BM_wndwNewZone_Run(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString folder = uitools::sampleFolder(count);
    Window1 w;
    shown(w);
    const std::vector<mp_Zones> zones = w.instrument.ZoneSamples;
    const std::vector<mp_Groups> groups = w.instrument.mapGroups;
    for (auto _ : state) {
        state.PauseTiming();
        w.instrument.ZoneSamples = zones;
        w.instrument.mapGroups = groups;
        w.instrument.SelectedGroup = 0;
        w.CheckGroupsUndPasseFelderAn();
        OpenDirectory(folder, w);
        wndwNewZone* window = w.sampleImportWindow.existing();
        state.ResumeTiming();
        window->pshBtnImportDoIt->click();
        state.PauseTiming();
        if (w.instrument.ZoneSamples.size() != zones.size() + size_t(count)) {
            state.SkipWithError("not every file imported");
            break;
        }
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwNewZone_Run)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// "Update all files in group" on one group of every file.
void BM_wndwReadFileHeader_Run(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    shown(w);
    uitools::fillInstrument(w, count);
    const std::vector<mp_Zones> zones = w.instrument.ZoneSamples;
    for (auto _ : state) {
        state.PauseTiming();
        w.instrument.ZoneSamples = zones;
        w.CheckGroupsUndPasseFelderAn();
        wndwReadFileHeader* window = w.readFileHeaderWindow();
        window->open();
        state.ResumeTiming();
        window->PushButton1->click();
        state.PauseTiming();
        if (w.instrument.ZoneSamples.back().loopend != 63) {
            state.SkipWithError("headers not read");
            break;
        }
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwReadFileHeader_Run)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// The zone panel's "..." button on a zone whose folder holds every file, each
// used by a zone.
void BM_wndwChangeSample_Open(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    shown(w);
    uitools::fillInstrument(w, count);
    w.SelectSingleSampleByNumber(count / 2);
    for (auto _ : state) {
        w.bvlbtn_ChangeSample_Action(nullptr);
        state.PauseTiming();
        wndwChangeSample* window = w.changeSampleWindow.existing();
        if (!window || window->ListBox1->topLevelItemCount() != count || !window->ListBox1->currentItem() ||
            window->ListBox1->topLevelItem(0)->text(1) != QStringLiteral("yes")) {
            state.SkipWithError("folder not listed");
            break;
        }
        window->close();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwChangeSample_Open)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// A click on the status line with every sample missing.
void BM_wndwMissingFiles_Open(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    shown(w);
    uitools::fillInstrument(w, count, 1, true);
    for (auto _ : state) {
        w.txtStatusZeile_MouseDown(nullptr, 0, 0);
        state.PauseTiming();
        wndwMissingFiles* window = w.missingFilesWindow.existing();
        if (!window || window->ListBox1->count() != count) {
            state.SkipWithError("missing files not listed");
            break;
        }
        window->close();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwMissingFiles_Open)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// "Set folder": every zone moves from a missing folder to the one that holds
// its file.
void BM_wndwSetSampleFilePath_Run(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString folder = QDir::toNativeSeparators(uitools::sampleFolder(count));
    Window1 w;
    shown(w);
    uitools::fillInstrument(w, count, 1, true);
    const std::vector<mp_Zones> zones = w.instrument.ZoneSamples;
    for (auto _ : state) {
        state.PauseTiming();
        w.instrument.ZoneSamples = zones;
        w.CheckGroupsUndPasseFelderAn();
        w._EditSetoverwriteglobalfolderforallzones_Action();
        wndwSetSampleFilePath* window = w.sampleFolderWindow.existing();
        window->edtMultisampleFilePath->setText(folder);
        state.ResumeTiming();
        window->PushButton2->click();
        state.PauseTiming();
        if (w.instrument.CheckIfFilesExist(false) != 0) {
            state.SkipWithError("folder not set");
            break;
        }
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwSetSampleFilePath_Run)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// The main window's disclosure opens the overview, which draws every zone of
// 100 groups.
void BM_wndwGlobalZones_Open(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    shown(w);
    uitools::fillInstrument(w, count, 100);
    w.DisclosureTriangle1->setValue(false);
    for (auto _ : state) {
        w.DisclosureTriangle1->setValue(true);
        // Its first paint, as the event loop would run it once it is shown.
        w.globalZones()->grab();
        state.PauseTiming();
        if (!w.globalZones()->isVisible() || w.picOfflineBufferCanvas2.size() != w.globalZones()->offscreenCanvas2.size()) {
            state.SkipWithError("overview not drawn");
            break;
        }
        w.DisclosureTriangle1->setValue(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwGlobalZones_Open)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace
