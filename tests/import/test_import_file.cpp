// One export file through CImportExport::ImportFile: archive checks, password, signature,
// units and the header's verdict, on real encrypted archives.
#include "import_fixture.h"
#include "platform/zip_archive.h"

#include <gmock/gmock.h>

#include <cstdlib>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ziptest::Encryption;

namespace {

class ImportFileTest : public ReaderFixture, public ::testing::Test {
protected:
    ImportFileTest() {
        m_reader.m_strDbUnits = "M";
        m_reader.m_pProgressDlg = &m_progress;
    }

    // A stream with a header and nothing after it but the end token.
    static ExportWriter HeaderOnlyStream(const ExportHeader& h = ExportHeader{}) {
        ExportWriter w;
        w.Header(h).End();
        return w;
    }

    int Import(bool headerOnly = false, bool quiet = true) {
        m_error.clear();
        return m_reader.ImportFile(headerOnly, quiet, &m_error);
    }

    TestReader m_reader;
    RecordingProgress m_progress;
    CString m_error;
    ScopedRecordingMessageBox m_boxes;
};

class PasswordTest : public ImportFileTest, public ::testing::WithParamInterface<Encryption> {};

TEST_P(PasswordTest, RightPasswordImportsAndLeavesNothingBehind) {
    PrepareFile(m_reader, HeaderOnlyStream(HeaderOf("2016.0.2.0", "W-77")), GetParam());
    EXPECT_EQ(Import(), CImportExport::kImported);
    EXPECT_EQ(m_error, "");
    EXPECT_EQ(m_reader.m_strUwi, "W-77");
    EXPECT_EQ(m_reader.m_strToken, "[END]");
    EXPECT_THAT(m_progress.statuses, ElementsAre("Expanding file..."));
    EXPECT_TRUE(TempLeft().empty());
    EXPECT_TRUE(m_boxes.Empty());
}

// In memory (a small member) or through a file (0: every member), the same results.
constexpr uint64_t kInMemoryOrFile[] = {CImportExport::kInMemoryBytes, 0};

TEST_P(PasswordTest, WrongThenRightPassword) {
    PrepareFile(m_reader, HeaderOnlyStream(), GetParam());
    for (uint64_t inMemory : kInMemoryOrFile) {
        SCOPED_TRACE(inMemory);
        m_reader.m_nInMemoryBytes = inMemory;
        for (const char* wrong : {"", "quill-pass-1", "Quill-Pass-2"}) {
            SCOPED_TRACE(wrong);
            m_reader.m_strPassword = wrong;
            EXPECT_EQ(Import(), CImportExport::kWrongPassword);
            EXPECT_EQ(m_error, "Wrong password. Password may be case sensitive.");
            EXPECT_TRUE(TempLeft().empty());
        }
        EXPECT_TRUE(m_boxes.Empty());  // quiet

        m_reader.m_strPassword = kExportPassword;
        EXPECT_EQ(Import(), CImportExport::kImported);
        EXPECT_TRUE(TempLeft().empty());
    }
}

TEST_P(PasswordTest, WrongPasswordBoxWhenNotQuiet) {
    PrepareFile(m_reader, HeaderOnlyStream(), GetParam());
    m_reader.m_strPassword = "nope";
    EXPECT_EQ(Import(false, false), CImportExport::kWrongPassword);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text,
              "Unable to open file. May have been password protected. Try password in upper case first. If fails, "
              "password is case sensitive.");
    EXPECT_EQ(m_boxes.Last().Icon(), unsigned(MB_ICONERROR));
    EXPECT_EQ(m_error, "Wrong password. Password may be case sensitive.");
}

// Each check reads the archive once: one that verifies is not opened again to see that it is an
// archive, only one that fails verification is, to name its fault.
TEST_P(PasswordTest, EachArchiveIsOpenedOnlyAsOftenAsItsChecksNeed) {
    struct Case {
        const char* name;
        ziptest::Bytes bytes;  // none: a sound archive
        uint64_t inMemory;
        uint64_t opened;
        int result;
    };
    const std::string plain = "just some text, not a zip archive at all";
    const Case cases[] = {
        {"sound, in memory", {}, CImportExport::kInMemoryBytes, 2, CImportExport::kImported},  // verify, expand
        {"sound, through a file", {}, 0, 3, CImportExport::kImported},  // and expand again into the file
        {"text file", ziptest::Bytes(plain.begin(), plain.end()), CImportExport::kInMemoryBytes, 1,
         CImportExport::kInvalidArchive},
        {"archive without entries", ziptest::EmptyZip(), CImportExport::kInMemoryBytes, 1,
         CImportExport::kInvalidArchive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes.empty()) {
            PrepareFile(m_reader, HeaderOnlyStream(), GetParam());
        } else {
            ziptest::WriteFileBytes(ExpPath(), c.bytes);
            m_reader.m_strExpFile = ExpPath();
        }
        m_reader.m_strPassword = kExportPassword;
        m_reader.m_nInMemoryBytes = c.inMemory;
        const uint64_t before = zip::ReadersOpened();
        EXPECT_EQ(Import(), c.result);
        EXPECT_EQ(zip::ReadersOpened() - before, c.opened);
    }
}

INSTANTIATE_TEST_SUITE_P(Encryptions, PasswordTest, ::testing::Values(Encryption::Aes256, Encryption::ZipCrypto),
                         [](const auto& info) { return std::string(ziptest::ToString(info.param)); });

TEST_F(ImportFileTest, ArchiveMadeBy7zImports) {
    if (std::system("command -v 7z >/dev/null 2>&1") != 0) GTEST_SKIP() << "7z is not installed";
    const std::string src = Work() + "/src";
    fs::create_directories(src);
    HeaderOnlyStream(HeaderOf("2016.0.2.0", "SEVEN")).SaveTo(src + "/quillmar.dat");
    for (const char* method : {"AES256", "ZipCrypto"}) {
        SCOPED_TRACE(method);
        const std::string archive = ExpPath(std::string("7z-") + method + ".exp");
        const std::string cmd = "cd '" + src + "' && 7z a -tzip -p" + kExportPassword + " -mem=" + method + " '" +
                                archive + "' quillmar.dat >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        m_reader.m_strExpFile = archive;
        m_reader.m_strPassword = "QUILL-PASS-1";
        EXPECT_EQ(Import(), CImportExport::kWrongPassword);
        m_reader.m_strPassword = kExportPassword;
        EXPECT_EQ(Import(), CImportExport::kImported);
        EXPECT_EQ(m_reader.m_strUwi, "SEVEN");
        EXPECT_TRUE(TempLeft().empty());
    }
}

// Files that are no usable archive end with 0 and a text, shown in a box unless quiet.
TEST_F(ImportFileTest, NotAnArchiveOrEmptyArchive) {
    struct Case {
        const char* name;
        ziptest::Bytes bytes;
        const char* text;
    };
    const std::string plain = "just some text, not a zip archive at all";
    const Case cases[] = {
        {"text file", ziptest::Bytes(plain.begin(), plain.end()), "Invalid export file."},
        {"empty file", {}, "Invalid export file."},
        {"archive without entries", ziptest::EmptyZip(), "Corrupted export file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ziptest::WriteFileBytes(ExpPath(), c.bytes);
        m_reader.m_strExpFile = ExpPath();
        m_reader.m_strPassword = kExportPassword;
        EXPECT_EQ(Import(), CImportExport::kInvalidArchive);
        EXPECT_EQ(m_error, c.text);
        EXPECT_TRUE(m_boxes.Empty());
        EXPECT_EQ(Import(false, false), CImportExport::kInvalidArchive);
        ASSERT_EQ(m_boxes.Count(), 1u);
        EXPECT_EQ(m_boxes.Last().text, c.text);
        EXPECT_EQ(m_boxes.Last().Icon(), unsigned(MB_ICONERROR));
        m_boxes.Clear();
        EXPECT_TRUE(TempLeft().empty());
        EXPECT_TRUE(m_progress.statuses.empty());  // nothing was expanded
    }

    m_reader.m_strExpFile = ExpPath("missing.exp");
    EXPECT_EQ(Import(), CImportExport::kInvalidArchive);
    EXPECT_EQ(m_error, "Invalid export file.");
}

// Damage to the archive's structure fails verification; damage inside the encrypted data can
// only show when the member is expanded, which leaves no member: the wrong-password result,
// so that the pass goes on to try its other passwords.
TEST_F(ImportFileTest, DamagedArchives) {
    ExportWriter w = HeaderOnlyStream();
    for (int i = 0; i < 200; ++i) w.Str("padding so that the entry has data worth damaging " + std::to_string(i));
    const auto& b = w.Bytes();
    const ziptest::Bytes good =
        ziptest::WriteZip({{"quillmar.dat", std::string(b.begin(), b.end())}}, Encryption::Aes256, kExportPassword);
    struct Case {
        ziptest::Damage damage;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {ziptest::Damage::FlipData, CImportExport::kWrongPassword, "Wrong password. Password may be case sensitive."},
        {ziptest::Damage::Truncate, CImportExport::kInvalidArchive, nullptr},
        {ziptest::Damage::BreakCentralDirectory, CImportExport::kInvalidArchive, nullptr},
        {ziptest::Damage::BreakLocalHeader, CImportExport::kInvalidArchive, "Corrupted export file."},
        {ziptest::Damage::BreakLastDirectoryRecord, CImportExport::kInvalidArchive, nullptr},
    };
    for (uint64_t inMemory : kInMemoryOrFile) {
        m_reader.m_nInMemoryBytes = inMemory;
        for (const auto& c : cases) {
            SCOPED_TRACE(ziptest::ToString(c.damage) + std::string(inMemory ? " in memory" : " through a file"));
            ziptest::WriteFileBytes(ExpPath(), ziptest::Damaged(good, c.damage));
            m_reader.m_strExpFile = ExpPath();
            m_reader.m_strPassword = kExportPassword;
            EXPECT_EQ(Import(), c.result);
            if (c.text) {
                EXPECT_EQ(m_error, c.text);
            } else {
                EXPECT_THAT(m_error, ::testing::AnyOf("Invalid export file.", "Corrupted export file."));
            }
            EXPECT_TRUE(TempLeft().empty());
        }
    }
}

TEST_F(ImportFileTest, MemberWithoutSignature) {
    for (const std::string& bytes : {std::string("This is a text file, not an export stream.\n"), std::string(),
                                     std::string("\x19VANTORELL QUENMARLOW LTD"),  // one character short
                                     std::string("\0\x19VANTORELL QUENMARLOW LTD.", 27)}) {  // after a NUL
        SCOPED_TRACE(bytes);
        ziptest::WriteFileBytes(ExpPath(), ziptest::WriteZip({{"quillmar.dat", bytes}}, Encryption::Aes256,
                                                             kExportPassword));
        m_reader.m_strExpFile = ExpPath();
        m_reader.m_strPassword = kExportPassword;
        for (uint64_t inMemory : kInMemoryOrFile) {
            SCOPED_TRACE(inMemory);
            m_reader.m_nInMemoryBytes = inMemory;
            EXPECT_EQ(Import(), CImportExport::kFormatUnknown);
            EXPECT_EQ(m_error, "File format not recognized.");
            EXPECT_TRUE(TempLeft().empty());
            EXPECT_TRUE(m_boxes.Empty());
        }
    }
    EXPECT_EQ(Import(false, false), CImportExport::kFormatUnknown);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, "File format not recognized.");
}

// The signature may stand anywhere in the first 29 bytes; the header must still begin with it.
TEST_F(ImportFileTest, SignatureFoundButHeaderDoesNotStartWithIt) {
    ExportWriter w;
    w.Raw(std::string("abc")).Header(ExportHeader{}).End();
    PrepareFile(m_reader, w);
    EXPECT_EQ(Import(false, false), CImportExport::kFailed);
    EXPECT_EQ(m_error, "");  // a refused signature leaves no text and shows nothing
    EXPECT_TRUE(m_boxes.Empty());
    EXPECT_TRUE(TempLeft().empty());
}

// The file's storage units against the database's; only the first letter counts.
TEST_F(ImportFileTest, UnitsCheck) {
    struct Case {
        const char* dbUnits;
        const char* version;
        const char* units;
        int result;
    };
    const Case cases[] = {
        {"M", "2016.0.2.0", "Metric", CImportExport::kImported},
        {"I", "2016.0.2.0", "Imperial", CImportExport::kImported},
        {"M", "2016.0.2.0", "Imperial", CImportExport::kUnitsDiffer},
        {"I", "2016.0.2.0", "Metric", CImportExport::kUnitsDiffer},
        {"I", "2016.0.2.0", "metric", CImportExport::kUnitsDiffer},  // "m" is not "I" nor "M"
        {"M", "2016.0.2.0", "metric", CImportExport::kUnitsDiffer},  // case counts
        {"M", "2016.0.2.0", "GEO_DIC", CImportExport::kImported},
        {"I", "2016.0.2.0", "GEO_DIC", CImportExport::kImported},
        {"I", "2016.0.2.0", "SYS_SYM", CImportExport::kImported},
        {"M", "2016.0.2.0", "GEN_CAT", CImportExport::kImported},
        {"I", "2016.0.2.0", "", CImportExport::kUnitsDiffer},
        {"M", "2.5", "Imperial", CImportExport::kImported},  // no units item before 3.1: "M"
        {"I", "2.5", "Imperial", CImportExport::kUnitsDiffer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dbUnits) + " " + c.version + " " + c.units);
        ExportHeader h = HeaderOf(c.version);
        h.units = c.units;
        PrepareFile(m_reader, HeaderOnlyStream(h));
        m_reader.m_strDbUnits = c.dbUnits;
        EXPECT_EQ(Import(), c.result);
        if (c.result == CImportExport::kUnitsDiffer) {
            EXPECT_EQ(m_error, "Import failed due to imcompatible database units.");
        }
        EXPECT_TRUE(TempLeft().empty());
        // Header only never compares the units.
        EXPECT_EQ(Import(true), CImportExport::kImported);
    }
    EXPECT_TRUE(m_boxes.Empty());

    ExportHeader h;
    h.units = "Imperial";
    PrepareFile(m_reader, HeaderOnlyStream(h));
    m_reader.m_strDbUnits = "M";
    EXPECT_EQ(Import(false, false), CImportExport::kUnitsDiffer);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, "Import failed due to imcompatible database units.");
}

// Quiet, the box shows without waiting for its button, and the error text (the log's message)
// is the box's first line; an interactive import waits for the button.
TEST_F(ImportFileTest, NewerVersionIsRefusedWithItsBoxEvenWhenQuiet) {
    PrepareFile(m_reader, HeaderOnlyStream(HeaderOf("2017.0.0.0")));
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "quiet" : "interactive");
        m_boxes.Clear();
        EXPECT_EQ(Import(false, quiet), CImportExport::kFailed);
        EXPECT_EQ(m_error, "Export file is of a newer version, or a restricted BETA file. Importing this file will "
                           "CORRUPT the database.");
        ASSERT_EQ(m_boxes.Count(), 1u);
        EXPECT_EQ(m_boxes.Last().caption, "Version Error: 2016.0.2.0  restricted");
        EXPECT_EQ(m_boxes.Last().text.substr(0, m_boxes.Last().text.find('\n')), m_error);
        EXPECT_EQ(m_boxes.Last().modeless, quiet);
        EXPECT_TRUE(TempLeft().empty());
    }

    EXPECT_EQ(Import(true), CImportExport::kFailed);  // header only refuses it as well

    PrepareFile(m_reader, HeaderOnlyStream(HeaderOf("2016.9.9.9")));
    m_boxes.Clear();
    EXPECT_EQ(Import(), CImportExport::kImported);
    EXPECT_TRUE(m_boxes.Empty());
}

// Header only reads no section: a stream whose first section could not be imported is accepted.
TEST_F(ImportFileTest, HeaderOnlyStopsAfterTheHeader) {
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "HDR"));
    w.BeginTable("TQ_NOT_A_TABLE", "DELETE", "INSERT", 0).End();
    PrepareFile(m_reader, w);
    EXPECT_EQ(Import(true), CImportExport::kImported);
    EXPECT_EQ(m_reader.m_strUwi, "HDR");
    EXPECT_EQ(m_reader.m_strToken, "[HEADER]");  // no token after the header was read
    EXPECT_TRUE(TempLeft().empty());

    EXPECT_EQ(Import(), CImportExport::kFailed);
    EXPECT_EQ(m_error, "Unknown table section: TQ_NOT_A_TABLE");
    EXPECT_TRUE(TempLeft().empty());
}

// A stream that ends inside the header raises; the member is gone all the same.
TEST_F(ImportFileTest, TruncatedStreamRaisesAndCleansUp) {
    ExportWriter w;
    w.Header(ExportHeader{});
    w.Truncate(w.Size() - 3);
    PrepareFile(m_reader, w);
    EXPECT_THROW(Import(), CArchiveException);
    EXPECT_TRUE(TempLeft().empty());
}

// A small archive whose member would expand to 100 MB (beyond the default limits for an archive
// of its size) is refused before anything is written, with its own text and no box when quiet.
TEST_F(ImportFileTest, AMemberBeyondTheExpansionLimitIsRefused) {
    ExportWriter w;
    w.Header(ExportHeader{}).Raw(std::string(100u << 20, '\0'));
    PrepareFile(m_reader, w);
    ASSERT_LT(fs::file_size(m_reader.m_strExpFile), 1u << 20);
    for (bool quiet : {true, false}) {
        m_boxes.Clear();
        EXPECT_EQ(Import(false, quiet), CImportExport::kInvalidArchive);
        EXPECT_EQ(m_error, CImportExport::kTextTooLarge);
        EXPECT_EQ(m_boxes.Count(), quiet ? 0u : 1u);
        EXPECT_TRUE(TempLeft().empty());
    }
}

// A member up to the reader's in-memory size never goes to the temporary folder: it imports with
// the folder unusable. A larger one is expanded there, and the unusable folder is the fault.
TEST_F(ImportFileTest, OnlyAMemberBeyondTheInMemorySizeNeedsTheTemporaryFolder) {
    const ExportWriter w = HeaderOnlyStream(HeaderOf("2016.0.2.0", "W-5"));
    PrepareFile(m_reader, w);
    const uint64_t member = w.Bytes().size();
    ASSERT_GT(member, 0u);
    setenv("TMPDIR", (Work() + "/no such folder").c_str(), 1);
    for (uint64_t inMemory : {CImportExport::kInMemoryBytes, member}) {
        SCOPED_TRACE(inMemory);
        m_reader.m_nInMemoryBytes = inMemory;
        EXPECT_EQ(Import(), CImportExport::kImported) << m_error;
        EXPECT_EQ(m_reader.m_strUwi, "W-5");
    }
    m_reader.m_nInMemoryBytes = member - 1;
    EXPECT_THROW(Import(), CFileException);
    EXPECT_EQ(m_reader.m_environmentFault, EnvironmentFault::TempFolder);
    setenv("TMPDIR", m_tmp.c_str(), 1);
    EXPECT_EQ(Import(), CImportExport::kImported) << m_error;
    EXPECT_EQ(m_reader.m_environmentFault, EnvironmentFault::None);
    EXPECT_TRUE(TempLeft().empty());
}

// Views only, no tables: imported without any database.
TEST_F(ImportFileTest, StreamWithViewsAndNoTables) {
    ExportWriter w;
    w.Header(HeaderOf("2016.0.2.0", "V1")).View("a.svw", BytesOf("AAA")).End();
    PrepareFile(m_reader, w);
    EXPECT_EQ(Import(), CImportExport::kImported);
    EXPECT_EQ(ziptest::ReadFileBytes(Home() + "/SurveyViews/V1/a.svw"), "AAA");
    EXPECT_THAT(m_progress.statuses, ElementsAre("Expanding file...", "a.svw"));
    EXPECT_TRUE(TempLeft().empty());
}

TEST(ImportExportObject, StartsAsDocumented) {
    CImportExport r;
    EXPECT_EQ(r.m_nImportMethod, -1);
    EXPECT_TRUE(r.m_bAskEntireWell);
    EXPECT_FALSE(r.m_bEntireWell);
    EXPECT_EQ(r.m_pDatabase, nullptr);
    EXPECT_EQ(r.m_pCancelFlag, nullptr);
    EXPECT_EQ(r.m_pProgressDlg, nullptr);
    EXPECT_EQ(r.m_strVersion, "");
}

// The reader holds its directory: a clean-up by another run leaves it, and the next one replaces it.
TEST_F(ImportFileTest, TempDirectoriesArePrivateNewAndHeld) {
    CString a, b;
    {
        CImportExport r;
        a = r.GetTempDirectory();
        ASSERT_FALSE(a.empty());
        EXPECT_NE(a.back(), '/');
        EXPECT_EQ(fs::status(a).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        tempdir::RemoveLeftTempDirs();
        EXPECT_TRUE(fs::is_directory(a));
        b = r.GetTempDirectory();
        EXPECT_EQ(fs::path(b).parent_path(), fs::path(m_tmp));
        EXPECT_NE(a, b);
        EXPECT_FALSE(fs::exists(a));
        EXPECT_TRUE(fs::is_directory(b));
    }
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(TempLeft().empty());
}

}  // namespace
