// The stream header: its items and version gates, the settings override, the version checks
// and the entire-well questions; and the reader's own version comparison.
#include "import_fixture.h"
#include "memory_cap.h"
#include "sanitizer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ctime>
#include <fstream>

using ::testing::HasSubstr;

namespace {

// Each test drives SerializeHeader directly on an in-memory stream, so no archive, password or
// temporary folder is involved. One reader serves every Read of a test, which means members such
// as m_bAskEntireWell carry over from one call to the next; EntireWellQuestions depends on that.
class HeaderTest : public ReaderFixture, public ::testing::Test {
protected:
    // Reads the header of h followed by a marker string; checks that the reader stopped
    // exactly before the marker when it accepted the header.
    bool Read(const ExportHeader& h, bool headerOnly = false, bool quiet = true) {
        // The "[AFTER]" marker placed after the header lets an accepted read prove it consumed the
        // header's bytes exactly, with none left over and none taken from the marker.
        ExportWriter w;
        w.Header(h).Str("[AFTER]");
        CArchive ar(w.Bytes());
        // False means the header was refused. A refusal may stop partway through the header, so
        // the stream position is checked only on success.
        bool ok = m_reader.SerializeHeader(ar, headerOnly, quiet);
        if (ok) {
            EXPECT_EQ(ar.ReadCString(), "[AFTER]") << "header read to the wrong place";
        }
        return ok;
    }

    CImportExport m_reader;
    // Records every box shown, and supplies the answers queued by Answer or Answers, in order, to
    // questions.
    ScopedRecordingMessageBox m_boxes;
};

TEST_F(HeaderTest, ItemsGoToTheirMembers) {
    ExportHeader h;
    h.product = "DRAVEN*HOLT";
    h.description = "Weekly export";
    h.logName = "Main Log";
    h.wellName = "Tarn A-1";
    h.uwi = "100/01-02-003-04W5/00";
    h.units = "Imperial";
    h.entireWell = "Yes";
    h.intervalData = {"1500.00", "1520.00"};
    h.recordData = {"TQ_WELL"};
    // Units "Imperial" are stored as just their first letter, "I". m_bEntireWell follows the item
    // directly here because a quiet read never asks the entire-well question.
    ASSERT_TRUE(Read(h));
    EXPECT_EQ(m_reader.m_strSignature, "VANTORELL QUENMARLOW LTD.");
    EXPECT_EQ(m_reader.m_strToken, "[HEADER]");
    EXPECT_EQ(m_reader.m_strProduct, "DRAVEN*HOLT");
    EXPECT_EQ(m_reader.m_strVersion, "2016.0.2.0");
    EXPECT_EQ(m_reader.m_strDescription, "Weekly export");
    EXPECT_EQ(m_reader.m_strLogName, "Main Log");
    EXPECT_EQ(m_reader.m_strWellName, "Tarn A-1");
    EXPECT_EQ(m_reader.m_strUwi, "100/01-02-003-04W5/00");
    EXPECT_EQ(m_reader.m_strExportUnits, "I");
    EXPECT_TRUE(m_reader.m_bEntireWell);  // quiet: not asked
    EXPECT_TRUE(m_boxes.Empty());

    h.entireWell = "yes";  // exactly "Yes"
    // The stored units are simply the first letter of the item, whatever the word, so "GEN_CAT"
    // gives "G".
    h.units = "GEN_CAT";
    ASSERT_TRUE(Read(h));
    EXPECT_FALSE(m_reader.m_bEntireWell);
    EXPECT_EQ(m_reader.m_strExportUnits, "G");
}

// Which gated items a version reads, by the reader's own comparison.
TEST_F(HeaderTest, VersionGates) {
    // The flags tell the writer which gated items to include. If they disagree with what the
    // reader expects for that version, the stream is misread and the "[AFTER]" check in Read
    // fails.
    struct Case {
        const char* version;
        bool appVer, units, todaysInterval;
    };
    const Case cases[] = {
        {"2016.0.2.0", true, true, true}, {"10.0.0.0", true, true, true},
        {"9.1.0.0", false, true, true},  // third part 0 < 1: no "App Ver: "
        {"9.0.1.9", true, true, true},    {"3.1", false, true, true},
        {"3.0", false, false, true},      // 3 = 3 and 0 < 1 for the second part: no units
        {"2.5", false, false, true},      {"1.92", false, false, true},
        {"1.91", false, false, false},    {"1.95.1", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ExportHeader h = HeaderOf(c.version);
        h.units = "Imperial";
        h.withAppVer = c.appVer;
        h.withUnits = c.units;
        h.withTodaysInterval = c.todaysInterval;
        ASSERT_TRUE(Read(h));
        // When no units item is read, the units default to "M".
        EXPECT_EQ(m_reader.m_strExportUnits, c.units ? "I" : "M");
    }
}

TEST_F(HeaderTest, BetaVersionSettingOverridesTheFilesVersion) {
    // The setting replaces the file's version before the gates and checks run. A 2017 file is
    // therefore neither refused as newer nor read with 2016 gates, and its Imperial units item is
    // never read.
    AppProfile().WriteProfileString("BETA ONLY", "Version", "1.0");
    ExportHeader h = HeaderOf("2017.0.0.0");  // would be refused as newer
    h.gateVersion = "1.0";                    // written without the gated items, as 1.0 reads it
    h.units = "Imperial";
    ASSERT_TRUE(Read(h));
    EXPECT_EQ(m_reader.m_strVersion, "1.0");
    EXPECT_EQ(m_reader.m_strExportUnits, "M");
    EXPECT_TRUE(m_boxes.Empty());

    // After the setting is emptied, the file's own version counts again, as the next Read shows.
    // The setting is cleared here because the profile outlives this test.
    AppProfile().WriteProfileString("BETA ONLY", "Version", "");
    h = HeaderOf("2016.0.2.0");
    ASSERT_TRUE(Read(h));
    EXPECT_EQ(m_reader.m_strVersion, "2016.0.2.0");
}

TEST_F(HeaderTest, CheckARefusesNewerVersionsWhateverQuietSays) {
    for (bool quiet : {true, false}) {
        m_boxes.Clear();
        // A newer file is refused with exactly one box, and with the error icon, whether or not
        // the read is quiet.
        EXPECT_FALSE(Read(HeaderOf("2017.0.0.0"), false, quiet));
        ASSERT_EQ(m_boxes.Count(), 1u);
        const RecordedBox box = m_boxes.Last();
        EXPECT_EQ(box.text,
                  "Export file is of a newer version, or a restricted BETA file. Importing this file will CORRUPT the "
                  "database.\nPlease update to be able to import exp files of version 2017.0.0.0");
        // The caption names the reader's reference version, 2016.0.2.0, not the file's version,
        // 2017.0.0.0.
        EXPECT_EQ(box.caption, "Version Error: 2016.0.2.0  restricted");
        EXPECT_EQ(box.Icon(), unsigned(MB_ICONERROR));
        EXPECT_EQ(box.owner, nullptr);
    }
    m_boxes.Clear();
    EXPECT_TRUE(Read(HeaderOf("2016.9.9.9")));  // only the first parts are compared
    EXPECT_TRUE(m_boxes.Empty());
}

// Noon of a day in local time, as the framework's time.
int64_t LocalNoon(int year, int month, int day) {
    // Noon keeps the day unchanged under any time-zone offset. tm_isdst of -1 lets mktime decide
    // daylight saving for itself, and the result is seconds since the epoch.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

TEST_F(HeaderTest, CheckBRefusesVersion6BetaBuilds) {
    struct Case {
        const char* version;
        int y, m, d;
        bool refused;
    };
    const Case cases[] = {
        {"6.0.0.0", 2004, 8, 10, true},   {"6.0.0.0", 2004, 3, 5, true},   {"6.0.0.0", 2004, 1, 1, true},
        {"6.0.0.0", 2004, 8, 11, false},  {"6.0.0.0", 2004, 7, 20, false}, {"6.0.0.0", 2004, 9, 1, false},
        {"6.0.0.0", 2005, 1, 1, false},   {"6.0.0.0", 2003, 8, 1, false},  {"6.0", 2004, 3, 5, false},
        {"6.0.0.1", 2004, 3, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.y) + "-" + std::to_string(c.m) + "-" +
                     std::to_string(c.d));
        m_boxes.Clear();
        ExportHeader h = HeaderOf(c.version);
        h.exportTime = LocalNoon(c.y, c.m, c.d);
        EXPECT_EQ(Read(h), !c.refused);
        if (c.refused) {
            ASSERT_EQ(m_boxes.Count(), 1u);
            EXPECT_EQ(m_boxes.Last().text, "Export file was made during development (BETA) of version 6, cannot import");
            EXPECT_EQ(m_boxes.Last().caption, "File could corrupt database");
            EXPECT_EQ(m_boxes.Last().Icon(), unsigned(MB_ICONWARNING));
            // The refusal text is kept on the reader as well as shown in the box. The empty value
            // seen for the accepted cases that follow refused ones shows that it is reset on each
            // read.
            EXPECT_EQ(m_reader.m_strHeaderRefusal, m_boxes.Last().text);
        } else {
            EXPECT_TRUE(m_boxes.Empty());
            EXPECT_EQ(m_reader.m_strHeaderRefusal, "");
        }
    }
    // Both time forms are read.
    ExportHeader h = HeaderOf("6.0.0.0");
    h.exportTime = LocalNoon(2004, 5, 5);
    // The same date written in the 32-bit time form is refused just the same.
    h.timeForm = ExportHeader::TimeForm::Plain32;
    EXPECT_FALSE(Read(h));
}

// A "[BETA]" tag on a version equal to 7 only warns: the read still succeeds, after one OK box.
TEST_F(HeaderTest, WarningCForVersion7BetaFilesGoesOn) {
    ExportHeader h = HeaderOf("7.0.0.0");
    h.description = "nightly [BETA] build";
    EXPECT_TRUE(Read(h));
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, "Warning: The following file was created during BETA development.");
    EXPECT_EQ(m_boxes.Last().caption, "BETA EXP FILE WARNING");
    EXPECT_EQ(m_boxes.Last().Buttons(), unsigned(MB_OK));

    m_boxes.Clear();
    h.version = "7.0.0.1";
    EXPECT_TRUE(Read(h));
    h.version = "7.0.0.0";
    // The tag is matched case-sensitively, so "[beta]" shows no box.
    h.description = "nightly [beta] build";
    EXPECT_TRUE(Read(h));
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_F(HeaderTest, DescriptionLabel) {
    ExportHeader h;
    h.descriptionLabel = "DESCRIPTION: ";
    h.description = "taken";
    ASSERT_TRUE(Read(h));
    EXPECT_EQ(m_reader.m_strDescription, "taken");

    // With any other label, the first description is skipped and a second label and text pair
    // follows. That second text becomes the description.
    h.descriptionLabel = "Remarks: ";
    h.description = "skipped";
    h.extraDescriptionLabel = "anything";
    h.extraDescription = "the second pair";
    ASSERT_TRUE(Read(h));
    EXPECT_EQ(m_reader.m_strDescription, "the second pair");
}

TEST_F(HeaderTest, WrongSignatureRefusesSilently) {
    ExportHeader h;
    // The signature must match exactly, including its final period and its case. A mismatch
    // returns false without any box.
    h.signature = "VANTORELL QUENMARLOW LTD";
    EXPECT_FALSE(Read(h));
    h.signature = "vantorell quenmarlow ltd.";
    EXPECT_FALSE(Read(h));
    EXPECT_TRUE(m_boxes.Empty());
}

TEST_F(HeaderTest, StreamEndingInsideTheHeaderRaises) {
    ExportWriter w;
    w.Header(ExportHeader{});
    // Cuts early, in the middle and one byte short of the header all throw. None of them returns
    // false.
    for (size_t cut : {size_t(10), size_t(200), w.Size() - 1}) {
        // Each cut starts from a copy of the whole stream, so every truncation is made from full
        // length.
        ExportWriter t = w;
        t.Truncate(cut);
        CArchive ar(t.Bytes());
        EXPECT_THROW(m_reader.SerializeHeader(ar, false, true), CArchiveException) << cut;
    }
}

// A header text claiming far more than memory holds: only the first kLongestHeaderText
// characters of a kept text are read, the rest (and any text not kept) is skipped unread, and
// the header goes on after it. The claimed bytes are a hole in a sparse file.
TEST_F(HeaderTest, AHugeTextIsCutWhileReadingWithinBoundedMemory) {
    SKIP_UNDER_ASAN("the address space cannot be capped");
    // 512 Mi characters is far beyond the 64 MiB address-space cap set in the child process.
    // Reading the whole text into memory would therefore fail.
    constexpr uint32_t kHuge = 512u << 20;  // characters (or UTF-16 units) claimed
    // Three times the limit leaves real characters beyond the kept prefix, so the test can see
    // that they were skipped rather than kept.
    constexpr size_t kWritten = 3 * CImportExport::kLongestHeaderText;
    constexpr char kPlaceholder[] = "<<HUGE>>";
    struct Case {
        const char* name;
        std::function<void(ExportHeader&)> place;
        bool utf16;
        std::function<CString(const CImportExport&)> kept;  // null: the text is not kept
    };
    const Case cases[] = {
        {"well name", [&](ExportHeader& h) { h.wellName = kPlaceholder; }, false,
         [](const CImportExport& r) { return r.m_strWellName; }},
        {"description in UTF-16", [&](ExportHeader& h) { h.description = kPlaceholder; }, true,
         [](const CImportExport& r) { return r.m_strDescription; }},
        {"morning report", [&](ExportHeader& h) { h.morningReport = kPlaceholder; }, false, nullptr},
        {"record data item", [&](ExportHeader& h) { h.recordData = {"TQ_WELL", kPlaceholder}; }, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportHeader h;
        c.place(h);
        ExportWriter whole;
        whole.Header(h).Str("[AFTER]");
        const std::vector<unsigned char>& bytes = whole.Bytes();
        const std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find(kPlaceholder);
        ASSERT_NE(at, std::string::npos);
        // The eight-character placeholder has a one-byte length in front of it. That byte is
        // dropped and replaced with the huge length in Dword form.
        ASSERT_EQ(bytes[at - 1], sizeof kPlaceholder - 1) << "a one-byte length before the placeholder";

        // The stream up to the text, the huge length, a few real characters, then a hole.
        ExportWriter head;
        head.Raw(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(at) - 1));
        head.StrLength(kHuge, ExportWriter::LengthForm::Dword, c.utf16);
        std::string written;
        // UTF-16 characters take two bytes each, with the 'x' byte first.
        for (size_t i = 0; i < kWritten; ++i) written += c.utf16 ? std::string("x\0", 2) : std::string("x");
        head.Raw(written);
        const std::string path = m_tmp + "/huge-header.dat";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(head.Bytes().data()), static_cast<std::streamsize>(head.Size()));
            // For UTF-16, the claimed byte count is kHuge*2 (1 GiB) minus the bytes already
            // written. Seeking that far past the end leaves a hole instead of writing data.
            const uint64_t rest = uint64_t{kHuge} * (c.utf16 ? 2 : 1) - written.size();
            out.seekp(static_cast<std::streamoff>(rest), std::ios::cur);
            // The rest of the original stream follows the hole, so the header's later items and
            // the "[AFTER]" marker come after the skipped text.
            out.write(text.data() + at + sizeof kPlaceholder - 1,
                      static_cast<std::streamsize>(text.size() - at - (sizeof kPlaceholder - 1)));
            ASSERT_TRUE(out.good());
        }
        ASSERT_GT(fs::file_size(path), uint64_t{kHuge});

        // The address-space cap applies only in the death-test child. Each distinct exit code
        // names a separate failure: 4 refused, 5 misplaced, 6 wrong kept text, 7 later items
        // misread, 2 any exception.
        EXPECT_EXIT(
            {
                CapAddressSpace(rlim_t{64} << 20);
                int code = 3;
                try {
                    CArchive ar(path);
                    CImportExport reader;
                    if (!reader.SerializeHeader(ar, false, true)) std::_Exit(4);
                    if (ar.ReadCString() != "[AFTER]") std::_Exit(5);
                    const CString kept = c.kept ? c.kept(reader) : CString();
                    // A kept text must come back as exactly kLongestHeaderText copies of 'x'. A
                    // text that is not kept only has to be skipped correctly.
                    code = !c.kept || kept == std::string(CImportExport::kLongestHeaderText, 'x') ? 0 : 6;
                    if (reader.m_strUwi != h.uwi) code = 7;
                } catch (...) {
                    code = 2;  // out of memory, among others
                }
                std::_Exit(code);
            },
            ::testing::ExitedWithCode(0), "");
        // Removing the file keeps each case's sparse file from outlasting it.
        fs::remove(path);
    }
}

TEST_F(HeaderTest, EntireWellQuestions) {
    ExportHeader h;
    h.entireWell = "Yes";

    // Quiet or header only: never asked.
    EXPECT_TRUE(Read(h, false, true));
    // A header-only read never asks, even when it is not quiet.
    EXPECT_TRUE(Read(h, true, false));
    EXPECT_TRUE(m_boxes.Empty());

    // No to the first question refuses the file.
    m_boxes.Answer(IDNO);
    EXPECT_FALSE(Read(h, false, false));
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text,
              "About to IMPORT ENTIRE WELL data. All information associated with this well in the database will be "
              "OVERWRITTEN. Continue?");
    EXPECT_EQ(m_boxes.Last().Buttons(), unsigned(MB_YESNO));
    EXPECT_EQ(m_boxes.Last().Icon(), unsigned(MB_ICONQUESTION));

    // Yes, then No to "ignore for later wells": asked again next time.
    m_boxes.Clear();
    // The first answer goes to the overwrite question and the second to the "ignore for subsequent
    // wells" question.
    m_boxes.Answers({IDYES, IDNO});
    EXPECT_TRUE(Read(h, false, false));
    ASSERT_EQ(m_boxes.Count(), 2u);
    EXPECT_EQ(m_boxes.Last().text,
              "Do you wish to ignore 'IMPORT ENTIRE WELL...' message for subsequent wells if two or more export files "
              "are selected?");
    EXPECT_TRUE(m_reader.m_bAskEntireWell);

    // Yes and Yes: later files of the pass are not asked.
    m_boxes.Clear();
    m_boxes.Answers({IDYES, IDYES});
    EXPECT_TRUE(Read(h, false, false));
    EXPECT_EQ(m_boxes.Count(), 2u);
    // Two Yes answers clear the flag on this reader, so the next Read asks nothing.
    EXPECT_FALSE(m_reader.m_bAskEntireWell);
    m_boxes.Clear();
    EXPECT_TRUE(Read(h, false, false));
    EXPECT_TRUE(m_boxes.Empty());

    // Not an entire-well file: nothing asked.
    m_reader.m_bAskEntireWell = true;
    h.entireWell = "No";
    EXPECT_TRUE(Read(h, false, false));
    EXPECT_TRUE(m_boxes.Empty());
}

// ---- the reader's own version comparison ----

TEST(ImportVersion, ParseVersion) {
    struct Case {
        const char* text;
        int p[4];
    };
    // Missing parts become 0, a non-numeric part becomes 0, parts beyond four are ignored, "-2"
    // stays negative, "10a" gives 10 and an empty leading part gives 0.
    const Case cases[] = {
        {"2016.0.2.0", {2016, 0, 2, 0}}, {"3.1", {3, 1, 0, 0}},   {"7", {7, 0, 0, 0}},
        {"", {0, 0, 0, 0}},              {"1.x.3", {1, 0, 3, 0}}, {"1.2.3.4.5", {1, 2, 3, 4}},
        {" 5.-2", {5, -2, 0, 0}},        {"9.0.0.4", {9, 0, 0, 4}}, {"1.92", {1, 92, 0, 0}},
        {"10a.2b", {10, 2, 0, 0}},       {".5", {0, 5, 0, 0}},
    };
    CImportExport r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting every part at -9 shows that each of the four is written, even for empty text.
        int p[4] = {-9, -9, -9, -9};
        const CString text = c.text;
        r.ParseVersion(&p[0], &p[1], &p[2], &p[3], &text);
        EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>(c.p, c.p + 4));
    }
    r.m_strVersion = "4.5.6.7";
    int a, b, c, d;
    // Without a text argument, the reader's own m_strVersion is parsed.
    r.ParseVersion(&a, &b, &c, &d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({4, 5, 6, 7}));
}

TEST(ImportVersion, CompareVersion) {
    struct Case {
        const char* version;
        const char* reference;
        const char* op;
        bool result;
    };
    const Case cases[] = {
        {"5.0.2.0", "5.1.1", "<=", false},  // third part 2 > 1
        {"4.9", "5.1.1", "<=", true},
        {"5.1.1", "5.1.1", "<=", true},
        {"5.1.0.9", "5.1.1", "<=", false},  // fourth part 9 > 0
        {"5.2", "5.1.1", "<=", false},
        {"9.1.0.0", "9.0.1.9", ">=", false},
        {"10.0.0.0", "9.0.1.9", ">=", true},
        {"9.0.1.9", "9.0.1.9", ">=", true},
        {"2016.9.9.9", "2016.0.2.0", ">", false},
        {"2017.0.0.0", "2016.0.2.0", ">", true},
        {"2016.0.0.0", "2017.9", "<", true},
        {"2017.0.0.0", "2017.9", "<", false},
        {"7.0.0.0", "7", "=", true},
        {"7.0.0.1", "7", "=", false},
        {"", "1.0", "=", false},
        {"", "1.0", "<", false},
        {"1.0", "", ">=", false},
        {"1.0", "1.0", "", false},
        {"1.0", "1.0", "==", false},
        {"1.0", "1.0", "!=", false},
    };
    CImportExport r;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.op + " " + c.reference);
        // The reader's version is the left side and the reference is the right side of the
        // operator.
        r.m_strVersion = c.version;
        EXPECT_EQ(r.CompareVersion(c.reference, c.op), c.result);
    }
}

}  // namespace
