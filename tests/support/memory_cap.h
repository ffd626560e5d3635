#pragma once
// Caps the address space of the calling process a little above what it uses now, so that an
// allocation of what a hostile count or length claims fails instead of succeeding. Only for
// a child process that ends after the capped work (a death test), and never under
// AddressSanitizer, which reserves far more address space than it uses.
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

inline void CapAddressSpace(rlim_t headroom) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
}
