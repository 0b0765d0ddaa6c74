// A QApplication for every GUI test program, and a failure for a test that
// leaves an exit pending: compile this file into the test executable; the
// environment is registered before the tests run.
#include <QApplication>

#include <gtest/gtest.h>

#include "NoExitLeftPending.h"

namespace {

class GuiTestEnvironment : public ::testing::Environment {
public:
    GuiTestEnvironment() { NoExitLeftPending::install(); }
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "zonaris-test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            m_app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_guiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

} // namespace
