#pragma once

// The main of a benchmark program that drives the main window: the
// application object on the offscreen platform (unless a platform is set),
// settings in a test folder, and the hatch pictures the zone map draws with.
#include "app/App.h"

#include <QStandardPaths>

#include <benchmark/benchmark.h>

inline int runUiBenchmarks(int argc, char** argv)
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
