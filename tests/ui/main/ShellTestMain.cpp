#include "app/App.h"
#include "app/FileTypes.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include "NoExitLeftPending.h"

// The application object, made once before every test of this program.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    NoExitLeftPending::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    FileTypes::_Initialize();
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
