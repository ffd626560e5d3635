#pragma once
// The private settings file (INI format) that every part of the station shares.
#include <map>
#include <string>

class CProfile {
public:
    // Empty path: settings live in memory only.
    explicit CProfile(std::string path = {});

    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& path);  // loads the file at the new place

    std::string GetProfileString(const std::string& section, const std::string& key, const std::string& def = {}) const;
    int GetProfileInt(const std::string& section, const std::string& key, int def) const;
    // Writes through to the file at once (owner-only permissions: it holds passwords).
    bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);

    void Reload();

private:
    bool Save() const;
    std::string m_path;
    // Sections and keys compare without regard to case, as Windows profile files do.
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, std::map<std::string, std::string, NoCase>, NoCase> m_data;
    std::map<std::string, int, NoCase> m_sectionOrder;
};

// The application's settings; tests may point it at a file of their own.
CProfile& AppProfile();

// The default home directory: $HOME + "/tarnwick".
std::string DefaultHomeDirectory();
// "General"/"Home Directory"; a missing or empty value counts as the default, so the folders
// under the home directory never land at the root.
std::string ReadHomeDirectory();
