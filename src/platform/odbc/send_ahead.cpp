/*
 * Runs jobs one at a time on a thread of its own: Start hands a job over under the mutex, Loop
 * runs it with the mutex released, then clears the job, keeps what it raised and wakes Wait, which
 * returns once the job is gone.
 */
#include "platform/odbc/send_ahead.h"

#include <cassert>
#include <utility>

namespace {
thread_local bool t_onSendAhead = false;
}  // namespace

CSendAhead::CSendAhead() : m_thread([this] { Loop(); }) {}

CSendAhead::~CSendAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool CSendAhead::OnThread() { return t_onSendAhead; }

void CSendAhead::Start(std::function<void()> job) {
    assert(!m_busy);
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
    }
    m_busy = true;
    m_changed.notify_all();
}

void CSendAhead::Wait() {
    if (!m_busy) return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_job; });
    m_busy = false;
}

void CSendAhead::Loop() {
    t_onSendAhead = true;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_job; });
        // The loop ends only on a stop with no job left, so a job started before the destructor
        // still runs.
        if (!m_job) return;
        lock.unlock();
        std::exception_ptr error;
        try {
            m_job();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        // The job's captures go on this thread, before the waiter may reuse what they hold.
        m_job = nullptr;
        m_error = error;
        m_changed.notify_all();
    }
}
