/*
 * Keeps an INI file both as its raw lines and as a case-insensitive map of sections to keys, and
 * serves reads from the map alone. Reload rebuilds both from the file. Each write updates the map,
 * then edits the matching raw line or inserts one, then rewrites the whole file from the lines.
 * m_unsaved records a failed save, so the next write saves again.
 */
#include "platform/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {
// Strips spaces, tabs and line ends at both ends, e.g. " a=b \r" gives "a=b"; a text made only of
// these becomes empty.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

bool CProfile::NoCase::operator()(const std::string& a, const std::string& b) const {
    // Compares bytes after tolower, so "General" and "GENERAL" are one map key, the same rule
    // SameName applies to raw lines.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

CProfile::CProfile(std::string path) : m_path(std::move(path)) { Reload(); }

void CProfile::SetPath(const std::string& path) {
    m_path = path;
    Reload();
}

namespace {
// What one line of the file is: a section header (its name), a key (its name and value), or neither.
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string name, value;
};

Line Parse(const std::string& raw) {
    const std::string t = Trim(raw);
    if (t.empty() || t[0] == ';' || t[0] == '#') return {};
    // The name inside the brackets is not trimmed: "[ A ]" names " A ".
    if (t.front() == '[' && t.back() == ']') return {Line::Section, t.substr(1, t.size() - 2), {}};
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return {};
    // Only the first '=' splits, so "k=a=b" gives key "k" and value "a=b"; a line without '='
    // counts as neither.
    return {Line::Key, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
}  // namespace

void CProfile::Reload() {
    m_unsaved = false;
    m_data.clear();
    m_lines.clear();
    if (m_path.empty()) return;
    std::ifstream in(m_path, std::ios::binary);
    std::string raw, section;
    while (std::getline(in, raw)) {
        // Read in binary, lines keep any trailing "\r", which Set uses to match the file's line
        // ends.
        m_lines.push_back(raw);
        const Line l = Parse(raw);
        if (l.kind == Line::Section) {
            // Keys before any header fall in the section with an empty name; a header creates its
            // section even when it has no keys.
            section = l.name;
            m_data[section];
        } else if (l.kind == Line::Key) {
            // A repeated key overwrites, so the last one in a section wins, which is the same line
            // Set edits.
            m_data[section][l.name] = l.value;
        }
    }
}

std::string CProfile::GetProfileString(const std::string& section, const std::string& key, const std::string& def) const {
    auto s = m_data.find(section);
    if (s == m_data.end()) return def;
    auto k = s->second.find(key);
    return k == s->second.end() ? def : k->second;
}

int CProfile::GetProfileInt(const std::string& section, const std::string& key, int def) const {
    std::string v = GetProfileString(section, key, {});
    if (v.empty()) return def;
    try {
        return std::stoi(v);
    } catch (...) {
        // Text that stoi cannot read gives 0, not the default; leading digits still count, so
        // "12ab" gives 12.
        return 0;
    }
}

bool CProfile::Set(const std::string& section, const std::string& key, const std::string& value) {
    auto s = m_data.find(section);
    if (s != m_data.end()) {
        auto k = s->second.find(key);
        // An unchanged value leaves the lines alone and answers false, so a write of unchanged
        // values can skip the file.
        if (k != s->second.end() && k->second == value) return false;
    }
    m_data[section][key] = value;

    // The line the reader takes the value from (the last one of the key in the section), or
    // the end of the section's last block for a new key.
    const bool crlf = !m_lines.empty() && !m_lines.front().empty() && m_lines.front().back() == '\r';
    // Only the first line decides whether added lines end in "\r"; an empty or new file gets plain
    // line ends.
    const std::string eol = crlf ? "\r" : "";
    std::string current;
    size_t keyLine = std::string::npos, sectionEnd = std::string::npos;
    // sectionEnd ends one past the last non-blank line of the last block with this section's name,
    // and keyLine at that section's last line of the key.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line l = Parse(m_lines[i]);
        if (l.kind == Line::Section) {
            current = l.name;
            // A header alone sets the end just below it, so a key added to an empty section goes
            // right under its header.
            if (SameName(current, section)) sectionEnd = i + 1;
        } else if (SameName(current, section) && !Trim(m_lines[i]).empty()) {
            sectionEnd = i + 1;
            if (l.kind == Line::Key && SameName(l.name, key)) keyLine = i;
        }
    }
    if (keyLine != std::string::npos) {
        const Line old = Parse(m_lines[keyLine]);
        const bool ownCr = !m_lines[keyLine].empty() && m_lines[keyLine].back() == '\r';
        // The old key keeps its spelling and its own "\r", but the spaces around '=' go: " Port =
        // 1" becomes "Port=2".
        m_lines[keyLine] = old.name + "=" + value + (ownCr ? "\r" : "");
    } else if (sectionEnd != std::string::npos) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), key + "=" + value + eol);
    } else {
        if (!m_lines.empty() && !Trim(m_lines.back()).empty()) m_lines.push_back(eol);
        m_lines.push_back("[" + section + "]" + eol);
        m_lines.push_back(key + "=" + value + eol);
    }
    return true;
}

bool CProfile::WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
    return WriteProfileStrings(section, {{key, value}});
}

bool CProfile::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    return WriteProfileString(section, key, std::to_string(value));
}

bool CProfile::WriteProfileStrings(const std::string& section,
                                   const std::vector<std::pair<std::string, std::string>>& values) {
    bool changed = false;
    for (const auto& [key, value] : values) changed = Set(section, key, value) || changed;
    // Nothing new: the file is left as it is (a start-up rewrites no unchanged value).
    if (!changed && !m_unsaved) return true;
    // m_unsaved stays set until a save succeeds, so the next write saves even when it changes
    // nothing.
    m_unsaved = !Save();
    return !m_unsaved;
}

bool CProfile::Save() {
    m_lastError.clear();
    if (m_path.empty()) return true;
    auto fail = [this](const std::string& why) {
        m_lastError = "The settings file \"" + m_path + "\" could not be written: " + why + ".";
        return false;
    };
    std::string text;
    // Each line gets a "\n", so the file always ends with one, and lines read with "\r" keep it
    // before the "\n".
    for (const std::string& l : m_lines) text += l + "\n";

    // Rewritten in place, so the file keeps its owner, its links and what its permissions allow;
    // a file nobody may write is read-only for the superuser as well.
    struct stat st {};
    int fd = -1;
    // An existing file is opened without truncation; a missing one is created with mode 0600, and
    // O_EXCL makes that open fail if a file appears meanwhile.
    if (::stat(m_path.c_str(), &st) == 0) {
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail("it is read-only");
        fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } else {
        fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    }
    if (fd < 0) return fail(std::strerror(errno));
    // It holds the archive passwords: nobody but its owner reads them.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t w = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            return fail(why);
        }
        done += static_cast<size_t>(w);
    }
    // ftruncate drops the tail of a longer old file: 300 bytes written over 500 would otherwise
    // leave bytes 300 to 499. fsync then flushes.
    const bool ok = ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0;
    const std::string why = ok ? std::string() : std::strerror(errno);
    // A close failure is reported only when the earlier steps worked, so the first error's text is
    // the one kept.
    if (::close(fd) != 0 && ok) return fail(std::strerror(errno));
    return ok || fail(why);
}

CProfile& AppProfile() {
    // Built once on first use with no path, so settings stay in memory until SetPath names a file.
    static CProfile profile;
    return profile;
}

std::string DefaultHomeDirectory() {
    const char* home = std::getenv("HOME");
    std::string h = home ? home : "";
    if (h.empty()) {
        if (passwd* pw = ::getpwuid(::getuid())) h = pw->pw_dir ? pw->pw_dir : "";
    }
    while (!h.empty() && h.back() == '/') h.pop_back();
    // Trailing slashes go first, so "/home/u/" and "/home/u" give the same folder.
    return h + "/tarnwick";
}

std::string ReadHomeDirectory() {
    std::string home = AppProfile().GetProfileString("General", "Home Directory", DefaultHomeDirectory());
    return home.empty() ? DefaultHomeDirectory() : home;
}
