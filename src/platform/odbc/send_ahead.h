#pragma once
// A thread of a connection's own that runs one job at a time: a full batch of rows goes to the
// server while the next batch is read. Only the thread that made it starts and waits for jobs.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class CSendAhead {
public:
    CSendAhead();
    ~CSendAhead();
    CSendAhead(const CSendAhead&) = delete;
    CSendAhead& operator=(const CSendAhead&) = delete;

    // Runs the job on the thread; the one before must have been waited for.
    void Start(std::function<void()> job);
    // A job was started and not waited for since.
    bool Busy() const { return m_busy; }
    // Waits until the job has ended; what it raised is kept until taken.
    void Wait();
    // What the last job raised, now forgotten; null when it went through or was taken.
    std::exception_ptr TakeError() { return std::exchange(m_error, nullptr); }
    // True on a send-ahead thread: its jobs use the connection alone, and wait for nothing.
    static bool OnThread();

private:
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;  // set while a job waits for the thread or runs
    bool m_stop = false;
    bool m_busy = false;  // the starting thread's own view
    std::exception_ptr m_error;
    std::thread m_thread;
};
