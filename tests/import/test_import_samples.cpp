// The three sample export files, written by an independent writer, read end to end as far as
// the table classes built so far allow.
#include "import_fixture.h"

#include "db/schema.h"
#include "db/table_registry.h"
#include "test_db.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// One sample file and what importing it must yield. sectionsAfterWell lists the table sections
// after the well in the order the file carries them, and views counts the view files the sample
// holds.
struct Sample {
    const char* file;
    const char* version;
    const char* uwi;
    const char* logName;
    const char* wellName;
    std::vector<const char*> sectionsAfterWell;  // in file order
    size_t views;
};

// Both core samples carry the same three core sections after the well. The views sample carries
// none, so its missing stays null and its full read must reach the end marker.
const Sample kSamples[] = {
    {"well-core-2016.exp", "2016.0.2.0", "100/01-02-003-04W5/00", "ACC-A Main Log", "Tarnwick A-1",
     {"TQ_CORE_HEADER", "TQ_CORE_BOX_DATA", "TQ_CORE_ROW_DATA"}, 0},
    {"well-core-7.0-zipcrypto.exp", "7.0", "ACC-C-70", "Old Log 7.0", "Old Seven-0",
     {"TQ_CORE_HEADER", "TQ_CORE_BOX_DATA", "TQ_CORE_ROW_DATA"}, 0},
    {"well-views-2016.exp", "2016.0.2.0", "ACC-I-1", "I Log", "Eye One", {}, 2},
};

// Builds the path from the test-data directory macro, for example "<data
// dir>/samples/well-views-2016.exp".
std::string SamplePath(const Sample& s) { return std::string(FERRUND_TEST_DATA_DIR) + "/samples/" + s.file; }

class SampleTest : public SchemaReaderTest {};

// Each sample is imported three times in turn. A wrong password must be refused, a header-only
// read with the export password must succeed, and a full read's expected outcome depends on which
// section classes the registry holds.
TEST_P(SampleTest, SamplesImportAsFarAsTheirTablesAreBuilt) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.file);
        // A sample that is absent stops the test here rather than surfacing as confusing import
        // failures further down.
        ASSERT_TRUE(fs::exists(SamplePath(s))) << SamplePath(s);
        m_reader.m_strExpFile = SamplePath(s);
        // Any password other than kExportPassword must give kWrongPassword. The right one is set
        // back at once so the two later calls can open the file.
        m_reader.m_strPassword = "quill-pass-1";
        CString error;
        EXPECT_EQ(m_reader.ImportFile(false, true, &error), CImportExport::kWrongPassword);
        m_reader.m_strPassword = kExportPassword;

        error.clear();
        // A true first argument reads only the header, which fills the m_str fields checked below.
        ASSERT_EQ(m_reader.ImportFile(true, true, &error), CImportExport::kImported) << error;
        EXPECT_EQ(m_reader.m_strSignature, CImportExport::kSignature);
        EXPECT_EQ(m_reader.m_strProduct, "DRAVEN*HOLT");
        EXPECT_EQ(m_reader.m_strVersion, s.version);
        EXPECT_EQ(m_reader.m_strUwi, s.uwi);
        EXPECT_EQ(m_reader.m_strLogName, s.logName);
        EXPECT_EQ(m_reader.m_strWellName, s.wellName);
        EXPECT_EQ(m_reader.m_strExportUnits, "M");
        EXPECT_FALSE(m_reader.m_bEntireWell);

        // The whole file: the well always, the later sections once their classes exist. A
        // section whose class is not built yet ends the file there.
        const char* missing = nullptr;
        // missing becomes the first section, in file order, whose class has no registry entry; the
        // !missing test keeps a later gap from replacing it. If TQ_CORE_HEADER were registered and
        // TQ_CORE_BOX_DATA were not, missing would be "TQ_CORE_BOX_DATA".
        for (const char* section : s.sectionsAfterWell)
            if (!missing && !CTableRegistry::ByClass(CImportExport::ClassOfSection(section))) missing = section;
        error.clear();
        const int result = m_reader.ImportFile(false, true, &error);
        if (missing) {
            EXPECT_EQ(result, CImportExport::kFailed);
            EXPECT_EQ(error, std::string("Unknown table section: ") + missing);
        } else {
            EXPECT_EQ(result, CImportExport::kImported) << error;
            // m_strToken holds the last token read, so "[END]" shows the reader got past every
            // section.
            EXPECT_EQ(m_reader.m_strToken, "[END]");
        }
        // Whatever the full read returned, the sample's well must be in TQ_WELL once, under its
        // header UWI and name, with one companion row in TQ_WELL_2.
        EXPECT_EQ(Db().QueryColumn("SELECT WELL_NAME FROM TQ_WELL WHERE UWI = ?", {SqlValue::MakeText(s.uwi)}),
                  std::vector<std::optional<std::string>>{std::string(s.wellName)});
        EXPECT_EQ(Db().QueryColumn("SELECT UWI FROM TQ_WELL_2 WHERE UWI = ?", {SqlValue::MakeText(s.uwi)}).size(), 1u);
        EXPECT_TRUE(TempLeft().empty());
    }
    // Every import here is quiet, so no message box may have been recorded across all three
    // samples.
    EXPECT_TRUE(m_boxes.Empty());

    // The views of the views sample lie in the well's folder.
    const std::vector<std::string> views = FilesUnder(Home() + "/SurveyViews");
    // Only the views sample holds views, so exactly its two files lie under SurveyViews, as paths
    // relative to that folder.
    EXPECT_EQ(views.size(), 2u);
    // rfind from position 0 returns 0 only when the path starts with the well's UWI folder
    // "ACC-I-1/".
    for (const auto& v : views) EXPECT_EQ(v.rfind("ACC-I-1/", 0), 0u) << v;
    EXPECT_THAT(views, ::testing::Contains("ACC-I-1/Section A-A.svw"));
}

// The suite runs once per backend in FERRUND_BACKENDS, and PrintBackend gives each instance its
// name.
INSTANTIATE_TEST_SUITE_P(Backends, SampleTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
