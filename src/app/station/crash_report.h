#pragma once
// The crash report: a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP; an exception
// that reaches std::terminate ends in abort() and so in SIGABRT, a fatal GLib error in SIGTRAP) appends a plain-text report to
// "<program>.TXT" beside the program and leaves an empty "<program>.BAD" there as a sign that a
// crash happened. The signal then goes on to the handler that was there before, so the process
// still ends as it would have without the report.
//
// Everything the handler needs is prepared when the object is built; the handler itself makes
// only async-signal-safe calls (open, write, close, read of /proc/self/maps, sigaction, raise)
// besides the stack walk, which is primed at construction for that reason.
#include "platform/types.h"

#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>

#include <ucontext.h>

class CCrashReport {
public:
    // The signals taken as a crash.
    static constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
    static constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

    // Reports for the running program (/proc/self/exe).
    CCrashReport();
    // Reports for the program at modulePath: its files go beside it.
    explicit CCrashReport(const char* modulePath);
    // Puts the handlers (and the alternate signal stack) back as they were.
    ~CCrashReport();
    CCrashReport(const CCrashReport&) = delete;
    CCrashReport& operator=(const CCrashReport&) = delete;

    // The report and marker paths: the program's path with its extension (the part of the
    // file name after its last dot) exchanged for "TXT" and "BAD", or with ".TXT" and ".BAD"
    // appended when it has none. Empty when the result would not fit a path.
    static const char* ReportPath() { return m_szReportPath; }
    static const char* MarkerPath() { return m_szMarkerPath; }

    // The name of a signal: the crash signals by their own name, any other by the system's
    // description of it, "" when there is none.
    static const char* ExceptionName(int code);

    // Finds the module (the mapped file, from /proc/self/maps) holding an address and, from the
    // module's loaded ELF header, the loadable segment (numbered from 1) the address lies in and
    // its offset from that segment's start. The module path goes into the buffer even when no
    // segment matches. False when the address is in no mapping or in no segment of an ELF module.
    static bool FindSection(const void* address, char* module, size_t moduleSize, unsigned& section,
                            uintptr_t& offset);

private:
    static void Install(const char* modulePath);
    static void Filter(int sig, siginfo_t* info, void* context);
    static void WriteReport(int sig, ucontext_t* context);
    // Walks from the interrupted frame; a call through a pointer to nowhere (address 0) is walked
    // from its caller, whose return address the call left on the stack.
    static void WriteCallStack(ucontext_t* context);

    // The handlers in place before, one per entry of kSignals.
    static struct sigaction m_pfnPreviousFilter[kSignalCount];
    static char m_szReportPath[PATH_MAX];
    static char m_szMarkerPath[PATH_MAX];
    // The report file while a report is written, else -1.
    static int m_hReportFile;
};
