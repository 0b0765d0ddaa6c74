#include "formats/wav/PendingSyncs.h"

#include "fileio/HelperThread.h"

#include <QDir>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <unordered_set>

namespace wav {
namespace {

// Descriptors that may still be opened, counting the gaps below the limit.
qint64 descriptorsLeft()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    const qint64 open =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    return qint64(limit.rlim_cur) - open;
}

// Whether an outcome says more than the Done a file starts with.
bool kept(const WavWriteOutcome& outcome)
{
    return outcome.result != WavWriteResult::Done || !outcome.why().isEmpty();
}

// The last step of a write; what it throws is the file's outcome.
WavWriteOutcome completeWrite(PendingWrite& write) noexcept
{
    try {
        return write.complete();
    } catch (...) {
        return thrownWriteOutcome();
    }
}

} // namespace

WavWriteOutcome thrownWriteOutcome() noexcept
{
    WavWriteOutcome outcome{WavWriteResult::WriteFailed, {}};
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            outcome.reason = qt_error_string(ENOMEM);
        } catch (const std::exception& e) {
            outcome.reason = QString::fromLocal8Bit(e.what());
        } catch (...) {
            outcome.reason = QStringLiteral("an unexpected error");
        }
    } catch (...) {
        // no memory even for the reason: the result says enough
    }
    return outcome;
}

struct PendingSyncs::Impl {
    struct Job {
        size_t index = 0;
        std::unique_ptr<PendingWrite> write;
    };
    // Flushes of the disk's cache that wait together are sent as one, so
    // more files in flight at once cost less each. An appended chunk waits
    // for two syncs in a row, so each file held gets a thread of its own.
    static constexpr unsigned kThreads = 64;
    static constexpr qint64 kMostHeld = 64;
    // Waking a thread costs the walk more than a patch does: files are
    // handed over a few at a time, and a woken thread wakes the next.
    static constexpr size_t kBatch = 8;

    std::vector<WavWriteOutcome> outcomes;
    // A write handed over holds up to three descriptors while it runs (its
    // file, a new file, and its folder once the walk has moved on to
    // another); a quarter of the descriptors left stays for the walk and the
    // rest of the program.
    const qint64 window = std::clamp(descriptorsLeft() / 4, qint64(1), kMostHeld);
    const size_t batchSize = size_t(std::min<qint64>(qint64(kBatch), window));

    mutable std::mutex mutex;
    std::condition_variable work;
    std::condition_variable room; // a write completed: the walk waits here for room or for progress
    std::deque<Job> queue;
    qint64 held = 0; // handed over and not yet complete
    bool stopping = false;
    std::vector<fileio::HelperThread> threads;
    std::vector<Job> batch; // the walk's own, not yet handed over
    std::unordered_set<fileio::FileId> written; // every file handed over
    fileio::Folders folders; // the walk's own

    void completeHere(Job& job)
    {
        WavWriteOutcome outcome = completeWrite(*job.write);
        job.write.reset();
        if (kept(outcome))
            outcomes[job.index] = std::move(outcome);
    }

    void handOver()
    {
        if (batch.empty())
            return;
        addThread();
        if (threads.empty()) {
            // No thread to be had: the walk takes the last steps itself.
            for (Job& job : batch)
                completeHere(job);
            batch.clear();
            return;
        }
        try {
            const std::lock_guard lock(mutex);
            for (Job& job : batch) {
                queue.push_back(std::move(job));
                ++held;
            }
        } catch (...) {
            // No room in the queue: the jobs not in it are taken here.
            for (Job& job : batch)
                if (job.write)
                    completeHere(job);
        }
        batch.clear();
        work.notify_one();
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return held < window; });
    }

    // One more thread for each hand-over up to kThreads: a walk over a few
    // files starts no more than it can use.
    void addThread()
    {
        if (threads.size() >= kThreads)
            return;
        // As many as the system would give.
        if (fileio::HelperThread t = fileio::HelperThread::start([this] { run(); }); t.started())
            threads.push_back(std::move(t));
    }

    void run()
    {
        for (;;) {
            Job job;
            bool more = false;
            {
                std::unique_lock lock(mutex);
                work.wait(lock, [&] { return stopping || !queue.empty(); });
                if (queue.empty())
                    return;
                job = std::move(queue.front());
                queue.pop_front();
                more = !queue.empty();
            }
            if (more)
                work.notify_one();
            WavWriteOutcome outcome = completeWrite(*job.write);
            job.write.reset();
            {
                const std::lock_guard lock(mutex);
                --held;
                if (kept(outcome))
                    outcomes[job.index] = std::move(outcome);
            }
            room.notify_one();
        }
    }

    void drain()
    {
        handOver();
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        work.notify_all();
        for (fileio::HelperThread& t : threads)
            t.join();
        threads.clear();
        stopping = false;
    }
};

PendingSyncs::PendingSyncs(size_t count)
    : d(std::make_unique<Impl>())
{
    d->outcomes.resize(count);
    // A hand-over never has to find memory for the walk's batch or a thread.
    d->batch.reserve(d->batchSize);
    d->threads.reserve(Impl::kThreads);
}

PendingSyncs::~PendingSyncs()
{
    try {
        d->drain();
    } catch (...) {
        // what a write threw was the caller's to hear from finish()
    }
}

bool PendingSyncs::beforeWrite(const fileio::FileId& file)
{
    if (d->written.insert(file).second)
        return false;
    d->drain();
    d->written.clear();
    d->written.insert(file);
    return true;
}

fileio::Folders& PendingSyncs::folders()
{
    return d->folders;
}

void PendingSyncs::setOutcome(size_t index, WavWriteOutcome outcome)
{
    d->outcomes[index] = std::move(outcome);
}

void PendingSyncs::add(size_t index, std::unique_ptr<PendingWrite> write)
{
    d->batch.push_back({index, std::move(write)});
    qint64 held;
    {
        const std::lock_guard lock(d->mutex);
        held = d->held;
    }
    if (d->batch.size() >= d->batchSize || held + qint64(d->batch.size()) >= d->window)
        d->handOver();
}

bool PendingSyncs::holdsFiles() const
{
    const std::lock_guard lock(d->mutex);
    return d->held > 0 || !d->batch.empty();
}

qint64 PendingSyncs::inFlight() const
{
    const std::lock_guard lock(d->mutex);
    return d->held + qint64(d->batch.size());
}

qint64 PendingSyncs::awaitCompletion(std::chrono::milliseconds timeout)
{
    d->handOver();
    std::unique_lock lock(d->mutex);
    const qint64 before = d->held;
    if (before > 0)
        d->room.wait_for(lock, timeout, [&] { return d->held < before; });
    return d->held;
}

void PendingSyncs::drain()
{
    d->drain();
}

const std::vector<WavWriteOutcome>& PendingSyncs::finish()
{
    d->drain();
    return d->outcomes;
}

} // namespace wav
