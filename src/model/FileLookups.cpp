#include "model/FileLookups.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void forEachFileIndex(qsizetype count, const std::function<void(qsizetype i)>& look)
{
    constexpr qsizetype kBatch = 64;
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype from; (from = next.fetch_add(kBatch)) < count;)
            for (qsizetype k = from; k < std::min(from + kBatch, count); ++k)
                look(k);
    };
    const unsigned threads = count < 8 * kBatch ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
}
