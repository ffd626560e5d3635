#pragma once
// The files that processes have open, as their descriptors under /proc show them (a process of
// another user shows nothing unless we are root). Looking through every process costs a stat
// call per descriptor, so a pass looks once, at its first question, and asks the set for each file.
#include <sys/types.h>

#include <functional>
#include <set>
#include <utility>

// Whether a name is all digits, as process ids and descriptor numbers under /proc are.
bool AllDigits(const char* name);

class COpenFiles {
public:
    // looked: told each time the process table is looked through.
    explicit COpenFiles(std::function<void()> looked = {});

    // Whether the file was open in any process we may see, this one included, when the table
    // was first looked through: the first question does it, leaving out ignoreFd of this process
    // (the asker's own handle on the file).
    bool WasOpen(dev_t dev, ino_t ino, int ignoreFd);
    // Whether any descriptor other than ignoreFd of this process refers to the file now: a
    // look through the whole table again, for this one file.
    bool IsOpenNow(dev_t dev, ino_t ino, int ignoreFd);

private:
    using Key = std::pair<unsigned long long, unsigned long long>;
    // Calls found with each descriptor's file, leaving out ignoreFd of this process, until it answers true.
    void LookThrough(int ignoreFd, const std::function<bool(const Key&)>& found);

    std::function<void()> m_looked;
    bool m_scanned = false;
    std::set<Key> m_open;
};
