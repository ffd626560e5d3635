// The crash report: file names, signal names, module lookup, handler lifetime, and real crashes
// in child processes that must leave the report and the marker and still die by their signal.
#include "app/station/crash_report.h"
#include "app_test_util.h"
#include "sanitizer.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <stdexcept>
#include <vector>

namespace {

// Each report begins with a line equal to this separator: "//" plus 53 '=' signs, 55 characters in
// all. CountReports counts reports by counting whole lines that match it.
const std::string kSeparator = "//" + std::string(53, '=');

// readlink does not add a terminating NUL, so only the n bytes it returned are used. It reads at
// most sizeof buf - 1 bytes, and a failed read gives an empty string.
std::string ExePath() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Uppercase hex, zero-padded to at least width digits. For example, Hex(11, 8) gives "0000000B". A
// wider value is not cut.
std::string Hex(uint64_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", width, static_cast<unsigned long long>(value));
    return buf;
}

// Splits on '\n' without keeping the newlines, and a trailing newline adds no empty last line. For
// example, "a\n\nb\n" gives "a", "", "b", and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type from = 0, nl;
    while ((nl = text.find('\n', from)) != std::string::npos) {
        lines.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

size_t CountReports(const std::string& text) {
    size_t n = 0;
    for (const auto& line : Lines(text)) n += line == kSeparator;
    return n;
}

// ---- Where an address lies, found independently through the loader's own list ----

struct Expected {
    // The address to look up, and what the loader's own list says about it, to compare with
    // CCrashReport::FindSection.
    uintptr_t address = 0;
    bool found = false;
    std::string module;
    unsigned section = 0;
    uintptr_t offset = 0;
};

// Callback for dl_iterate_phdr. It numbers only the PT_LOAD segments, from 1, in header order. The
// address is made relative to the object's load base. If the address lies below that base, the
// unsigned subtraction wraps to a huge value and no segment matches. The upper bound is inclusive
// and uses the larger of the memory and file sizes. Returning 1 stops the walk at the first object
// that holds the address.
int FindInObject(dl_phdr_info* info, size_t, void* arg) {
    auto& e = *static_cast<Expected*>(arg);
    unsigned number = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& s = info->dlpi_phdr[i];
        if (s.p_type != PT_LOAD) continue;
        ++number;
        const uintptr_t at = e.address - info->dlpi_addr;
        if (at >= s.p_vaddr && at <= s.p_vaddr + std::max(s.p_memsz, s.p_filesz)) {
            e.found = true;
            e.section = number;
            e.offset = at - s.p_vaddr;
            const char* name = info->dlpi_name;
            // The loader lists the main program with an empty name, so its path comes from
            // /proc/self/exe. Other names are resolved through realpath, or kept as given if that
            // fails.
            if (!name || !*name) {
                e.module = ExePath();
            } else {
                char real[PATH_MAX];
                e.module = ::realpath(name, real) ? real : name;
            }
            return 1;
        }
    }
    return 0;
}

// If no loaded object holds the address, found stays false and the caller's ASSERT stops the test.
Expected Locate(const void* address) {
    Expected e;
    e.address = reinterpret_cast<uintptr_t>(address);
    dl_iterate_phdr(FindInObject, &e);
    return e;
}

// FindSection's answer. The module buffer starts empty, so module stays "" wherever FindSection
// writes no name.
struct Found {
    bool ok;
    std::string module;
    unsigned section;
    uintptr_t offset;
};

Found CallFindSection(const void* address) {
    char module[PATH_MAX] = "";
    unsigned section = 0;
    uintptr_t offset = 0;
    bool ok = CCrashReport::FindSection(address, module, sizeof module, section, offset);
    return {ok, module, section, offset};
}

// The report and marker take the program's path with its last extension, after the final slash,
// replaced. For example, "prog.tar.gz" gives "prog.tar.TXT". The last case is PATH_MAX - 3
// characters, so adding ".TXT" would exceed PATH_MAX, and both paths come out empty.
TEST(CrashReport, FilesBesideTheProgramWithTheirOwnExtensions) {
    struct {
        std::string module, report, marker;
    } cases[] = {
        {"/opt/ferrund/ferrund", "/opt/ferrund/ferrund.TXT", "/opt/ferrund/ferrund.BAD"},
        {"/opt/ferrund/prog.exe", "/opt/ferrund/prog.TXT", "/opt/ferrund/prog.BAD"},
        {"/opt/ferrund/prog.ab", "/opt/ferrund/prog.TXT", "/opt/ferrund/prog.BAD"},
        {"/opt/ferrund/prog.tar.gz", "/opt/ferrund/prog.tar.TXT", "/opt/ferrund/prog.tar.BAD"},
        // A dot in a folder name is no extension of the program.
        {"/opt/fer.rund/prog", "/opt/fer.rund/prog.TXT", "/opt/fer.rund/prog.BAD"},
        {"/opt/ferrund/.prog", "/opt/ferrund/.prog.TXT", "/opt/ferrund/.prog.BAD"},
        {"prog", "prog.TXT", "prog.BAD"},
        // No program, or a path too long for its neighbours: nowhere to write.
        {"", "", ""},
        {"/" + std::string(PATH_MAX - 4, 'a'), "", ""},
    };
    // ReportPath and MarkerPath are static, so each case checks them right after constructing its
    // own report, while that object still exists.
    for (const auto& c : cases) {
        CCrashReport report(c.module.c_str());
        EXPECT_EQ(CCrashReport::ReportPath(), c.report) << c.module;
        EXPECT_EQ(CCrashReport::MarkerPath(), c.marker) << c.module;
    }
    // The running program's own path, which has no extension here.
    CCrashReport running;
    EXPECT_EQ(CCrashReport::ReportPath(), ExePath() + ".TXT");
    EXPECT_EQ(CCrashReport::MarkerPath(), ExePath() + ".BAD");
}

// The six crash signals have names of their own. Other valid signals take the C library's
// description, and codes that are no signal give "".
TEST(CrashReport, SignalNames) {
    struct {
        int code;
        const char* name;
    } cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},          {SIGFPE, "SIGFPE"},
                 {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"},        {SIGTRAP, "SIGTRAP"},
                 {SIGTERM, sigdescr_np(SIGTERM)},
                 {SIGUSR1, sigdescr_np(SIGUSR1)}, {9999, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_STREQ(CCrashReport::ExceptionName(c.code), c.name) << c.code;
    // Guards the SIGTERM case above: if sigdescr_np returned "", that case would pass for the
    // wrong reason.
    EXPECT_STRNE(CCrashReport::ExceptionName(SIGTERM), "");
}

// Checks code in this program, in the C library (write) and in the crash report itself against the
// loader's list, field by field.
TEST(CrashReport, FindsModuleSegmentAndOffsetOfCode) {
    SKIP_UNDER_ASAN("libc functions are its own and the modules are laid out differently");
    // Code of this program, and of the C library.
    const void* addresses[] = {reinterpret_cast<const void*>(&ExePath), reinterpret_cast<const void*>(&::write),
                               reinterpret_cast<const void*>(&CCrashReport::ExceptionName)};
    for (const void* address : addresses) {
        const Expected want = Locate(address);
        ASSERT_TRUE(want.found) << address;
        const Found got = CallFindSection(address);
        EXPECT_TRUE(got.ok) << want.module;
        EXPECT_EQ(got.module, want.module);
        EXPECT_EQ(got.section, want.section) << want.module;
        EXPECT_EQ(got.offset, want.offset) << want.module;
    }
    // Also checks that the C library is reported under a name containing "libc.so", not just the
    // same name as the loader's list.
    EXPECT_NE(CallFindSection(reinterpret_cast<const void*>(&::write)).module.find("libc.so"), std::string::npos);
}

// Outside every loaded object, FindSection fails but still gives the mapping's name, if it has
// one. The section and offset stay 0.
TEST(CrashReport, AddressesOutsideEveryModule) {
    SKIP_UNDER_ASAN("libc functions are its own and the modules are laid out differently");
    // Stack and heap are mapped but no module: their name only, no segment.
    int onStack = 0;
    const Found stack = CallFindSection(&onStack);
    EXPECT_FALSE(stack.ok);
    EXPECT_EQ(stack.module, "[stack]");
    EXPECT_EQ(stack.section, 0u);
    EXPECT_EQ(stack.offset, 0u);

    // An anonymous mapping has no name at all.
    void* anon = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(anon, MAP_FAILED);
    const Found anonymous = CallFindSection(anon);
    EXPECT_FALSE(anonymous.ok);
    EXPECT_EQ(anonymous.module, "");
    ::munmap(anon, 4096);

    // A mapped data file is a module without an ELF header.
    TempDir dir;
    WriteFile(dir / "data", std::string(4096, 'x'));
    const int fd = ::open((dir / "data").c_str(), O_RDONLY);
    void* data = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(data, MAP_FAILED);
    // 100 bytes into the mapping, so the address is inside the file's page rather than at its
    // start.
    const Found file = CallFindSection(static_cast<char*>(data) + 100);
    EXPECT_FALSE(file.ok);
    EXPECT_EQ(file.module, dir / "data");
    EXPECT_EQ(file.section, 0u);
    ::munmap(data, 4096);

    // An address of 16 is expected to lie in no mapping at all, so even the name stays empty.
    const Found nowhere = CallFindSection(reinterpret_cast<const void*>(uintptr_t{16}));
    EXPECT_FALSE(nowhere.ok);
    EXPECT_EQ(nowhere.module, "");
}

// A plain handler without SA_SIGINFO. The report's handler must replace it and then hand it back
// unchanged.
void OtherHandler(int) {}

// saved keeps whatever handlers the test runner had. They are put back at the end so later tests
// see the same handlers as before.
TEST(CrashReport, PutsThePreviousHandlersBackAtTheEnd) {
    struct sigaction saved[CCrashReport::kSignalCount];
    struct sigaction other {};
    other.sa_handler = OtherHandler;
    sigemptyset(&other.sa_mask);
    for (int i = 0; i < CCrashReport::kSignalCount; ++i) ::sigaction(CCrashReport::kSignals[i], &other, &saved[i]);
    stack_t stackBefore{};
    ::sigaltstack(nullptr, &stackBefore);

    {
        CCrashReport report("/tmp/prog");
        for (int sig : CCrashReport::kSignals) {
            struct sigaction now {};
            ::sigaction(sig, nullptr, &now);
            EXPECT_NE(now.sa_handler, OtherHandler) << sig;
            EXPECT_TRUE(now.sa_flags & SA_SIGINFO) << sig;
            EXPECT_TRUE(now.sa_flags & SA_ONSTACK) << sig;
        }
        // A stack overflow still has room to report in.
        stack_t during{};
        ::sigaltstack(nullptr, &during);
        // Only when no alternate stack existed before can the test require the report to have
        // installed one. Otherwise this check says nothing.
        if (stackBefore.ss_flags & SS_DISABLE) {
            EXPECT_FALSE(during.ss_flags & SS_DISABLE);
        }
    }

    // After the report is destroyed, each signal again has OtherHandler, with its flags back to
    // plain (no SA_SIGINFO).
    for (int sig : CCrashReport::kSignals) {
        struct sigaction now {};
        ::sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, OtherHandler) << sig;
        EXPECT_FALSE(now.sa_flags & SA_SIGINFO) << sig;
    }
    stack_t stackAfter{};
    ::sigaltstack(nullptr, &stackAfter);
    // The alternate stack's enabled state and its address are back to what they were before the
    // report.
    EXPECT_EQ(stackAfter.ss_flags & SS_DISABLE, stackBefore.ss_flags & SS_DISABLE);
    EXPECT_EQ(stackAfter.ss_sp, stackBefore.ss_sp);

    for (int i = 0; i < CCrashReport::kSignalCount; ++i) ::sigaction(CCrashReport::kSignals[i], &saved[i], nullptr);
}

// ---- Real crashes, each in a child process ----

volatile int g_sink;
// Volatile, so the compiler cannot fold the division by zero or prove the recursion ends. Depth
// starts at 0 and only grows, so it never equals g_never (-1).
volatile int g_seven = 7;
volatile int g_zero = 0;
volatile int g_never = -1;

// The volatile pointer keeps the compiler from treating the null store as undefined and removing
// it. The store faults at address 0 inside this program's code.
void WriteThroughNull() {
    volatile int* volatile p = nullptr;
    *p = 1;
}

void DivideByZero() { g_sink = g_seven / g_zero; }

// __builtin_trap ends in an undefined instruction on x86-64, which the kernel reports as SIGILL.
void Trap() { __builtin_trap(); }

// A breakpoint instruction, as a fatal GLib error ends the program.
void Breakpoint() {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("int3");
#else
    ::raise(SIGTRAP);
#endif
}

// A call through a null function pointer: the signal strikes at address 0, in no module.
void (*volatile g_nowhere)() = nullptr;
// The signal strikes when jumping to address 0. The return address pushed by the call still lets
// the stack walk reach this program.
void CallNowhere() {
    g_nowhere();
    g_sink = 1;  // keeps the call from being a tail jump, so the caller's return address is on the stack
}

// SIGABRT is raised from inside the C library, so the fault address lies in libc.
void Abort() { std::abort(); }

[[noreturn]] void Throw() { throw std::runtime_error("unhandled"); }
// Calling through a volatile pointer hides from the compiler that Throw always throws, so the
// noexcept function keeps a real call that can escape.
void (*volatile g_throw)() = Throw;
// An exception that leaves a noexcept function goes straight to std::terminate.
void EscapeException() noexcept { g_throw(); }

// Each frame holds 512 bytes of padding. Adding pad[0] after the call stops tail-call reuse of the
// frame, so the stack grows until it runs out and SIGSEGV arrives. The report can only be written
// then on the alternate stack.
int Recurse(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == g_never) return pad[0];
    return Recurse(depth + 1) + pad[0];
}
void OverflowStack() { g_sink = Recurse(0); }

// Reading a file mapping beyond the end of its file.
std::string g_busFile;
// The file is truncated to zero length. Mapping its first page works, but reading it gives SIGBUS.
// If mmap fails, nothing is read, and CrashAs's _Exit(0) makes the death test fail.
void ReadBeyondTheFile() {
    const int fd = ::open(g_busFile.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    auto* p = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    if (p != MAP_FAILED) g_sink = p[0];
}

// In the child: no core file, the report installed for a program in the test's folder, then the crash.
void CrashAs(const std::string& module, void (*crash)()) {
    // No core file, so a crashing child leaves nothing but the report and the marker in the test's
    // folder.
    struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Static, so the report still exists after the function returns. _Exit below skips
    // destructors, so the handler is never torn down.
    static std::unique_ptr<CCrashReport> report;
    report = std::make_unique<CCrashReport>(module.c_str());
    // A crash that does not happen falls through to exit code 0, which KilledBySignal rejects.
    crash();
    std::_Exit(0);
}

// Where the signal strikes.
enum class StrikesIn { Program, CLibrary, Nowhere };

// One crash to run: what signal should end the child, and where the report should place the fault.
struct CrashCase {
    const char* what;
    void (*crash)();
    int signal;
    StrikesIn strikesIn;
    // A module the call stack must pass through besides this program.
    const char* throughModule;
};

// Checks one report against the layout, line by line.
void ExpectReport(const std::vector<std::string>& lines, size_t& at, const CrashCase& c) {
    // at moves through lines across calls, so several reports in one file are checked in order.
    // next yields "<missing>" past the end, so a short report fails a comparison instead of
    // reading out of range.
    const std::string exe = ExePath();
    auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : std::string("<missing>"); };
    std::smatch m;

    EXPECT_EQ(next(), kSeparator);
    // For example, SIGSEGV (11) must give "Exception code: 0000000B SIGSEGV".
    EXPECT_EQ(next(), "Exception code: " + Hex(static_cast<unsigned>(c.signal), 8) + " " +
                          CCrashReport::ExceptionName(c.signal));

    const std::string faultLine = next();
    // Captures the 16-digit fault address, a two-digit section, an eight-digit offset and the
    // module name. Section "00" stands for no module.
    const std::regex faultFormat("Fault address:  ([0-9A-F]{16}) ([0-9A-F]{2}):([0-9A-F]{8}) (.*)");
    ASSERT_TRUE(std::regex_match(faultLine, m, faultFormat)) << faultLine;
    const std::string fault = m[1], faultSection = m[2], faultModule = m[4];
    switch (c.strikesIn) {
    case StrikesIn::Program:
        EXPECT_NE(faultSection, "00") << faultLine;
        EXPECT_EQ(faultModule, exe);
        break;
    case StrikesIn::CLibrary:
        EXPECT_NE(faultSection, "00") << faultLine;
        EXPECT_NE(faultModule.find("libc.so"), std::string::npos) << faultLine;
        break;
    case StrikesIn::Nowhere:
        // A null call gives address 0, section 00, offset 0 and an empty module name, with the
        // space before it kept.
        EXPECT_EQ(faultLine, "Fault address:  " + Hex(0, 16) + " 00:00000000 ");
        break;
    }

    EXPECT_EQ(next(), "");
    EXPECT_EQ(next(), "Registers:");
    for (const char* name : {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "R8", "R9", "R10", "R11", "R12", "R13", "R14",
                             "R15"}) {
        const std::string line = next();
        EXPECT_TRUE(std::regex_match(line, std::regex(std::string(name) + ":[0-9A-F]{16}"))) << line;
    }
    const std::string ripLine = next();
    // The instruction pointer must equal the fault address, and the code segment must be nonzero.
    ASSERT_TRUE(std::regex_match(ripLine, m, std::regex("CS:RIP:([0-9A-F]{4}):([0-9A-F]{16})"))) << ripLine;
    EXPECT_EQ(m[2], fault);
    EXPECT_NE(m[1], "0000");
    const std::string rspLine = next();
    EXPECT_TRUE(std::regex_match(rspLine, std::regex("SS:RSP:[0-9A-F]{4}:[0-9A-F]{16}  RBP:[0-9A-F]{16}"))) << rspLine;
    const std::string segLine = next();
    EXPECT_TRUE(std::regex_match(segLine, std::regex("FS:[0-9A-F]{4}  GS:[0-9A-F]{4}"))) << segLine;
    const std::string flagsLine = next();
    EXPECT_TRUE(std::regex_match(flagsLine, std::regex("Flags:[0-9A-F]{8}"))) << flagsLine;

    EXPECT_EQ(next(), "");
    EXPECT_EQ(next(), "Call stack:");
    EXPECT_EQ(next(), "Address           Frame             Logical addr  Module");
    const std::regex frameLine("([0-9A-F]{16})  ([0-9A-F]{16})  ([0-9A-F]{4}):([0-9A-F]{8}) (.*)");
    std::vector<std::string> addresses, modules;
    unsigned long long lastFrame = 0;
    // Frame lines are read until the first line that does not match. Each frame pointer must be
    // higher than the one before, since callers' frames lie above their callees' on a
    // downward-growing stack.
    while (at < lines.size() && std::regex_match(lines[at], m, frameLine)) {
        addresses.push_back(m[1]);
        modules.push_back(m[5]);
        const unsigned long long frame = std::stoull(m[2], nullptr, 16);
        EXPECT_GT(frame, lastFrame) << lines[at];
        lastFrame = frame;
        // Frames in this program must name a real segment, never 0000.
        if (m[5] == exe) {
            EXPECT_NE(m[3], "0000") << lines[at];
        }
        ++at;
    }
    ASSERT_FALSE(addresses.empty());
    // The stack starts where the signal struck, not in the handler, and goes on from there.
    EXPECT_EQ(addresses.front(), fault);
    EXPECT_GE(addresses.size(), 2u);
    auto passesThrough = [&](const std::string& part) {
        for (const auto& module : modules)
            if (module.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(passesThrough(exe));
    // Crashes that pass through abort or std::terminate must also show the library they went
    // through, such as libc.so or libstdc++.
    if (c.throughModule) {
        EXPECT_TRUE(passesThrough(c.throughModule)) << c.throughModule;
    }
    // A blank line closes each report.
    EXPECT_EQ(next(), "");
}

// Each test gets a fresh folder, with the program's path inside it and its report and marker
// beside it. SetUp points g_busFile into that folder because ReadBeyondTheFile takes no arguments.
class CrashReportDeathTest : public ::testing::Test {
protected:
    void SetUp() override { g_busFile = dir / "empty.map"; }

    TempDir dir;
    const std::string module = dir / "prog";
    const std::string reportPath = dir / "prog.TXT";
    const std::string markerPath = dir / "prog.BAD";
};

// Shared by two tests, so both check the null-write report the same way.
const CrashCase kNullWrite{"null write", WriteThroughNull, SIGSEGV, StrikesIn::Program, nullptr};

TEST_F(CrashReportDeathTest, EachCrashLeavesReportAndMarkerAndStillDiesOfItsSignal) {
    SKIP_UNDER_ASAN("the fatal signals are its own");
    const CrashCase cases[] = {
        kNullWrite,
        {"integer division by zero", DivideByZero, SIGFPE, StrikesIn::Program, nullptr},
        {"illegal instruction", Trap, SIGILL, StrikesIn::Program, nullptr},
        {"breakpoint", Breakpoint, SIGTRAP, StrikesIn::Program, nullptr},
        {"call through a null pointer", CallNowhere, SIGSEGV, StrikesIn::Nowhere, nullptr},
        {"read beyond a mapped file", ReadBeyondTheFile, SIGBUS, StrikesIn::Program, nullptr},
        {"abort", Abort, SIGABRT, StrikesIn::CLibrary, "libc.so"},
        {"exception to std::terminate", EscapeException, SIGABRT, StrikesIn::CLibrary, "libstdc++"},
        {"stack overflow", OverflowStack, SIGSEGV, StrikesIn::Program, nullptr},
    };
    // Report and marker are deleted before each case, so the report file then holds that case's
    // report alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(reportPath.c_str());
        ::unlink(markerPath.c_str());
        // EXPECT_EXIT runs CrashAs in a child process, so the report's handler is installed and
        // fired only there, never in the test process.
        EXPECT_EXIT(CrashAs(module, c.crash), testing::KilledBySignal(c.signal), "");

        ASSERT_TRUE(Exists(markerPath));
        EXPECT_EQ(ReadFile(markerPath), "");
        const std::vector<std::string> lines = Lines(ReadFile(reportPath));
        size_t at = 0;
        ExpectReport(lines, at, c);
        // Checks that the whole file was used up, which means there was exactly one report.
        EXPECT_EQ(at, lines.size()) << "more than one report";
    }
}

// A marker that already exists is left empty, and a second crash appends its report after the
// first. Neither report overwrites the other.
TEST_F(CrashReportDeathTest, CrashesAppendToTheReportAndKeepTheMarker) {
    SKIP_UNDER_ASAN("the fatal signals are its own");
    WriteFile(markerPath, "");
    EXPECT_EXIT(CrashAs(module, WriteThroughNull), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(CrashAs(module, Abort), testing::KilledBySignal(SIGABRT), "");

    const std::vector<std::string> lines = Lines(ReadFile(reportPath));
    EXPECT_EQ(CountReports(ReadFile(reportPath)), 2u);
    size_t at = 0;
    ExpectReport(lines, at, kNullWrite);
    ExpectReport(lines, at, {"abort", Abort, SIGABRT, StrikesIn::CLibrary, nullptr});
    EXPECT_EQ(at, lines.size());
    EXPECT_EQ(ReadFile(markerPath), "");
}

// Uses only write and _exit, both async-signal-safe. The "(void)!" discards write's result without
// a warning.
void PreviousHandler(int) {
    static const char text[] = "previous handler\n";
    (void)!::write(2, text, sizeof text - 1);
    ::_exit(42);
}

// Installed before CrashAs, so the report's constructor finds it as the handler that was there
// before.
void CrashWithPreviousHandler(const std::string& module) {
    struct sigaction previous {};
    previous.sa_handler = PreviousHandler;
    sigemptyset(&previous.sa_mask);
    ::sigaction(SIGSEGV, &previous, nullptr);
    CrashAs(module, WriteThroughNull);
}

TEST_F(CrashReportDeathTest, TheHandlerFromBeforeGetsTheSignalAfterTheReport) {
    SKIP_UNDER_ASAN("the fatal signals are its own");
    // Exit code 42 and the text on stderr show that the earlier handler ran after the report was
    // written.
    EXPECT_EXIT(CrashWithPreviousHandler(module), testing::ExitedWithCode(42), "previous handler");
    EXPECT_EQ(CountReports(ReadFile(reportPath)), 1u);
    EXPECT_TRUE(Exists(markerPath));
}

TEST_F(CrashReportDeathTest, AReportThatCannotBeWrittenStillLeavesTheMarkerAndTheCrash) {
    SKIP_UNDER_ASAN("the fatal signals are its own");
    // The report's name is taken by a folder.
    ASSERT_EQ(::mkdir(reportPath.c_str(), 0755), 0);
    EXPECT_EXIT(CrashAs(module, WriteThroughNull), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(Exists(markerPath));
    EXPECT_EQ(ReadFile(markerPath), "");

    // Beside a program in a folder that does not exist, nothing can be written at all.
    const std::string gone = dir / "gone/prog";
    EXPECT_EXIT(CrashAs(gone, WriteThroughNull), testing::KilledBySignal(SIGSEGV), "");
    // The report creates no missing folders, so nothing appears under "gone".
    EXPECT_FALSE(Exists(dir / "gone"));
}

}  // namespace
