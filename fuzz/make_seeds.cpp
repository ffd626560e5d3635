// Writes the fuzz targets' seed corpora with the tests' own export writer:
//   ferrund-fuzz-seeds DIR
// DIR/import_stream: for every table section the reader knows, a stream with the section in the
// insert mode and again in the update mode, one record each; streams with survey views and with
// an old version's header; one with many records, and one with the widest table's records
// filling a statement. DIR/zip_archive: export archives in each encryption. DIR/delete_statement:
// delete statements as export files carry them, and some the guard refuses.
#include "db/table_class.h"
#include "db/table_registry.h"
#include "export_file.h"
#include "import/import_export.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Records that are not the set's columns in binding order: a column that travels after another
// (after none: not at all), one that a file of an older version does not carry, and the files that
// follow the columns as byte arrays.
struct RecordLayout {
    std::vector<std::pair<std::string, std::string>> moved;  // column, the column it follows
    std::vector<std::pair<std::string, std::string>> since;  // column, the first version carrying it
    int files = 0;
};

const RecordLayout* LayoutOf(const std::string& className) {
    static const std::map<std::string, RecordLayout> layouts = {
        {"CChoiceListSet", {{}, {{"UD", "2016.0.1.0"}}, 0}},
        {"CCoreHeaderSet", {{{"CORE_DATE", "REMARKS"}}, {}, 0}},
        {"CGraphicsSet", {{{"GRAPHIC", "LOCK_BOTTOM"}}, {}, 0}},
        {"CProjectSet",
         {{{"CREATION_DATE", "OUTPUT_LITH_TP_ID"}, {"START_DATE", "CREATION_DATE"}, {"END_DATE", "START_DATE"}}, {}, 0}},
        {"CSideWallCoreRunSet", {{{"TEST_DATE", ""}}, {}, 0}},
        {"CSideWallCoreSet", {{{"REMARK", "ROCK_TYPE_LONG"}}, {}, 0}},
        {"CLinksSet", {{}, {}, 1}},
        {"CSymbolSet", {{}, {{"UDC", "10.0.0.8"}}, 2}},
        {"CWellSymbolStagingSet", {{}, {}, 2}},
    };
    auto it = layouts.find(className);
    return it == layouts.end() ? nullptr : &it->second;
}

// The set's columns in the order its record carries them in a file of the set's version.
std::vector<CFieldExchange::Column> RecordColumns(CExtRecordset& set, const RecordLayout& layout) {
    std::vector<CFieldExchange::Column> columns = set.DescribeColumns();
    const auto named = [&columns](const std::string& name) {
        auto it = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.name == name; });
        if (it == columns.end()) throw std::runtime_error("no column " + name);
        return it;
    };
    for (const auto& [column, after] : layout.moved) {
        const CFieldExchange::Column moved = *named(column);
        columns.erase(named(column));
        if (!after.empty()) columns.insert(std::next(named(after)), moved);
    }
    for (const auto& [column, version] : layout.since)
        if (!set.CompareVersion(version, ">=")) columns.erase(named(column));
    return columns;
}

// A record of the set in a file of the given version, with a distinct value for each column: the
// well's UWI, a date, and otherwise the column's position (a number, which the database takes
// for a text column it keeps as a number too); then its files' bytes. The number columns of
// each later record are apart by a hundred, so no two records share a numbered key.
void WriteDistinctRecord(ExportWriter& w, CExtRecordset& set, const std::string& className, const std::string& version,
                         bool* hasUwi, int record = 0) {
    std::map<std::string, size_t> position;
    for (const auto& c : set.DescribeColumns()) position.emplace(c.name, position.size() + 1);
    set.m_strVersion = version;
    const RecordLayout* layout = LayoutOf(className);
    for (const auto& c : RecordColumns(set, layout ? *layout : RecordLayout{})) {
        std::string value;
        if (c.name == "UWI") {
            value = "W1";
            *hasUwi = true;
        } else if (c.kind == CFieldExchange::kTimestamp) {
            value = "2020-01-05";
        } else if (c.kind == CFieldExchange::kLongBinary) {
            value = "bin";
        } else {
            value = std::to_string(position[c.name] + (c.kind == CFieldExchange::kNumber ? 100 * record : 0));
        }
        WriteField(w, c, value);
    }
    for (int f = 0; layout && f < layout->files; ++f) w.ByteArray({'f', 'i', 'l', 'e', static_cast<unsigned char>('1' + f)});
}

// Both modes of one section of a file of that version, each with that many records: the same
// record, or records of their own keys; false when the section has no table class.
bool WriteSection(ExportWriter& w, const std::string& section, const std::string& className,
                  const std::string& version = ExportHeader{}.version, uint16_t records = 1, bool ownKeys = false) {
    const CTableRegistry::Entry* entry = CTableRegistry::ByClass(className);
    if (!entry) return false;
    for (const char* mode : {"INSERT", "UPDATE"}) {
        std::vector<ExportWriter> written(ownKeys ? records : 1);
        bool hasUwi = false;
        for (size_t i = 0; i < written.size(); ++i)
            WriteDistinctRecord(written[i], *entry->create(nullptr), className, version, &hasUwi, static_cast<int>(i));
        w.BeginTable(section, hasUwi ? "DELETE FROM " + section + " WHERE UWI = 'W1'" : "DELETE", mode, records);
        for (uint16_t i = 0; i < records; ++i) w.Raw(written[ownKeys ? i : 0].Bytes());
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
            WriteSection(w, "TQ_CHOICE_LIST", CImportExport::ClassOfSection("TQ_CHOICE_LIST"), "5.1.1");
            WriteSection(w, "TQ_SYMBOL", CImportExport::ClassOfSection("TQ_SYMBOL"), "5.1.1");
            w.End();
            Save(streams / "old-version.stream", w.Bytes());
        }

        {
            // Many records under one key, over a statement's rows (64 as parameters, 256 in one
            // text): a start for the counts and sizes where batches turn over, still quick to run.
            ExportWriter w;
            w.Header(ExportHeader{});
            WriteSection(w, "TQ_DET_LITHOLOGY", CImportExport::ClassOfSection("TQ_DET_LITHOLOGY"), ExportHeader{}.version,
                         300);
            w.End();
            Save(streams / "many-records.stream", w.Bytes());
        }

        {
            // The widest table, its records of their own keys: inserts of as many parameters as a
            // statement takes, and a batch that turns over.
            std::string widest, widestClass;
            size_t columns = 0;
            for (const auto& sc : CImportExport::SectionClasses()) {
                const CTableRegistry::Entry* entry = CTableRegistry::ByClass(sc.className);
                const size_t n = entry ? entry->create(nullptr)->DescribeColumns().size() : 0;
                if (n > columns) widest = sc.section, widestClass = sc.className, columns = n;
            }
            ExportWriter w;
            w.Header(ExportHeader{});
            WriteSection(w, widest, widestClass, ExportHeader{}.version, 64, true);
            w.End();
            Save(streams / "widest-table.stream", w.Bytes());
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
