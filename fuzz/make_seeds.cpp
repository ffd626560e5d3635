// Writes the fuzz targets' seed corpora with the tests' own export writer:
//   ferrund-fuzz-seeds DIR
// DIR/import_stream: for every table section the reader knows, a stream with the section in the
// insert mode and again in the update mode, one record each; streams with survey views and with
// an old version's header; one with many records. DIR/zip_archive: export archives in each encryption. DIR/delete_statement:
// delete statements as export files carry them, and some the guard refuses.
#include "db/table_class.h"
#include "db/table_registry.h"
#include "export_file.h"
#include "import/import_export.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A record of a set's columns with a distinct value for each: the well's UWI, texts "t" and the
// column's position, numbers the position, a date.
void WriteDistinctRecord(ExportWriter& w, CRecordset& set, bool* hasUwi) {
    std::map<std::string, std::string> values;
    size_t i = 0;
    for (const auto& c : set.DescribeColumns()) {
        ++i;
        if (c.name == "UWI") {
            values[c.name] = "W1";
            *hasUwi = true;
        } else if (c.kind == CFieldExchange::kTimestamp) {
            values[c.name] = "2020-01-05";
        } else if (c.kind == CFieldExchange::kText) {
            values[c.name] = "t" + std::to_string(i);
        } else if (c.kind == CFieldExchange::kLongBinary) {
            values[c.name] = "bin";
        } else {
            values[c.name] = std::to_string(i);
        }
    }
    WriteRecord(w, set, values);
}

// Both modes of one section, each with the record that many times; false when the section has
// no table class.
bool WriteSection(ExportWriter& w, const std::string& section, const std::string& className, uint16_t records = 1) {
    const CTableRegistry::Entry* entry = CTableRegistry::ByClass(className);
    if (!entry) return false;
    for (const char* mode : {"INSERT", "UPDATE"}) {
        ExportWriter record;
        bool hasUwi = false;
        WriteDistinctRecord(record, *entry->create(nullptr), &hasUwi);
        w.BeginTable(section, hasUwi ? "DELETE FROM " + section + " WHERE UWI = 'W1'" : "DELETE", mode, records);
        for (uint16_t i = 0; i < records; ++i) w.Raw(record.Bytes());
    }
    return true;
}

void Save(const fs::path& path, const std::vector<unsigned char>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

ExportHeader Header(const std::string& version) {
    ExportHeader h;
    h.version = version;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ferrund-fuzz-seeds DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    try {
        const fs::path streams = dir / "import_stream";
        int sections = 0;
        for (const auto& sc : CImportExport::SectionClasses()) {
            ExportWriter w;
            w.Header(ExportHeader{});
            if (!WriteSection(w, sc.section, sc.className)) continue;
            w.End();
            Save(streams / (Lower(sc.section) + ".stream"), w.Bytes());
            ++sections;
        }
        {
            ExportWriter w;
            w.Header(ExportHeader{})
                .View("Main.svw", {'v', 'i', 'e', 'w', 0, 1, 2})
                .View("Second.svw", {'s', 'e', 'c', 'o', 'n', 'd'});
            WriteSection(w, "TQ_WELL", CImportExport::ClassOfSection("TQ_WELL"));
            w.End();
            Save(streams / "views.stream", w.Bytes());
        }
        {
            // An old file: gated header items, and the fix-ups that follow its symbol tables.
            ExportWriter w;
            w.Header(Header("5.1.1"));
            WriteSection(w, "TQ_CHOICE_LIST", CImportExport::ClassOfSection("TQ_CHOICE_LIST"));
            WriteSection(w, "TQ_SYMBOL", CImportExport::ClassOfSection("TQ_SYMBOL"));
            w.End();
            Save(streams / "old-version.stream", w.Bytes());
        }

        {
            // Many records under one key, over two of the merge's row batches (64 rows each): a start
            // for the counts and sizes where batches turn over, still quick to run.
            ExportWriter w;
            w.Header(ExportHeader{});
            WriteSection(w, "TQ_DET_LITHOLOGY", CImportExport::ClassOfSection("TQ_DET_LITHOLOGY"), 150);
            w.End();
            Save(streams / "many-records.stream", w.Bytes());
        }

        ExportWriter small;
        small.Header(ExportHeader{});
        WriteSection(small, "TQ_FORMATION", CImportExport::ClassOfSection("TQ_FORMATION"));
        small.End();
        const std::string member(small.Bytes().begin(), small.Bytes().end());
        for (auto enc : {ziptest::Encryption::Aes256, ziptest::Encryption::ZipCrypto, ziptest::Encryption::None})
            Save(dir / "zip_archive" / (Lower(ziptest::ToString(enc)) + ".exp"),
                 ziptest::WriteZip({{CImportExport::kMemberName, member}}, enc, kExportPassword));
        Save(dir / "zip_archive" / "two-members.exp",
             ziptest::WriteZip({{"readme.txt", "first"}, {CImportExport::kMemberName, member}},
                               ziptest::Encryption::Aes256, kExportPassword));

        const char* statements[] = {
            "DELETE FROM TQ_SECTION WHERE UWI = 'W1'",
            "DELETE FROM TQ_SECTION_OLD WHERE UWI = 'W1' AND ID = 3",
            "DELETE FROM TQ_SECTION WHERE UWI = 'W1' AND REPORT_DATE BETWEEN 'Jan 05, 2020' AND 'Feb 01, 2020'",
            "DELETE FROM TQ_SECTION WHERE UWI = 'W1' AND REPORT_DATE >= #Jan 05, 2020# AND REPORT_DATE <= #Feb 01, 2020#",
            "DELETE FROM TQ_SECTION WHERE UWI = 'W1' AND REPORT_DATE  BETWEEN '05-Jan-2020' AND '01-Feb-2020'",
            "delete from tq_section where uwi = 'O''Brien';",
            "DELETE FROM TQ_SECTION",
            "DELETE FROM TQ_SECTION WHERE ID < -1.5 AND REMARK <> 'x' AND ORDER = 2",
            "DELETE FROM TQ_OTHER WHERE UWI = 'W1'",
            "DELETE FROM TQ_SECTION WHERE UWI = 'W1'; DELETE FROM TQ_OTHER",
            "DELETE FROM TQ_SECTION WHERE UWI = 'W1' OR 1 = 1",
            "[RETAIN]",
        };
        int n = 0;
        for (const char* s : statements) {
            const std::string text = s;
            Save(dir / "delete_statement" / ("statement-" + std::to_string(++n)), {text.begin(), text.end()});
        }
        std::printf("%d table sections, %d statements\n", sections, n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ferrund-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
