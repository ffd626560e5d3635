#pragma once
// Sections of table sets that write the files their records carry (symbol pictures, linked
// files): a private home directory named by a settings file of the test's own, a merge that
// lets the test prepare the set first, and small file helpers.
//
//   class LinksTest : public FileTableTest {};
//   ASSERT_TRUE(MergeWith<CLinksSet>("2016.0.2.0", "INSERT", 1, Fields({...}), [](CLinksSet& s) { ... }));
#include "core_section_fixture.h"
#include "platform/settings.h"
#include "platform/zip_archive.h"

#include <filesystem>
#include <fstream>
#include <iterator>

class FileTableTest : public CoreSectionTest {
protected:
    void SetUp() override {
        CoreSectionTest::SetUp();
        ASSERT_FALSE(m_work.Path().empty());
        m_home = m_work.Path() + "/home";
        std::filesystem::create_directories(m_home);
        AppProfile().SetPath(m_work.Path() + "/settings.ini");
        AppProfile().WriteProfileString("General", "Home Directory", m_home);
    }
    void TearDown() override {
        AppProfile().SetPath("");
        CoreSectionTest::TearDown();
    }

    // One section merged by a set that `prepare` may configure first (folders, version...).
    template <class Set>
    bool MergeWith(const std::string& version, const std::string& mode, uint16_t count, const RecordWriter& records,
                   const std::function<void(Set&)>& prepare = {}, const std::string& deleteStatement = "DELETE") {
        ExportWriter w;
        w.BeginTable(Set::kTableName, deleteStatement, mode, count);
        records(w);
        CArchive ar(w.Bytes());
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // table name
        Set set(&Db());
        set.m_strVersion = version;
        set.m_strUWI = "W1";
        if (prepare) prepare(set);
        m_error.clear();
        bool ok = set.ImportTable(ar, nullptr, true, &m_error);
        EXPECT_EQ(ar.GetRemaining(), 0u) << "section not read to its end";
        return ok;
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteText(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
    // Every file under a folder, relative to it, sorted.
    static std::vector<std::string> FilesUnder(const std::string& dir) {
        std::vector<std::string> out;
        if (!std::filesystem::exists(dir)) return out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (!e.is_directory()) out.push_back(std::filesystem::relative(e.path(), dir).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    zip::ScopedTempDir m_work;
    std::string m_home;
};
