// The tool windows on generated instruments of 5,000 and 15,000 zones whose
// samples are small WAV files (ui_tools/Fixture.h). Each window family has
// its benchmarks in a file of ui_tools/.
#include "app/App.h"

#include <QStandardPaths>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    App app(argc, argv);
    app.makeHatchPictures(app.GibMirMaximalScreenWidth(), app.GibMirMaximalScreenHeight());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
