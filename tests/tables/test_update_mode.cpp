// Update mode over every registered table class: a well's records imported, then imported again
// with changed values in update mode, must leave exactly the file's rows, the same on SQLite and
// PostgreSQL. The record layouts are not written out per class: each class's reader is probed
// field by field (the bytes it asks for tell a string from a date or a binary), and the values
// that come back in its columns tell which field fills which column.
#include "table_fixture.h"

#include "db/table_registry.h"
#include "import/import_export.h"

#include <gmock/gmock.h>

#include <regex>
#include <set>

using ::testing::ElementsAreArray;

namespace {

const char* const kVersion = "2016.0.2.0";
constexpr int kRecords = 3;

// Classes that no export section fills, with the reason.
const std::map<std::string, std::string> kNoSection = {
    {"CSystemSetupSet", "the setup row is written by the schema command"},
    {"CAccessCtlListSet", "no section carries the access list"},
    {"CWell2Set", "written only by the fix-up after the well section"},
    {"CWell3Set", "written only by the fix-up after the well section"},
    {"CWellSymbolSet", "written only by the well-symbol step from the staging table"},
    {"CDigitalCurveDigitSet", "written only by the digital curve class itself"},
};

enum class FieldKind { String, Timestamp, Binary, ByteArray };

// Which value a field carries: record r (from 1) of the section, field i, and whether it is the
// changed value of the update.
struct FieldValue {
    bool empty = false;
    std::string fixed;  // when not empty: this text whatever the record
    bool changed = false;
};

struct Layout {
    std::vector<FieldKind> kinds;
    std::vector<std::set<std::string>> columns;  // per field: the columns its value landed in

    // Another record's layout may hold more fields (a reader that reads on after a placeholder).
    std::set<std::string> ColumnsOf(size_t field) const { return field < columns.size() ? columns[field] : std::set<std::string>{}; }
};

std::string TextValue(int record, size_t field, bool changed) {
    return std::to_string(record * 1000 + (changed ? 500 : 0) + static_cast<int>(field) + 1);
}

TIMESTAMP_STRUCT StampValue(int record, size_t field, bool changed) {
    return Ts(2001 + static_cast<int>(field % 20), record + (changed ? 6 : 0), 1 + static_cast<int>(field % 27));
}

std::unique_ptr<CExtRecordset> NewSet(const CTableRegistry::Entry& e, CDatabase* db) {
    auto set = e.create(db);
    set->m_pDatabase = db;
    set->m_strVersion = kVersion;
    set->m_strUWI = "W1";
    set->m_strDbKind = "MICROSOFT JET";
    return set;
}

// Writes the fields of one record.
void WriteFields(ExportWriter& w, const std::vector<FieldKind>& kinds, int record,
                 const std::function<FieldValue(size_t)>& value) {
    for (size_t i = 0; i < kinds.size(); ++i) {
        FieldValue v = value(i);
        switch (kinds[i]) {
        case FieldKind::String: w.Str(v.empty ? "" : !v.fixed.empty() ? v.fixed : TextValue(record, i, v.changed)); break;
        case FieldKind::Timestamp: w.Timestamp(StampValue(record, i, v.changed)); break;
        case FieldKind::Binary: w.Dword(0); break;
        case FieldKind::ByteArray: w.Word(0); break;
        }
    }
}

// The fields a class's reader asks for, found by giving it one field more each time it runs out.
std::vector<FieldKind> Probe(const CTableRegistry::Entry& e, CDatabase& db, int record,
                             const std::function<FieldValue(size_t)>& value) {
    std::vector<FieldKind> kinds;
    static const std::regex needed(": (\\d+) bytes needed");
    for (int guard = 0; guard < 400; ++guard) {
        ExportWriter w;
        WriteFields(w, kinds, record, value);
        auto set = NewSet(e, &db);
        CArchive ar(w.Bytes());
        try {
            set->Serialize(ar);
            EXPECT_EQ(ar.GetRemaining(), 0u);
            return kinds;
        } catch (const CArchiveException& ex) {
            std::smatch m;
            std::string what = ex.what();
            if (!std::regex_search(what, m, needed)) throw;
            switch (std::stoi(m[1])) {
            case 1: kinds.push_back(FieldKind::String); break;
            case 16: kinds.push_back(FieldKind::Timestamp); break;
            case 4: kinds.push_back(FieldKind::Binary); break;
            case 2: kinds.push_back(FieldKind::ByteArray); break;
            default: ADD_FAILURE() << "reader asks for " << m[1] << " bytes"; return kinds;
            }
        }
    }
    ADD_FAILURE() << "record never ends";
    return kinds;
}

std::string ColumnText(const CFieldExchange::Column& c) {
    switch (c.kind) {
    case CFieldExchange::kText: return *static_cast<CString*>(c.member);
    case CFieldExchange::kNumber:
    case CFieldExchange::kNumberAsText: return static_cast<CFixedNumber*>(c.member)->m_strText;
    case CFieldExchange::kTimestamp: return TimestampText(*static_cast<TIMESTAMP_STRUCT*>(c.member));
    default: return {};
    }
}

// Reads one record and answers the set it was read into.
std::unique_ptr<CExtRecordset> Read(const CTableRegistry::Entry& e, CDatabase& db,
                                    const std::function<FieldValue(size_t)>& value) {
    ExportWriter w;
    WriteFields(w, Probe(e, db, 1, value), 1, value);
    auto set = NewSet(e, &db);
    CArchive ar(w.Bytes());
    set->Serialize(ar);
    return set;
}

// Probes the layout and which columns each field fills.
Layout Discover(const CTableRegistry::Entry& e, CDatabase& db, const std::function<FieldValue(size_t)>& value) {
    Layout l;
    l.kinds = Probe(e, db, 1, value);
    l.columns.resize(l.kinds.size());
    auto set = Read(e, db, value);
    for (const auto& c : set->DescribeColumns()) {
        std::string text = ColumnText(c);
        if (text.empty()) continue;
        for (size_t i = 0; i < l.kinds.size(); ++i) {
            std::string mine;
            if (!value(i).fixed.empty())
                mine = value(i).fixed;
            else if (l.kinds[i] == FieldKind::String)
                mine = TextValue(1, i, value(i).changed);
            else if (l.kinds[i] == FieldKind::Timestamp)
                mine = TimestampText(StampValue(1, i, value(i).changed));
            if (!mine.empty() && !value(i).empty && text == mine) l.columns[i].insert(c.name);
        }
    }
    return l;
}

// The columns the key of the record the set holds names.
std::set<std::string> RecordKeyColumns(CExtRecordset& set) {
    set.BuildKeyFilter();
    std::set<std::string> out;
    for (const auto& t : set.m_strKeyFilter.Terms()) out.insert(t.column);
    return out;
}

// The section of all records: field values from `value`, `changed` for the update's values.
ExportWriter Section(const CTableRegistry::Entry& e, CDatabase& db, const std::string& mode,
                     const std::function<FieldValue(size_t, bool)>& value, bool changed) {
    ExportWriter w;
    w.BeginTable(e.tableName, "DELETE", mode, kRecords);
    for (int r = 1; r <= kRecords; ++r) {
        auto fieldValue = [&](size_t i) { return value(i, changed); };
        WriteFields(w, Probe(e, db, r, fieldValue), r, fieldValue);
    }
    return w;
}

// The stored rows, each its columns "|"-joined (only those named in `only`, when given), sorted.
std::vector<std::string> TableLines(const CTableRegistry::Entry& e, CDatabase& db,
                                    const std::set<std::string>* only = nullptr) {
    auto set = NewSet(e, &db);
    const std::vector<CFieldExchange::Column> columns = set->DescribeColumns();
    std::vector<std::string> lines;
    EXPECT_TRUE(set->Open(CRecordset::snapshot));
    for (; set->IsOpen() && !set->IsEOF(); set->MoveNext()) {
        std::string line;
        for (const auto& c : columns)
            if (!only || only->count(c.name)) line += CellText(*set, c) + "|";
        lines.push_back(line);
    }
    set->Close();
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool Merge(const CTableRegistry::Entry& e, CDatabase& db, const ExportWriter& section, CString& error) {
    auto set = NewSet(e, &db);
    CArchive ar(section.Bytes());
    ar.ReadCString();
    ar.ReadCString();
    error.clear();
    bool ok = set->ImportTable(ar, nullptr, true, &error);
    EXPECT_EQ(ar.GetRemaining(), 0u);
    return ok;
}

class UpdateModeTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        for (TestBackend b : {TestBackend::SQLite, TestBackend::PostgreSQL}) {
            m_dbs.push_back(std::make_unique<TestDatabase>(b));
            CreateSchema(m_dbs.back()->Db(), false);
        }
    }

    // Insert, then update with changed values; the file's columns must hold exactly what inserting
    // the update's records into an empty table gives (columns the station fills itself, such as
    // renumbered IDs, may differ). Answers the whole rows it ends with.
    std::vector<std::string> Scenario(const CTableRegistry::Entry& e, CDatabase& db,
                                      const std::function<FieldValue(size_t, bool)>& value,
                                      const std::set<std::string>& fileColumns, bool anyChanged) {
        db.ExecuteSQL("DELETE FROM " + e.tableName);
        CString error;
        EXPECT_TRUE(Merge(e, db, Section(e, db, "INSERT", value, false), error)) << error;
        const auto inserted = TableLines(e, db, &fileColumns);
        // (Insert-only tables keep one row of records that share a key.)
        EXPECT_FALSE(inserted.empty()) << "the insert stored nothing";
        EXPECT_TRUE(Merge(e, db, Section(e, db, "UPDATE", value, true), error)) << error;
        const auto updated = TableLines(e, db, &fileColumns);
        const auto whole = TableLines(e, db);

        db.ExecuteSQL("DELETE FROM " + e.tableName);
        EXPECT_TRUE(Merge(e, db, Section(e, db, "INSERT", value, true), error)) << error;
        const auto expected = TableLines(e, db, &fileColumns);
        EXPECT_THAT(updated, ElementsAreArray(expected)) << "update mode did not leave exactly the file's rows";
        if (anyChanged) {
            EXPECT_NE(updated, inserted) << "the update changed nothing";
        }
        return whole;
    }

    ScopedRecordingMessageBox m_boxes;
    std::vector<std::unique_ptr<TestDatabase>> m_dbs;
};

TEST_P(UpdateModeTest, LeavesExactlyTheFileRowsOnEveryBackend) {
    const CTableRegistry::Entry* e = CTableRegistry::ByClass(GetParam());
    ASSERT_NE(e, nullptr);
    CDatabase& db = m_dbs[0]->Db();

    // Every field its own value; the well's column the same in all records.
    auto plain = [](size_t) { return FieldValue{}; };
    Layout first = Discover(*e, db, plain);
    auto isUwi = [&](size_t i) { return first.ColumnsOf(i).count("UWI") > 0; };
    auto base = [&](size_t i) { return isUwi(i) ? FieldValue{false, "W1", false} : FieldValue{}; };
    Layout layout = Discover(*e, db, base);
    ASSERT_EQ(layout.kinds, first.kinds) << "the layout depends on the values";

    auto keyed = Read(*e, db, base);
    const std::set<std::string> keys = RecordKeyColumns(*keyed);
    // A key term names its column by the column's own type.
    for (const auto& t : keyed->m_strKeyFilter.Terms()) {
        for (const auto& c : keyed->DescribeColumns()) {
            if (c.name != t.column) continue;
            bool number = c.kind == CFieldExchange::kNumber || c.kind == CFieldExchange::kNumberAsText;
            if (number) {
                EXPECT_NE(t.kind, CFilter::Text) << t.column << " is a number column";
            }
            if (c.kind == CFieldExchange::kText) {
                EXPECT_EQ(t.kind, CFilter::Text) << t.column << " is a text column";
            }
        }
    }
    auto isKey = [&](size_t i) {
        for (const auto& c : layout.ColumnsOf(i))
            if (keys.count(c)) return true;
        return false;
    };

    // Key columns that may be empty: with the field empty the record still has a key that names it.
    std::set<size_t> mayBeEmpty;
    for (size_t i = 0; i < layout.kinds.size(); ++i) {
        if (!isKey(i) || isUwi(i) || layout.kinds[i] != FieldKind::String) continue;
        auto set = Read(*e, db, [&](size_t j) { return j == i ? FieldValue{true, "", false} : base(j); });
        set->BuildKeyFilter();
        for (const auto& t : set->m_strKeyFilter.Terms())
            if (layout.ColumnsOf(i).count(t.column) && t.value.empty()) mayBeEmpty.insert(i);
    }

    for (bool emptyKeys : {false, true}) {
        if (emptyKeys && mayBeEmpty.empty()) continue;
        SCOPED_TRACE(emptyKeys ? "key columns that may be empty left empty" : "every key column filled");
        auto value = [&](size_t i, bool changed) {
            if (emptyKeys && mayBeEmpty.count(i)) return FieldValue{true, "", false};
            FieldValue v = base(i);
            // Key fields, and fields that fill no column, keep their values.
            v.changed = changed && v.fixed.empty() && !layout.ColumnsOf(i).empty() && !isKey(i);
            return v;
        };
        std::set<std::string> fileColumns;
        bool anyChanged = false;
        for (size_t i = 0; i < layout.kinds.size(); ++i) {
            fileColumns.insert(layout.columns[i].begin(), layout.columns[i].end());
            anyChanged = anyChanged || value(i, true).changed;
        }
        std::vector<std::vector<std::string>> results;
        for (auto& tdb : m_dbs) {
            SCOPED_TRACE(BackendName(tdb->Backend()));
            results.push_back(Scenario(*e, tdb->Db(), value, fileColumns, anyChanged));
        }
        EXPECT_THAT(results[1], ElementsAreArray(results[0])) << "SQLite and PostgreSQL differ";
    }
}

std::vector<std::string> MergedClasses() {
    std::vector<std::string> names;
    for (const auto& e : CTableRegistry::All())
        if (e.isTable && !kNoSection.count(e.className)) names.push_back(e.className);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Registry, UpdateModeTest, ::testing::ValuesIn(MergedClasses()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The classes left out are the table of no section.
TEST(UpdateModeRegistry, ClassesLeftOutAreNoSectionsTable) {
    for (const auto& [name, reason] : kNoSection) {
        SCOPED_TRACE(name + ": " + reason);
        const CTableRegistry::Entry* e = CTableRegistry::ByClass(name);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(CImportExport::ClassOfSection(e->tableName), name);
    }
}

}  // namespace
