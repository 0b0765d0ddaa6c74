#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QTimer>

#include <gtest/gtest.h>

// Fails the test that ends with an exit pending: an exit asked for while no
// event loop runs (a quit sent outside QCoreApplication::exec) ends every
// later event loop of the process at once, so that the next modal window of
// another test would return without waiting. This names the one that left
// it and takes the exit back, so that the tests after it run as alone.
class NoExitLeftPending : public ::testing::EmptyTestEventListener {
public:
    // Appended after the result printer, it runs before it at a test's end and
    // its failure counts for that test.
    static void install() { ::testing::UnitTest::GetInstance()->listeners().Append(new NoExitLeftPending); }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!QCoreApplication::instance())
            return;
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
        if (probe.exec() != -1)
            return;
        ADD_FAILURE() << "the test left an exit pending (a quit outside the event loop): "
                         "every later event loop of this process would end at once";
        // Only the application's own loop clears it; nothing is told of this
        // quit (no aboutToQuit), as nothing quits.
        QCoreApplication* app = QCoreApplication::instance();
        const QSignalBlocker quiet(app);
        QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};
