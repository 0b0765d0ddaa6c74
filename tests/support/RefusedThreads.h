#pragma once

#include "fileio/HelperThread.h"

// While it lives, the system refuses every helper thread from the n-th
// start on (1: every one), as it does when the process is out of threads.
class RefusedThreads {
public:
    explicit RefusedThreads(int fromStart) { fileio::refuseHelperThreadsForTesting(fromStart); }
    ~RefusedThreads() { fileio::refuseHelperThreadsForTesting(0); }
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;
};
