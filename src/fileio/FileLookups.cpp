/*
 * Splits the index range into batches of 64 that the calling thread and up to three helpers claim
 * from one shared atomic counter.
 */
#include "fileio/FileLookups.h"

#include "fileio/HelperThread.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace fileio {

void forEachFileIndex(qsizetype count, const std::function<void(qsizetype i)>& look)
{
    constexpr qsizetype kBatch = 64;
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        try {
            // Each claim gets its own start, so no index is looked at twice: with count 600 the
            // last batch runs from 576 to 599.
            for (qsizetype from; (from = next.fetch_add(kBatch)) < count;)
                for (qsizetype k = from; k < std::min(from + kBatch, count); ++k)
                    look(k);
        } catch (...) {
            next = count; // the others stop after their batch
            throw;
        }
    };
    // Below 512 indexes the calling thread works alone; hardware_concurrency may give 0, which the
    // clamp raises to 1.
    const unsigned threads = count < 8 * kBatch ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<HelperThread> helpers;
    helpers.reserve(threads);
    for (unsigned t = 1; t < threads; ++t) {
        HelperThread helper = HelperThread::start(work);
        if (!helper.started())
            break; // the calling thread and those started share the run
        helpers.push_back(std::move(helper));
    }
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    // Joined before any rethrow, as work refers to this call's locals.
    for (HelperThread& helper : helpers) {
        try {
            helper.join();
        } catch (...) {
            // The calling thread's own exception goes before a helper's.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace fileio
