/*
 * Passes a body's exception between threads through a heap slot: the thread writes it, and join()
 * reads it only once the thread has ended, so no lock is needed. Refusals set for tests take the
 * same catch path as the system's own.
 */
#include "fileio/HelperThread.h"

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace fileio {
namespace {

std::atomic<int> g_refuseFrom{0};
std::atomic<int> g_startsSinceRefusal{0};

bool refusedForTesting()
{
    const int from = g_refuseFrom.load();
    // Starts count only while a refusal is set: with 2, the first gives 1 and runs, the second
    // gives 2 and is refused.
    return from > 0 && g_startsSinceRefusal.fetch_add(1) + 1 >= from;
}

} // namespace

HelperThread::~HelperThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

HelperThread& HelperThread::operator=(HelperThread&& other) noexcept
{
    if (this != &other) {
        // Assigning over a joinable std::thread ends the program, and the old body may still write
        // to the old slot.
        if (m_thread.joinable())
            m_thread.join();
        m_thread = std::move(other.m_thread);
        m_failure = std::move(other.m_failure);
    }
    return *this;
}

HelperThread HelperThread::start(std::function<void()> body)
{
    HelperThread helper;
    try {
        if (refusedForTesting())
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        // On the heap, so the thread's pointer stays good when the HelperThread is moved.
        helper.m_failure = std::make_unique<std::exception_ptr>();
        helper.m_thread = std::thread([body = std::move(body), failure = helper.m_failure.get()] {
            try {
                body();
            } catch (...) {
                *failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        helper.m_failure.reset();
    } catch (const std::bad_alloc&) {
        helper.m_failure.reset();
    }
    return helper;
}

void HelperThread::join()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    if (m_failure && *m_failure)
        std::rethrow_exception(std::exchange(*m_failure, nullptr));
}

void refuseHelperThreadsForTesting(int fromStart)
{
    g_startsSinceRefusal = 0;
    g_refuseFrom = fromStart;
}

} // namespace fileio
