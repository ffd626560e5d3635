// Survey views: written into the well's folder under the home directory, and never outside it.
#include "file_size_limit.h"
#include "import_fixture.h"
#include "memory_cap.h"
#include "read_only_folder.h"
#include "sanitizer.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ViewsTest : public ReaderFixture, public ::testing::Test {
protected:
    ViewsTest() { m_reader.m_pProgressDlg = &m_progress; }

    // Reads the sections of a stream that starts after the header.
    bool ReadSections(const ExportWriter& w, const std::string& uwi = "W1", bool quiet = true) {
        m_reader.m_strUwi = uwi;
        m_error.clear();
        CArchive ar(w.Bytes());
        bool ok = m_reader.ReadTables(ar, quiet, &m_error);
        m_rest = ar.GetRemaining();
        return ok;
    }

    std::string Views() const { return Home() + "/SurveyViews"; }

    CImportExport m_reader;
    RecordingProgress m_progress;
    CString m_error;
    uint64_t m_rest = 0;
    ScopedRecordingMessageBox m_boxes;
};

TEST_F(ViewsTest, TwoViewsGoIntoTheWellsFolder) {
    ExportWriter w;
    w.View("Section A-A.svw", BytesOf("first")).View("Plan:1.svw", BytesOf("second")).Str("[END]");
    ASSERT_TRUE(ReadSections(w));
    EXPECT_EQ(m_reader.m_strToken, "[END]");
    EXPECT_EQ(m_rest, 0u);
    EXPECT_EQ(FilesUnder(Views()), (std::vector<std::string>{"W1/Plan:1.svw", "W1/Section A-A.svw"}));
    EXPECT_EQ(ziptest::ReadFileBytes(Views() + "/W1/Section A-A.svw"), "first");
    EXPECT_EQ(ziptest::ReadFileBytes(Views() + "/W1/Plan:1.svw"), "second");
    EXPECT_THAT(m_progress.statuses, ElementsAre("Section A-A.svw", "Plan:1.svw"));
    EXPECT_EQ(m_progress.pumps, 2);  // before each view
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_F(ViewsTest, ContentReplacesAnExistingFileWhole) {
    fs::create_directories(Views() + "/W1");
    ziptest::WriteFileBytes(Views() + "/W1/v.svw", std::string(5000, 'x'));
    ExportWriter w;
    w.View("v.svw", BytesOf("short")).View("empty.svw", {}).Str("[END]");
    ASSERT_TRUE(ReadSections(w));
    EXPECT_EQ(ziptest::ReadFileBytes(Views() + "/W1/v.svw"), "short");
    EXPECT_TRUE(fs::exists(Views() + "/W1/empty.svw"));
    EXPECT_EQ(fs::file_size(Views() + "/W1/empty.svw"), 0u);
}

TEST_F(ViewsTest, UwiChoosesTheFolder) {
    struct Case {
        const char* uwi;
        const char* file;
    };
    const Case cases[] = {
        {"100/01-02-003-04W5/00", "100/01-02-003-04W5/00/v.svw"},  // a UWI's slashes nest folders
        {"100\\02", "100/02/v.svw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uwi);
        fs::remove_all(Views());
        ExportWriter w;
        w.View("v.svw", BytesOf("view")).Str("[END]");
        ASSERT_TRUE(ReadSections(w, c.uwi));
        EXPECT_EQ(FilesUnder(Views()), std::vector<std::string>{c.file});
    }
}

// A view name or UWI that does not name a file of the well's own folder (one that would land in
// the shared "SurveyViews" folder, a parent or outside) fails the file like a view that cannot be
// written, saying that the name was refused: earlier views stay, nothing else is written and no
// section follows.
TEST_F(ViewsTest, HostileNamesWriteNothingOutsideTheirFolder) {
    struct Case {
        const char* uwi;
        const char* name;
    };
    const Case cases[] = {
        {"W1", "../../../escaped.svw"}, {"W1", "../escaped.svw"},   {"W1", "sub/escaped.svw"},
        {"W1", "..\\..\\..\\escaped.svw"}, {"W1", "sub\\escaped.svw"}, {"W1", "/tmp/escaped.svw"},
        {"W1", ".."},                   {"W1", "."},                {"W1", ""},
        {"../../escaped", "v.svw"},     {"../..", "escaped.svw"},   {"..\\..\\escaped", "v.svw"},
        {"a/../../../escaped", "v.svw"}, {"/tmp/escaped", "v.svw"},
        {"", "v.svw"},                  {".", "v.svw"},             {"./", "v.svw"},
        {"W1/..", "v.svw"},             {"a//b", "v.svw"},
    };
    const std::vector<std::string> before = FilesUnder(Work());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uwi) + " | " + c.name);
        fs::remove_all(Views());
        ExportWriter w;
        w.View("ok.svw", BytesOf("fine")).View(c.name, BytesOf("evil"));
        w.BeginTable("TQ_NOT_A_TABLE", "DELETE", "INSERT", 0).Str("[END]");
        m_reader.m_strUwi = c.uwi;
        EXPECT_FALSE(ReadSections(w, c.uwi));
        EXPECT_EQ(m_reader.m_strToken, "[VIEWS]");
        // A hostile UWI refuses the harmless first view already.
        const std::string refused = std::string(c.uwi) == "W1" ? c.name : "ok.svw";
        EXPECT_THAT(m_error, ::testing::StartsWith("Refused the survey view \"" + refused + "\": Refused the "));
        EXPECT_THAT(m_error, Not(HasSubstr("Failed to open")));
        // Only the harmless first view, and only when the UWI itself was harmless.
        std::vector<std::string> now = FilesUnder(Work());
        std::vector<std::string> added;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
        if (std::string(c.uwi) == "W1") {
            EXPECT_EQ(added, std::vector<std::string>{"home/SurveyViews/W1/ok.svw"});
        } else {
            EXPECT_TRUE(added.empty()) << added.front();
        }
        EXPECT_FALSE(fs::exists("/tmp/escaped.svw"));
        EXPECT_FALSE(fs::exists("/tmp/escaped/v.svw"));
    }
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_F(ViewsTest, ViewThatCannotBeOpenedFailsSilently) {
    fs::create_directories(Views() + "/W1/taken.svw");  // a folder where the file should go
    ExportWriter w;
    w.View("taken.svw", BytesOf("x")).Str("[END]");
    EXPECT_FALSE(ReadSections(w));
    EXPECT_EQ(m_error, "Failed to open " + Views() + "/W1/taken.svw");
    EXPECT_TRUE(m_boxes.Empty());
}

// A disk that fills up while a view is rewritten: the old view stays whole and nothing of the
// new one is left beside it; the error is shown.
TEST_F(ViewsTest, WriteErrorLeavesTheOldViewWhole) {
    const std::string old(100 * 1024, 'o');
    fs::create_directories(Views() + "/W1");
    ziptest::WriteFileBytes(Views() + "/W1/v.svw", old);
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "loud");
        m_boxes.Clear();
        ExportWriter w;
        w.View("v.svw", std::vector<unsigned char>(200 * 1024, 'n')).Str("[END]");
        bool ok;
        {
            ScopedFileSizeLimit full(150 * 1024);
            ok = ReadSections(w, "W1", quiet);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(m_error, "Failed to open " + Views() + "/W1/v.svw");
        EXPECT_EQ(ziptest::ReadFileBytes(Views() + "/W1/v.svw"), old);
        EXPECT_EQ(FilesUnder(Views()), std::vector<std::string>{"W1/v.svw"});
        // Shown either way; nobody watches a quiet import, so there it does not wait.
        ASSERT_EQ(m_boxes.Count(), 1u);
        EXPECT_EQ(m_boxes.Last().text, m_error);
        EXPECT_EQ(m_boxes.Last().Icon(), unsigned(MB_ICONERROR));
        EXPECT_EQ(m_boxes.Last().modeless, quiet);
    }
}

// Without a home directory setting the views go under the station's default home, never "/".
TEST_F(ViewsTest, EmptyHomeDirectoryMeansTheDefaultHome) {
    const std::string home = UseDefaultHome();
    ExportWriter w;
    w.View("v.svw", BytesOf("view")).Str("[END]");
    ASSERT_TRUE(ReadSections(w)) << m_error;
    EXPECT_EQ(ziptest::ReadFileBytes(home + "/SurveyViews/W1/v.svw"), "view");
    EXPECT_FALSE(fs::exists("/SurveyViews/W1/v.svw"));
}

TEST_F(ViewsTest, StreamWithoutViewsOrTables) {
    ExportWriter w;
    w.Str("[SOMETHING]").Str("never read");
    EXPECT_TRUE(ReadSections(w));
    EXPECT_EQ(m_reader.m_strToken, "[SOMETHING]");
    EXPECT_TRUE(FilesUnder(Home()).empty());
}

TEST_F(ViewsTest, TruncatedViewRaises) {
    ExportWriter w;
    w.View("v.svw", BytesOf("content that the stream cuts short"));
    w.Truncate(w.Size() - 4);
    m_reader.m_strUwi = "W1";
    CArchive ar(w.Bytes());
    EXPECT_THROW(m_reader.ReadTables(ar, true, &m_error), CArchiveException);
    EXPECT_TRUE(FilesUnder(Home()).empty());
}

// A home folder that refuses the view's folder (read-only, full, no right) is the surroundings'
// fault, not the file's: the file is to wait, as for a view the folder refuses to hold. The
// stream stands after the view all the same.
TEST_F(ViewsTest, AFolderTheHomeRefusesIsTheHomeFoldersFault) {
    struct Case {
        const char* name;
        std::string locked;  // exists, refusing new entries; what lies below it does not exist
    };
    const Case cases[] = {{"home", Home()}, {"SurveyViews", Views()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Views());
        fs::create_directories(c.locked);
        ExportWriter w;
        w.View("v.svw", BytesOf("view")).Str("[END]");
        m_reader.m_environmentFault = EnvironmentFault::None;
        bool ok;
        {
            ScopedReadOnlyFolder locked(c.locked);
            if (!locked.Refuses()) GTEST_SKIP() << "no folder can be made read-only here";
            ok = ReadSections(w);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(m_reader.m_environmentFault, EnvironmentFault::HomeFolder);
        EXPECT_EQ(m_error, "Failed to open " + Views() + "/W1/v.svw");
        EXPECT_EQ(m_reader.m_strToken, "[VIEWS]");
        EXPECT_EQ(m_rest, 6u);  // "[END]"
        EXPECT_TRUE(FilesUnder(Home()).empty());
    }
    EXPECT_TRUE(m_boxes.Empty());
}

// A name from the file that the file system refuses (here: too long) stays the file's fault.
TEST_F(ViewsTest, ANameTheFileSystemRefusesIsTheFilesFault) {
    const std::string tooLong(300, 'n');
    struct Case {
        std::string uwi, name;
    };
    const Case cases[] = {{"W1", tooLong + ".svw"}, {tooLong, "v.svw"}, {"W1/" + tooLong, "v.svw"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uwi + " | " + c.name);
        ExportWriter w;
        w.View(c.name, BytesOf("view")).Str("[END]");
        m_reader.m_environmentFault = EnvironmentFault::None;
        EXPECT_FALSE(ReadSections(w, c.uwi));
        EXPECT_EQ(m_reader.m_environmentFault, EnvironmentFault::None);
        EXPECT_EQ(m_error, "Failed to open " + Views() + "/" + c.uwi + "/" + c.name);
        EXPECT_EQ(m_rest, 6u);
    }
    EXPECT_TRUE(m_boxes.Empty());
}

// A view travels from the stream to its file in pieces: one far larger than the memory the
// process may still take arrives whole, and the stream goes on after it.
TEST_F(ViewsTest, AViewOfAnySizeCostsNoMemoryOfItsSize) {
    SKIP_UNDER_ASAN("the address space cannot be capped");
    constexpr uint32_t kSize = 128u << 20;
    ExportWriter head, tail;
    head.Str("[VIEWS]").Str("big.view").ByteArrayCount(kSize, true);
    tail.Str("[END]");
    const std::string stream = Work() + "/big-view.dat";
    {
        // The content is a hole in the stream's file: nothing to write, and zeros to read.
        std::ofstream out(stream, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.Bytes().data()), static_cast<std::streamsize>(head.Size()));
        out.seekp(kSize, std::ios::cur);
        out.write(reinterpret_cast<const char*>(tail.Bytes().data()), static_cast<std::streamsize>(tail.Size()));
        ASSERT_TRUE(out.good());
    }
    m_reader.m_strUwi = "W1";
    EXPECT_EXIT(
        {
            CapAddressSpace(rlim_t{32} << 20);
            int code = 3;
            try {
                CArchive ar(stream);
                code = m_reader.ReadTables(ar, true, &m_error) && m_reader.m_strToken == "[END]" && ar.IsAtEnd() ? 0 : 4;
            } catch (...) {
                code = 2;  // out of memory, among others
            }
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fs::file_size(Views() + "/W1/big.view"), kSize);
    EXPECT_EQ(FilesUnder(Views()), std::vector<std::string>{"W1/big.view"});
    fs::remove(stream);
    fs::remove(Views() + "/W1/big.view");
}

}  // namespace
