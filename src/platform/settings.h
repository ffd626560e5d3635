#pragma once
// The private settings file (INI format) that every part of the station shares.
#include <map>
#include <string>
#include <utility>
#include <vector>

class CProfile {
public:
    // Empty path: settings live in memory only.
    explicit CProfile(std::string path = {});

    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& path);  // loads the file at the new place

    std::string GetProfileString(const std::string& section, const std::string& key, const std::string& def = {}) const;
    int GetProfileInt(const std::string& section, const std::string& key, int def) const;
    // Writes through to the file at once, changing only the lines of the keys written: comments,
    // other keys and their order stay. A new file is owner-only (it holds passwords). False
    // when the file refuses the write (LastError() says why); the value then holds for this run.
    bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    // Several keys of one section in one write.
    bool WriteProfileStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values);

    // Why the last write failed.
    const std::string& LastError() const { return m_lastError; }

    void Reload();

private:
    bool Set(const std::string& section, const std::string& key, const std::string& value);
    bool Save();
    std::string m_path;
    // The file's lines as read (without their "\n"), comments and blank lines included.
    std::vector<std::string> m_lines;
    // Sections and keys compare without regard to case, as Windows profile files do.
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, std::map<std::string, std::string, NoCase>, NoCase> m_data;
    std::string m_lastError;
    // A write failed: what is held here differs from the file.
    bool m_unsaved = false;
};

// The application's settings; tests may point it at a file of their own.
CProfile& AppProfile();

// The default home directory: $HOME + "/tarnwick".
std::string DefaultHomeDirectory();
// "General"/"Home Directory"; a missing or empty value counts as the default, so the folders
// under the home directory never land at the root.
std::string ReadHomeDirectory();
