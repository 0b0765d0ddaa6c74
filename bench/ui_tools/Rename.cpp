// The rename window: opening it on a group of N zones, the preview refresh
// after one typed character, and a names-only rename of every zone.
#include "Fixture.h"

#include "ui/main/Window1.h"
#include "ui/tools/wndwRenameCurrentFilenames.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <map>
#include <memory>

namespace {

// The main window's own host, but Yes to every question and no message box:
// nothing waits for a click while the clock runs.
class YesHost : public Host {
public:
    explicit YesHost(Host& w) : m_w(w) {}
    void showMessage(const QString&, const QString&) override { ++messages; }
    int ask(const QString&, const QStringList&, const QString&) override { return 0; }
    void CheckGroupsUndPasseFelderAn() override { m_w.CheckGroupsUndPasseFelderAn(); }
    void RefreshZoneImage() override { m_w.RefreshZoneImage(); }
    void UpdateAllFelder() override { m_w.UpdateAllFelder(); }
    void refillZoneList() override { m_w.refillZoneList(); }
    void setTimerEnabled(bool enabled) override { m_w.setTimerEnabled(enabled); }
    void instrumentTextsChanged() override { m_w.instrumentTextsChanged(); }
    void showMissingFiles(const QStringList& paths) override
    {
        ++missingShown;
        m_w.showMissingFiles(paths);
    }
    void setChangeSampleEnabled(bool enabled) override { m_w.setChangeSampleEnabled(enabled); }
    void sampleFilesChanged() override { m_w.sampleFilesChanged(); }

    int messages = 0;
    int missingShown = 0;

private:
    Host& m_w;
};

// What the events after a command do: the lists' delayed layouts and a paint.
void settle(QWidget* window)
{
    QCoreApplication::processEvents();
    window->repaint();
}

wndwRenameCurrentFilenames* openAsTheMenuDoes(Window1& w)
{
    auto* window = new wndwRenameCurrentFilenames(w.instrument, {}, &w);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    settle(window);
    return window;
}

void type(QLineEdit* field, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
}

void BM_wndwRenameCurrentFilenames_Open(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    uitools::fillInstrument(w, count);
    for (auto _ : state) {
        wndwRenameCurrentFilenames* window = openAsTheMenuDoes(w);
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_wndwRenameCurrentFilenames_Open)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// One keystroke in "with this new text" with the other fields empty: a
// prefix, so every preview row changes. Typed and deleted in turn.
void BM_wndwRenameCurrentFilenames_Run_Refresh(benchmark::State& state)
{
    const int count = int(state.range(0));
    Window1 w;
    uitools::fillInstrument(w, count);
    wndwRenameCurrentFilenames* window = openAsTheMenuDoes(w);
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            type(window->edtfield_rplthat, Qt::Key_Backspace, {});
        else
            type(window->edtfield_rplthat, Qt::Key_X, QStringLiteral("x"));
        typed = !typed;
        settle(window);
    }
    delete window;
}
BENCHMARK(BM_wndwRenameCurrentFilenames_Run_Refresh)->Arg(5000)->Arg(15000)->Unit(benchmark::kMillisecond);

// Each sample also as ".flac" (a hard link), so that ".wav -> .flac" and back
// leave no file missing, as after converting a library.
struct LinkedFolder {
    QTemporaryDir dir;
    QString path;
};

const QString& wavAndFlacFolder(int count)
{
    static std::map<int, std::unique_ptr<LinkedFolder>> folders;
    auto& slot = folders[count];
    if (!slot) {
        slot = std::make_unique<LinkedFolder>();
        slot->path = QDir(slot->dir.path()).absolutePath() + QLatin1Char('/');
        const QString from = uitools::sampleFolder(count) + QLatin1Char('/');
        const QString& to = slot->path;
        for (const QString& name : uitools::sampleNames(count)) {
            const QByteArray source = QFile::encodeName(from + name);
            QString flac = name;
            flac.replace(QLatin1String(".wav"), QLatin1String(".flac"));
            for (const QString& target : {name, flac})
                if (::link(source.constData(), QFile::encodeName(to + target).constData()) != 0)
                    qFatal("cannot link the benchmark samples");
        }
    }
    return slot->path;
}

void BM_wndwRenameCurrentFilenames_Run_Rename(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString folder = wavAndFlacFolder(count);
    Window1 w;
    uitools::fillInstrument(w, count);
    for (mp_Zones& z : w.instrument.ZoneSamples)
        z.pathtosample = folder;
    w.CheckGroupsUndPasseFelderAn();
    YesHost host(w);
    w.instrument.setHost(&host);
    bool toFlac = true;
    for (auto _ : state) {
        state.PauseTiming();
        wndwRenameCurrentFilenames* window = openAsTheMenuDoes(w);
        window->noRenamingOfFiles->setChecked(true);
        window->edtfield_rplthis->setText(toFlac ? QStringLiteral(".wav") : QStringLiteral(".flac"));
        window->edtfield_rplthat->setText(toFlac ? QStringLiteral(".flac") : QStringLiteral(".wav"));
        toFlac = !toFlac;
        QPointer<wndwRenameCurrentFilenames> open(window);
        state.ResumeTiming();

        window->PushButton1->click();

        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete open.data();
        state.ResumeTiming();
    }
    w.instrument.setHost(&w);
    if (host.messages || host.missingShown)
        state.SkipWithError("the rename reported a failure or missing files");
}
// One rename an iteration: each needs a freshly opened window.
BENCHMARK(BM_wndwRenameCurrentFilenames_Run_Rename)
    ->Arg(5000)
    ->Arg(15000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
