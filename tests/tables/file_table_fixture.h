#pragma once
// For the tables whose records carry files (symbol pictures, linked files): the table fixture
// with a private home directory, named by a settings file of the test's own, and small file
// helpers.
//
//   class LinksTest : public FileTableTest {};
//   ASSERT_TRUE(Merge<CLinksSet>("2016.0.2.0", "INSERT", 1, Link(...))) << m_error;
//   EXPECT_EQ(ReadText(m_home + "/Linked_Files/photo.jpg"), "jpeg bytes");
#include "platform/settings.h"
#include "platform/temp_dir.h"
#include "table_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

class FileTableTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        ASSERT_FALSE(m_work.Path().empty());
        m_home = m_work.Path() + "/home";
        std::filesystem::create_directories(m_home);
        AppProfile().SetPath(m_work.Path() + "/settings.ini");
        AppProfile().WriteProfileString("General", "Home Directory", m_home);
    }
    void TearDown() override {
        AppProfile().SetPath("");
        TableTest::TearDown();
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
    // Every file under a folder, relative to it, sorted.
    static std::vector<std::string> FilesUnder(const std::string& dir) {
        std::vector<std::string> out;
        if (!std::filesystem::exists(dir)) return out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (!e.is_directory()) out.push_back(std::filesystem::relative(e.path(), dir).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    tempdir::ScopedTempDir m_work;
    std::string m_home;
};
