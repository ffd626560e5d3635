#include "app/station/crash_report.h"

#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <cstring>

struct sigaction CCrashReport::m_pfnPreviousFilter[CCrashReport::kSignalCount];
char CCrashReport::m_szReportPath[PATH_MAX];
char CCrashReport::m_szMarkerPath[PATH_MAX];
int CCrashReport::m_hReportFile = -1;

namespace {

// A stack overflow leaves no room on the thread's own stack for the handler.
alignas(16) char g_altStack[64 * 1024];
stack_t g_previousAltStack;
bool g_altStackInstalled = false;

// Longest call stack written; an overflowed stack would otherwise fill the disk.
constexpr int kMaxFrames = 128;
// Frames of the handler itself and of the signal delivery before the interrupted one.
constexpr int kMaxHandlerFrames = 32;

// ---- Text without the C library's formatting, which is not safe in a signal handler ----

class Line {
public:
    Line& Text(const char* s) {
        while (*s && m_len < sizeof m_buf) m_buf[m_len++] = *s++;
        return *this;
    }
    // Upper-case hex, at least `width` digits.
    Line& Hex(uint64_t value, int width) {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        for (int i = n; i < width && m_len < sizeof m_buf; ++i) m_buf[m_len++] = '0';
        while (n > 0 && m_len < sizeof m_buf) m_buf[m_len++] = digits[--n];
        return *this;
    }
    // Writes the line at once; a failed write is not retried (there is no one to tell).
    void WriteTo(int fd) const {
        size_t done = 0;
        while (done < m_len) {
            ssize_t n = ::write(fd, m_buf + done, m_len - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

private:
    char m_buf[1024];
    size_t m_len = 0;
};

bool SameText(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

void CopyText(char* out, size_t size, const char* s) {
    if (size == 0) return;
    size_t i = 0;
    for (; s[i] && i + 1 < size; ++i) out[i] = s[i];
    out[i] = '\0';
}

// ---- /proc/self/maps, read with plain system calls ----

class MapsReader {
public:
    MapsReader() : m_fd(::open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
    ~MapsReader() {
        if (m_fd >= 0) ::close(m_fd);
    }
    MapsReader(const MapsReader&) = delete;
    MapsReader& operator=(const MapsReader&) = delete;

    // The next line without its line feed; a longer line is cut to fit.
    bool NextLine(char* line, size_t size) {
        size_t len = 0;
        for (;;) {
            if (m_pos == m_len) {
                if (m_fd < 0) return false;
                ssize_t n = ::read(m_fd, m_buf, sizeof m_buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    line[len] = '\0';
                    return len > 0;
                }
                m_len = static_cast<size_t>(n);
                m_pos = 0;
            }
            char c = m_buf[m_pos++];
            if (c == '\n') break;
            if (len + 1 < size) line[len++] = c;
        }
        line[len] = '\0';
        return true;
    }

private:
    int m_fd;
    char m_buf[4096];
    size_t m_len = 0;
    size_t m_pos = 0;
};

struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool readable = false;
    bool executable = false;
    uintptr_t fileOffset = 0;
    const char* path = "";  // points into the line
};

uintptr_t ParseHex(const char*& p) {
    uintptr_t v = 0;
    for (;; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') v = v * 16 + static_cast<uintptr_t>(c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<uintptr_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<uintptr_t>(c - 'A' + 10);
        else return v;
    }
}

void SkipField(const char*& p) {
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
}

// "start-end perms offset dev inode   path"
bool ParseMapping(const char* line, Mapping& m) {
    const char* p = line;
    m.start = ParseHex(p);
    if (*p++ != '-') return false;
    m.end = ParseHex(p);
    if (*p++ != ' ') return false;
    m.readable = p[0] == 'r';
    m.executable = p[0] && p[1] && p[2] == 'x';
    SkipField(p);
    m.fileOffset = ParseHex(p);
    while (*p == ' ') ++p;
    SkipField(p);  // device
    SkipField(p);  // inode, and the blanks before the path
    m.path = p;
    return true;
}

// The segment of an ELF module loaded at `base` (the mapping of its file offset 0, readable up to
// `baseEnd`) that holds `address`.
bool FindSegment(uintptr_t base, uintptr_t baseEnd, uintptr_t address, unsigned& section, uintptr_t& offset) {
    if (baseEnd - base < sizeof(ElfW(Ehdr))) return false;
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(base);
    if (header->e_ident[EI_MAG0] != ELFMAG0 || header->e_ident[EI_MAG1] != ELFMAG1 ||
        header->e_ident[EI_MAG2] != ELFMAG2 || header->e_ident[EI_MAG3] != ELFMAG3)
        return false;
    if (header->e_phentsize != sizeof(ElfW(Phdr))) return false;
    const uintptr_t tableEnd = header->e_phoff + uintptr_t{header->e_phnum} * sizeof(ElfW(Phdr));
    if (header->e_phoff == 0 || tableEnd > baseEnd - base) return false;
    const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(base + header->e_phoff);

    // The first loadable segment starts the file, so it sits at the base.
    bool haveBias = false;
    uintptr_t bias = 0;
    unsigned number = 0;
    for (unsigned i = 0; i < header->e_phnum; ++i) {
        const ElfW(Phdr)& s = segments[i];
        if (s.p_type != PT_LOAD) continue;
        if (!haveBias) {
            bias = base - (s.p_vaddr - s.p_offset);
            haveBias = true;
        }
        ++number;
        const uintptr_t at = address - bias;
        const uintptr_t size = s.p_memsz > s.p_filesz ? s.p_memsz : s.p_filesz;
        if (at >= s.p_vaddr && at <= s.p_vaddr + size) {
            section = number;
            offset = at - s.p_vaddr;
            return true;
        }
    }
    return false;
}

// ---- Registers of the interrupted thread ----

uintptr_t FaultAddress(const ucontext_t* context) {
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
#else
    (void)context;
    return 0;
#endif
}

// ---- The stack walk ----

struct Frame {
    uintptr_t address;
    uintptr_t frame;
};

struct StackWalk {
    uintptr_t faultAddress = 0;
    bool started = false;
    int skipped = 0;
    int count = 0;
    Frame frames[kMaxFrames];
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* arg) {
    auto& walk = *static_cast<StackWalk*>(arg);
    int beforeInsn = 0;
    const uintptr_t address = _Unwind_GetIPInfo(context, &beforeInsn);
    const uintptr_t frame = _Unwind_GetCFA(context);
    if (!walk.started) {
        // The handler's own frames come first; the report starts where the signal struck.
        if (address != walk.faultAddress)
            return ++walk.skipped < kMaxHandlerFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
        walk.started = true;
    } else if (address == 0 || frame <= walk.frames[walk.count - 1].frame) {
        // The outermost frame returns nowhere, and frames lie ever higher on the stack; anything
        // else is a corrupt chain.
        return _URC_END_OF_STACK;
    }
    walk.frames[walk.count++] = {address, frame};
    return walk.count < kMaxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

_Unwind_Reason_Code IgnoreFrame(_Unwind_Context*, void*) { return _URC_NO_REASON; }

// Program path, extension exchanged or appended; "" when it does not fit.
void MakeFilePath(const char* module, const char* ext, char* out, size_t size) {
    out[0] = '\0';
    const size_t len = std::strlen(module);
    if (len == 0) return;
    const char* slash = std::strrchr(module, '/');
    const char* name = slash ? slash + 1 : module;
    const char* dot = std::strrchr(name, '.');
    const size_t stem = dot && dot != name ? static_cast<size_t>(dot - module) : len;
    if (stem + 1 + std::strlen(ext) + 1 > size) return;
    std::memcpy(out, module, stem);
    out[stem] = '.';
    std::strcpy(out + stem + 1, ext);
}

// The mapping that holds an address; false when there is none.
bool MappingOf(uintptr_t address, Mapping& found) {
    MapsReader maps;
    char line[PATH_MAX + 128];
    while (maps.NextLine(line, sizeof line)) {
        if (ParseMapping(line, found) && address >= found.start && address < found.end) {
            found.path = "";  // the line it pointed into is gone
            return true;
        }
    }
    return false;
}

bool Executable(uintptr_t address) {
    Mapping m;
    return MappingOf(address, m) && m.executable;
}

// A call to an address where no code is (a null function pointer) leaves the unwinder nothing to
// start from. The call has just pushed its return address: the interrupted context becomes the
// caller's, as if the call had returned at once, and `nowhere` keeps the frame that struck.
bool ReturnThroughCaller(ucontext_t* context, Frame& nowhere) {
#if defined(__x86_64__)
    greg_t* r = context->uc_mcontext.gregs;
    const auto rip = static_cast<uintptr_t>(r[REG_RIP]);
    const auto rsp = static_cast<uintptr_t>(r[REG_RSP]);
    Mapping stack;
    if (Executable(rip) || !MappingOf(rsp, stack) || !stack.readable || stack.end - rsp < sizeof(uintptr_t))
        return false;
    const uintptr_t returnAddress = *reinterpret_cast<const uintptr_t*>(rsp);
    if (!Executable(returnAddress)) return false;
    // Its frame column is its stack pointer, as the unwinder gives the frames of the others.
    nowhere = {rip, rsp};
    r[REG_RIP] = static_cast<greg_t>(returnAddress);
    r[REG_RSP] = static_cast<greg_t>(rsp + sizeof(uintptr_t));
    return true;
#else
    (void)context;
    (void)nowhere;
    return false;
#endif
}

// Puts the interrupted context back as the signal found it.
void RestoreFault(ucontext_t* context, const Frame& nowhere) {
#if defined(__x86_64__)
    greg_t* r = context->uc_mcontext.gregs;
    r[REG_RIP] = static_cast<greg_t>(nowhere.address);
    r[REG_RSP] = static_cast<greg_t>(nowhere.frame);
#else
    (void)context;
    (void)nowhere;
#endif
}

}  // namespace

CCrashReport::CCrashReport() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    Install(path);
}

CCrashReport::CCrashReport(const char* modulePath) { Install(modulePath); }

void CCrashReport::Install(const char* modulePath) {
    MakeFilePath(modulePath, "TXT", m_szReportPath, sizeof m_szReportPath);
    MakeFilePath(modulePath, "BAD", m_szMarkerPath, sizeof m_szMarkerPath);

    // The first walk loads and binds the unwinder; in the handler that would not be safe.
    _Unwind_Backtrace(IgnoreFrame, nullptr);

    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t mine{};
        mine.ss_sp = g_altStack;
        mine.ss_size = sizeof g_altStack;
        g_altStackInstalled = ::sigaltstack(&mine, &g_previousAltStack) == 0;
    }

    struct sigaction action {};
    action.sa_sigaction = Filter;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second crash while writing ends the process at once instead of reporting into the report.
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &m_pfnPreviousFilter[i]);
}

CCrashReport::~CCrashReport() {
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &m_pfnPreviousFilter[i], nullptr);
    // Only the thread that got this stack gives it back.
    stack_t current{};
    if (g_altStackInstalled && ::sigaltstack(nullptr, &current) == 0 && current.ss_sp == g_altStack) {
        ::sigaltstack(&g_previousAltStack, nullptr);
        g_altStackInstalled = false;
    }
}

const char* CCrashReport::ExceptionName(int code) {
    switch (code) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: break;
    }
    const char* text = ::sigdescr_np(code);
    return text ? text : "";
}

bool CCrashReport::FindSection(const void* address, char* module, size_t moduleSize, unsigned& section,
                               uintptr_t& offset) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    MapsReader maps;
    char line[PATH_MAX + 128];
    // The mapping of file offset 0 seen last: where the module holding the next mappings begins.
    char basePath[PATH_MAX + 128];
    basePath[0] = '\0';
    uintptr_t base = 0, baseEnd = 0;
    bool baseReadable = false;
    while (maps.NextLine(line, sizeof line)) {
        Mapping m;
        if (!ParseMapping(line, m)) continue;
        if (m.fileOffset == 0 && *m.path) {
            CopyText(basePath, sizeof basePath, m.path);
            base = m.start;
            baseEnd = m.end;
            baseReadable = m.readable;
        }
        if (at < m.start || at >= m.end) continue;
        if (!*m.path) return false;
        CopyText(module, moduleSize, m.path);
        if (!baseReadable || !SameText(basePath, m.path)) return false;
        return FindSegment(base, baseEnd, at, section, offset);
    }
    return false;
}

void CCrashReport::Filter(int sig, siginfo_t*, void* context) {
    const int savedErrno = errno;
    m_hReportFile = ::open(m_szReportPath, O_WRONLY | O_CREAT | O_SYNC | O_CLOEXEC, 0666);
    const int marker = ::open(m_szMarkerPath, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (marker >= 0) ::close(marker);
    if (m_hReportFile >= 0) {
        ::lseek(m_hReportFile, 0, SEEK_END);
        WriteReport(sig, static_cast<ucontext_t*>(context));
        ::close(m_hReportFile);
        m_hReportFile = -1;
    }

    // The handler from before takes the signal; it is delivered once this one returns.
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == sig) ::sigaction(sig, &m_pfnPreviousFilter[i], nullptr);
    }
    ::raise(sig);
    errno = savedErrno;
}

void CCrashReport::WriteReport(int sig, ucontext_t* context) {
    const int fd = m_hReportFile;
    Line().Text("//=====================================================\n").WriteTo(fd);
    Line()
        .Text("Exception code: ")
        .Hex(static_cast<unsigned>(sig), 8)
        .Text(" ")
        .Text(ExceptionName(sig))
        .Text("\n")
        .WriteTo(fd);

    const uintptr_t fault = FaultAddress(context);
    char module[PATH_MAX];
    module[0] = '\0';
    unsigned section = 0;
    uintptr_t offset = 0;
    FindSection(reinterpret_cast<const void*>(fault), module, sizeof module, section, offset);
    Line()
        .Text("Fault address:  ")
        .Hex(fault, 16)
        .Text(" ")
        .Hex(section, 2)
        .Text(":")
        .Hex(offset, 8)
        .Text(" ")
        .Text(module)
        .Text("\n")
        .WriteTo(fd);

    Line().Text("\nRegisters:\n").WriteTo(fd);
#if defined(__x86_64__)
    const greg_t* r = context->uc_mcontext.gregs;
    const auto reg = [r](int i) { return static_cast<uint64_t>(r[i]); };
    Line()
        .Text("RAX:").Hex(reg(REG_RAX), 16).Text("\nRBX:").Hex(reg(REG_RBX), 16)
        .Text("\nRCX:").Hex(reg(REG_RCX), 16).Text("\nRDX:").Hex(reg(REG_RDX), 16)
        .Text("\nRSI:").Hex(reg(REG_RSI), 16).Text("\nRDI:").Hex(reg(REG_RDI), 16)
        .Text("\nR8:").Hex(reg(REG_R8), 16).Text("\nR9:").Hex(reg(REG_R9), 16)
        .Text("\nR10:").Hex(reg(REG_R10), 16).Text("\nR11:").Hex(reg(REG_R11), 16)
        .Text("\nR12:").Hex(reg(REG_R12), 16).Text("\nR13:").Hex(reg(REG_R13), 16)
        .Text("\nR14:").Hex(reg(REG_R14), 16).Text("\nR15:").Hex(reg(REG_R15), 16)
        .Text("\n")
        .WriteTo(fd);
    // cs, gs, fs and ss, 16 bits each from the lowest.
    const uint64_t segments = reg(REG_CSGSFS);
    const uint64_t cs = segments & 0xFFFF, gs = (segments >> 16) & 0xFFFF, fs = (segments >> 32) & 0xFFFF,
                   ss = (segments >> 48) & 0xFFFF;
    Line().Text("CS:RIP:").Hex(cs, 4).Text(":").Hex(reg(REG_RIP), 16).Text("\n").WriteTo(fd);
    Line()
        .Text("SS:RSP:")
        .Hex(ss, 4)
        .Text(":")
        .Hex(reg(REG_RSP), 16)
        .Text("  RBP:")
        .Hex(reg(REG_RBP), 16)
        .Text("\n")
        .WriteTo(fd);
    // The 64-bit signal context keeps no DS and ES.
    Line().Text("FS:").Hex(fs, 4).Text("  GS:").Hex(gs, 4).Text("\n").WriteTo(fd);
    Line().Text("Flags:").Hex(reg(REG_EFL), 8).Text("\n").WriteTo(fd);
#endif

    WriteCallStack(context);
    Line().Text("\n").WriteTo(fd);
}

void CCrashReport::WriteCallStack(ucontext_t* context) {
    const int fd = m_hReportFile;
    Line().Text("\nCall stack:\n").Text("Address           Frame             Logical addr  Module\n").WriteTo(fd);

    StackWalk walk;
    walk.faultAddress = FaultAddress(context);
    Frame nowhere{};
    const bool fromCaller = ReturnThroughCaller(context, nowhere);
    if (fromCaller) walk.faultAddress = FaultAddress(context);
    _Unwind_Backtrace(CollectFrame, &walk);
    if (fromCaller) {
        RestoreFault(context, nowhere);
        // The frame that struck nowhere comes first; its caller's walk follows.
        if (walk.count == kMaxFrames) --walk.count;
        std::memmove(walk.frames + 1, walk.frames, sizeof(Frame) * static_cast<size_t>(walk.count));
        walk.frames[0] = nowhere;
        ++walk.count;
    }
    // Not even the interrupted frame was found: its address alone, frame unknown.
    if (walk.count == 0) walk.frames[walk.count++] = {walk.faultAddress, 0};

    for (int i = 0; i < walk.count; ++i) {
        char module[PATH_MAX];
        module[0] = '\0';
        unsigned section = 0;
        uintptr_t offset = 0;
        FindSection(reinterpret_cast<const void*>(walk.frames[i].address), module, sizeof module, section, offset);
        Line()
            .Hex(walk.frames[i].address, 16)
            .Text("  ")
            .Hex(walk.frames[i].frame, 16)
            .Text("  ")
            .Hex(section, 4)
            .Text(":")
            .Hex(offset, 8)
            .Text(" ")
            .Text(module)
            .Text("\n")
            .WriteTo(fd);
    }
}
