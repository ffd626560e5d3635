// Names from an export file that would land outside their intended folder (the shared folder
// itself, a parent, another well's folder, an absolute path), at every place where the reader
// turns a value of the file into a path: nothing is written, changed or deleted anywhere, and
// the project's pictures stay as they were.
#include "import_fixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <map>

namespace {

enum class Place { ViewUwi, ViewName, ProjectSymbolFile, StagedUwi, StagedFile, LinkFile };

const char* PlaceName(Place p) {
    switch (p) {
    case Place::ViewUwi: return "view UWI";
    case Place::ViewName: return "view name";
    case Place::ProjectSymbolFile: return "project symbol FILENAME";
    case Place::StagedUwi: return "staged symbol UWI";
    case Place::StagedFile: return "staged symbol FILENAME";
    case Place::LinkFile: return "LINK_FILE";
    }
    return "?";
}

bool IsFileNamePlace(Place p) { return p != Place::ViewUwi && p != Place::StagedUwi; }

class HostileNamesTest : public SchemaReaderTest {
protected:

    // The project's pictures and a file in each shared folder, and one beside the home directory.
    void SeedFolders() {
        fs::remove_all(Home());
        for (const auto& [path, text] : std::map<std::string, std::string>{
                 {"SYMBOL/P.WMF", "project"},
                 {"SYMBOLM/P.WMF", "project-m"},
                 {"SYMBOL/W2/P.WMF", "other well"},
                 {"SurveyViews/v.svw", "shared view"},
                 {"Linked_Files/keep.jpg", "kept"}}) {
            fs::create_directories(fs::path(Home() + "/" + path).parent_path());
            std::ofstream(Home() + "/" + path, std::ios::binary) << text;
        }
        std::ofstream(Work() + "/escaped", std::ios::binary) << "beside the home";
        Db().ExecuteSQL("DELETE FROM TQ_SYMBOL");
        Db().ExecuteSQL("INSERT INTO TQ_SYMBOL (SHORT_FORM, CATEGORY, LONG_FORM, FILENAME) VALUES "
                        "('ss', 'lith', 'Sand', 'P.WMF')");
    }

    // Every file of the work folder but the reader's own (archive, temporary folder), with its text.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(Work())) {
            if (e.is_directory()) continue;
            const std::string rel = fs::relative(e.path(), Work()).string();
            if (rel == "test.exp" || rel.rfind("tmp/", 0) == 0) continue;
            out[rel] = ziptest::ReadFileBytes(e.path().string());
        }
        return out;
    }

    static void SymbolFields(ExportWriter& w) {
        w.Num("200").Num("50").Num("21").Str("y").Num("200").Num("240").Str("c").Str("y").Str("y").Str("").Str("");
    }

    ExportWriter FileWith(Place place, const std::string& name) {
        ExportWriter w;
        const bool wellFromName = place == Place::ViewUwi || place == Place::StagedUwi;
        w.Header(HeaderOf("2016.0.2.0", wellFromName ? name : "W1"));
        switch (place) {
        case Place::ViewUwi: w.View("v.svw", BytesOf("evil")); break;
        case Place::ViewName: w.View(name, BytesOf("evil")); break;
        case Place::ProjectSymbolFile:
            w.BeginTable("TQ_SYMBOL", "DELETE", "INSERT", 1);
            w.Str("hx").Str("lith").Str("Hostile").Str(name);
            SymbolFields(w);
            w.Str("").ByteArray(BytesOf("evil")).ByteArray(BytesOf("evil-m"));
            break;
        case Place::StagedUwi:
        case Place::StagedFile:
            // The project's own symbol, so the post-processing compares and deletes what it finds.
            w.BeginTable("TQ_WELL_SYMBOL_STAGING", "DELETE", "INSERT", 1);
            w.Str(place == Place::StagedUwi ? name : "W1").Str("ss").Str("lith").Str("Sand");
            w.Str(place == Place::StagedFile ? name : "P.WMF");
            SymbolFields(w);
            w.Str("YES").ByteArray(BytesOf("project")).ByteArray(BytesOf("project-m"));
            break;
        case Place::LinkFile:
            w.BeginTable("TQ_LINKS", "DELETE", "INSERT", 1);
            w.Str("W1").Str("L1").Num("1").Num("2").Str("C:\\Links\\").Str(name).Str("r");
            w.ByteArray(BytesOf("evil"));
            break;
        }
        w.End();
        return w;
    }
};

TEST_P(HostileNamesTest, NothingIsWrittenOrDeletedOutsideTheIntendedFolder) {
    std::vector<std::string> names = {"",           ".",       "./",         "..",         "../",
                                      "../escaped", "..\\escaped", "a/../../escaped", "a//b", "a/.",
                                      Work() + "/escaped"};
    for (Place place : {Place::ViewUwi, Place::ViewName, Place::ProjectSymbolFile, Place::StagedUwi,
                        Place::StagedFile, Place::LinkFile}) {
        std::vector<std::string> tried = names;
        if (IsFileNamePlace(place)) tried.push_back("W2/P.WMF");  // another well's folder
        for (const std::string& name : tried) {
            SCOPED_TRACE(std::string(PlaceName(place)) + ": \"" + name + "\"");
            SeedFolders();
            for (const char* table : {"TQ_WELL_SYMBOL_STAGING", "TQ_WELL_SYMBOL", "TQ_LINKS"})
                Db().ExecuteSQL(std::string("DELETE FROM ") + table);
            const auto before = Snapshot();
            m_boxes.Clear();
            PrepareFile(m_reader, FileWith(place, name));
            CString error;
            const int result = m_reader.ImportFile(false, true, &error);

            EXPECT_EQ(Snapshot(), before);
            if (place == Place::ViewUwi || place == Place::ViewName) {
                // A refused view fails the file and says so, without a doubled "/".
                EXPECT_EQ(result, CImportExport::kFailed);
                EXPECT_THAT(error, ::testing::StartsWith("Refused the survey view"));
                EXPECT_TRUE(m_boxes.Empty());
            } else {
                // The row is stored as ever; only its file is refused, with a box saying so.
                EXPECT_EQ(result, CImportExport::kImported) << error;
                ASSERT_FALSE(m_boxes.Empty());
                EXPECT_THAT(m_boxes.Last().text, ::testing::HasSubstr("Refused"));
            }
            EXPECT_THAT(Db().QueryColumn("SELECT COUNT(*) FROM TQ_WELL_SYMBOL"),
                        ::testing::ElementsAre(std::optional<std::string>("0")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, HostileNamesTest, FERRUND_BACKENDS, PrintBackend);

}  // namespace
