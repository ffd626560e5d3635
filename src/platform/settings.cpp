#include "platform/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

bool CProfile::NoCase::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

CProfile::CProfile(std::string path) : m_path(std::move(path)) { Reload(); }

void CProfile::SetPath(const std::string& path) {
    m_path = path;
    Reload();
}

void CProfile::Reload() {
    m_data.clear();
    m_sectionOrder.clear();
    if (m_path.empty()) return;
    std::ifstream in(m_path);
    std::string line, section;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            section = t.substr(1, t.size() - 2);
            m_sectionOrder.emplace(section, static_cast<int>(m_sectionOrder.size()));
            m_data[section];
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        m_data[section][Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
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
        return 0;
    }
}

bool CProfile::WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
    if (!m_sectionOrder.count(section)) m_sectionOrder.emplace(section, static_cast<int>(m_sectionOrder.size()));
    m_data[section][key] = value;
    return Save();
}

bool CProfile::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    return WriteProfileString(section, key, std::to_string(value));
}

bool CProfile::Save() const {
    if (m_path.empty()) return true;
    std::vector<std::pair<int, std::string>> order;
    for (const auto& [name, idx] : m_sectionOrder) order.emplace_back(idx, name);
    std::sort(order.begin(), order.end());
    std::string text;
    for (const auto& [idx, name] : order) {
        auto s = m_data.find(name);
        if (s == m_data.end()) continue;
        text += "[" + name + "]\n";
        for (const auto& [k, v] : s->second) text += k + "=" + v + "\n";
        text += "\n";
    }
    // Write beside the file and rename, so a crash never leaves half a settings file.
    std::string tmp = m_path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), m_path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

CProfile& AppProfile() {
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
    return h + "/tarnwick";
}

std::string ReadHomeDirectory() {
    std::string home = AppProfile().GetProfileString("General", "Home Directory", DefaultHomeDirectory());
    return home.empty() ? DefaultHomeDirectory() : home;
}
