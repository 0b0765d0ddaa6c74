#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace fileio {

// A thread that runs one body beside the caller. Threads are an
// optimisation: when the system refuses one, start() gives a HelperThread
// that did not start, and the caller does the work itself. An exception
// from the body is kept and thrown again by join(), on the joining thread.
class HelperThread {
public:
    HelperThread() = default;
    ~HelperThread(); // joins; a kept exception is dropped
    HelperThread(HelperThread&& other) noexcept = default;
    HelperThread& operator=(HelperThread&& other) noexcept;
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    static HelperThread start(std::function<void()> body);
    bool started() const { return m_thread.joinable(); }
    // Waits for the body to end, then throws what it threw; idle when not started.
    void join();

private:
    std::thread m_thread;
    std::unique_ptr<std::exception_ptr> m_failure; // where the body's exception lands
};

// Tests only: from the n-th start on (1: the next one), every start is
// refused as a system out of threads would refuse it; 0 ends it.
void refuseHelperThreadsForTesting(int fromStart);

} // namespace fileio
