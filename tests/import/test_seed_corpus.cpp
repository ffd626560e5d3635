// The import fuzz targets' seeds, each imported as the targets import it, from memory and from
// its file: every seed reads to its end and stores its records, so that the fuzzers start from
// files that reach each table's merge and the steps after it.
#include "import_fixture.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Notes the table of every section it reads.
class NotingReader : public CImportExport {
public:
    std::vector<CString> tables;

protected:
    std::unique_ptr<CExtRecordset> CreateTableClass(const CString& className) override {
        std::unique_ptr<CExtRecordset> set = CImportExport::CreateTableClass(className);
        if (set) tables.push_back(set->GetDefaultSQL());
        return set;
    }
};

class SeedCorpusTest : public ReaderFixture, public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
    }
    std::string Count(const std::string& table) { return *Db().QueryColumn("SELECT COUNT(*) FROM " + table).at(0); }
    ScopedRecordingMessageBox m_boxes;
};

TEST_P(SeedCorpusTest, EverySeedImportsItsRecords) {
    std::vector<fs::path> seeds;
    for (const auto& e : fs::directory_iterator(fs::path(FERRUND_SOURCE_DIR) / "fuzz/corpus/import_stream"))
        seeds.push_back(e.path());
    std::sort(seeds.begin(), seeds.end());
    ASSERT_GE(seeds.size(), 100u);
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // From memory, and from the file through the station's small buffer.
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(seed.filename().string() + (fromFile ? " from its file" : " from memory"));
            NotingReader reader;
            reader.m_pDatabase = &Db();
            reader.m_strDbKind = "MICROSOFT JET";
            reader.m_strDbUnits = "M";
            CString error;
            m_boxes.Clear();
            // Each seed starts from the empty schema.
            Db().BeginTrans();
            try {
                auto ar = fromFile ? std::make_unique<CArchive>(seed.string(), 512) : std::make_unique<CArchive>(bytes);
                ASSERT_TRUE(reader.SerializeHeader(*ar, false, true));
                EXPECT_TRUE(reader.ReadTables(*ar, true, &error)) << error;
                EXPECT_EQ(reader.m_strToken, "[END]");
                EXPECT_TRUE(ar->IsAtEnd());
            } catch (const CException& e) {
                ADD_FAILURE() << "the stream ended early: " << e.what();
            }
            EXPECT_FALSE(reader.tables.empty());
            for (const CString& table : reader.tables) EXPECT_NE(Count(table), "0") << table;
            // Staged symbols become the well's own.
            if (std::count(reader.tables.begin(), reader.tables.end(), "TQ_WELL_SYMBOL_STAGING")) {
                EXPECT_NE(Count("TQ_WELL_SYMBOL"), "0");
            }
            Db().Rollback();
            EXPECT_EQ(m_boxes.Count(), 0u) << (m_boxes.Count() ? m_boxes.Last().text : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SeedCorpusTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
