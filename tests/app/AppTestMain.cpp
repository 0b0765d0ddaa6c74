#include "app/App.h"
#include "app/FileTypes.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include "NoExitLeftPending.h"

// The application object must exist before any test and only once.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    NoExitLeftPending::install();
    // Also when the test list is read, outside the tests' own environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true); // settings never reach the user's own
    FileTypes::_Initialize();
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
