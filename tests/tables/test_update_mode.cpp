// Update mode over every registered table class, the same on SQLite and PostgreSQL: a well's
// records imported again with changed values leave exactly the file's rows; a partial file edits
// the rows it carries, adds its new ones and leaves every other row as it was; a record whose
// optional key value is empty touches no row that has a value there. The record layouts are not written out per class: each class's reader is probed
// field by field (the bytes it asks for tell a string from a date or a binary), and the values
// that come back in its columns tell which field fills which column.
#include "table_fixture.h"

#include "db/table_registry.h"
#include "import/import_export.h"

#include <gmock/gmock.h>

#include <map>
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

// Classes that give every record a new ID while reading it: in update mode their records find no
// stored row and are added.
const std::map<std::string, std::string> kRenumbered = {
    {"CFormationSet", "formation IDs count on from the well's highest"},
    {"CRTFAnnotationSet", "annotation IDs count on from the group's highest"},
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

std::unique_ptr<CExtRecordset> NewSet(const CTableRegistry::Entry& e, CDatabase* db, const char* version = kVersion) {
    auto set = e.create(db);
    set->m_pDatabase = db;
    set->m_strVersion = version;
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
                             const std::function<FieldValue(size_t)>& value, const char* version = kVersion) {
    std::vector<FieldKind> kinds;
    static const std::regex needed(": (\\d+) bytes needed");
    for (int guard = 0; guard < 400; ++guard) {
        ExportWriter w;
        WriteFields(w, kinds, record, value);
        auto set = NewSet(e, &db, version);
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
                                    const std::function<FieldValue(size_t)>& value, int record = 1) {
    ExportWriter w;
    WriteFields(w, Probe(e, db, record, value), record, value);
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

// One record of a section: its number (which its values derive from) and its field values.
struct SectionRecord {
    int record;
    std::function<FieldValue(size_t)> value;
};

ExportWriter Section(const CTableRegistry::Entry& e, CDatabase& db, const std::string& mode,
                     const std::vector<SectionRecord>& records) {
    ExportWriter w;
    w.BeginTable(e.tableName, "DELETE", mode, static_cast<unsigned>(records.size()));
    for (const SectionRecord& r : records) WriteFields(w, Probe(e, db, r.record, r.value), r.record, r.value);
    return w;
}

// A stored row: the columns a file fills "|"-joined, and all of its columns.
struct StoredRow {
    std::string file, whole;
    bool operator<(const StoredRow& o) const { return std::tie(file, whole) < std::tie(o.file, o.whole); }
};

std::vector<StoredRow> StoredRows(const CTableRegistry::Entry& e, CDatabase& db, const std::set<std::string>& fileColumns) {
    auto set = NewSet(e, &db);
    const std::vector<CFieldExchange::Column> columns = set->DescribeColumns();
    std::vector<StoredRow> rows;
    EXPECT_TRUE(set->Open(CRecordset::snapshot));
    for (; set->IsOpen() && !set->IsEOF(); set->MoveNext()) {
        StoredRow row;
        for (const auto& c : columns) {
            std::string cell = CellText(*set, c) + "|";
            if (fileColumns.count(c.name)) row.file += cell;
            row.whole += cell;
        }
        rows.push_back(row);
    }
    set->Close();
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool Merge(const CTableRegistry::Entry& e, CDatabase& db, const ExportWriter& section, CString& error) {
    auto set = NewSet(e, &db);
    CArchive ar(section.Bytes());
    ar.ReadCString();
    ar.ReadCString();
    error.clear();
    // Inside a file's transaction, as the station merges every section.
    CTransactionScope file(&db);
    bool ok = set->ImportTable(ar, nullptr, true, &error);
    EXPECT_EQ(ar.GetRemaining(), 0u);
    if (ok) file.Commit();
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

    // Records 1 to kRecords stored, then all of them again with changed values in update mode: the
    // rows their keys find are edited, and the file's columns end as inserting the changed records
    // into an empty table leaves them (a class whose key is renumbered adds them beside the old
    // rows; columns the station fills itself may differ). Answers the whole rows it ends with.
    std::vector<std::string> Scenario(CDatabase& db, const std::function<FieldValue(size_t, bool)>& value, bool anyChanged) {
        std::vector<SectionRecord> stored, changed;
        for (int r = 1; r <= kRecords; ++r) {
            stored.push_back({r, [&value](size_t i) { return value(i, false); }});
            changed.push_back({r, [&value](size_t i) { return value(i, true); }});
        }
        const std::vector<StoredRow> inserted = Fresh(db, stored);
        // (Insert-only tables keep one row of records that share a key.)
        EXPECT_FALSE(inserted.empty()) << "the insert stored nothing";
        // Every record finds its row, but where the class renumbers the key on reading.
        std::vector<std::string> whole =
            Partial(db, stored, changed, kRenumbered.count(m_entry->className) ? Edits::None : Edits::EveryKeyed);
        if (anyChanged) {
            const std::vector<StoredRow> updated = StoredRows(*m_entry, db, m_fileColumns);
            EXPECT_FALSE(std::equal(updated.begin(), updated.end(), inserted.begin(), inserted.end(),
                                    [](const StoredRow& a, const StoredRow& b) { return a.file == b.file; }))
                << "the update changed nothing";
        }
        return whole;
    }

    // The class's record layout, which fields fill which columns, and which fields its key names.
    void Learn() {
        m_entry = CTableRegistry::ByClass(GetParam());
        ASSERT_NE(m_entry, nullptr);
        CDatabase& db = m_dbs[0]->Db();
        // Every field its own value; the well's column the same in all records.
        auto plain = [](size_t) { return FieldValue{}; };
        Layout first = Discover(*m_entry, db, plain);
        m_uwiFields.clear();
        for (size_t i = 0; i < first.kinds.size(); ++i)
            if (first.ColumnsOf(i).count("UWI")) m_uwiFields.insert(i);
        m_layout = Discover(*m_entry, db, [this](size_t i) { return Base(i); });
        ASSERT_EQ(m_layout.kinds, first.kinds) << "the layout depends on the values";
        auto keyed = Read(*m_entry, db, [this](size_t i) { return Base(i); });
        m_keys = RecordKeyColumns(*keyed);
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
        m_fileColumns.clear();
        for (const auto& columns : m_layout.columns) m_fileColumns.insert(columns.begin(), columns.end());
    }

    bool IsUwi(size_t i) const { return m_uwiFields.count(i) > 0; }
    FieldValue Base(size_t i) const { return IsUwi(i) ? FieldValue{false, "W1", false} : FieldValue{}; }
    bool IsKey(size_t i) const {
        for (const auto& c : m_layout.ColumnsOf(i))
            if (m_keys.count(c)) return true;
        return false;
    }
    // A field's value in a record: key fields, and fields that fill no column, are never changed.
    FieldValue Value(size_t i, bool changed) const {
        FieldValue v = Base(i);
        v.changed = changed && v.fixed.empty() && !m_layout.ColumnsOf(i).empty() && !IsKey(i);
        return v;
    }
    // Key fields other than the well's that a record may leave empty and still have a key.
    std::set<size_t> OptionalKeyFields() {
        std::set<size_t> out;
        for (size_t i = 0; i < m_layout.kinds.size(); ++i) {
            if (!IsKey(i) || IsUwi(i) || m_layout.kinds[i] != FieldKind::String) continue;
            auto set = Read(*m_entry, m_dbs[0]->Db(), [&](size_t j) { return j == i ? FieldValue{true, "", false} : Base(j); });
            set->BuildKeyFilter();
            if (!set->m_strKeyFilter.IsEmpty()) out.insert(i);
        }
        return out;
    }

    // The stored rows after a section into an empty table.
    std::vector<StoredRow> Fresh(CDatabase& db, const std::vector<SectionRecord>& records) {
        db.ExecuteSQL("DELETE FROM " + m_entry->tableName);
        CString error;
        EXPECT_TRUE(Merge(*m_entry, db, Section(*m_entry, db, "INSERT", records), error)) << error;
        return StoredRows(*m_entry, db, m_fileColumns);
    }

    // The rows of `stored`, then an update section of `update`: every stored row the file does not
    // carry stays whole, each record edits the row its key finds or is added, so the file's columns
    // end as the rows no record edited plus what inserting the records into an empty table leaves,
    // less those an insert-only class keeps out.
    // `edits` says which records must find their rows. Answers the whole rows.
    enum class Edits { None, One, EveryKeyed };
    std::vector<std::string> Partial(CDatabase& db, const std::vector<SectionRecord>& stored,
                                     const std::vector<SectionRecord>& update, Edits edits) {
        const std::vector<StoredRow> written = Fresh(db, update);
        const std::vector<StoredRow> before = Fresh(db, stored);
        // Rows the update edits: those its records' keys find.
        std::multiset<std::string> edited;
        std::map<std::string, int> taken;
        size_t keyed = 0;
        // Records that find no row and that an insert-only class keeps out.
        std::vector<SectionRecord> refused;
        for (const SectionRecord& r : update) {
            auto set = Read(*m_entry, db, r.value, r.record);
            set->BuildKeyFilter();
            if (set->m_strKeyFilter.IsEmpty()) {
                if (!set->ShouldInsert()) refused.push_back(r);
                continue;
            }
            ++keyed;
            auto probe = NewSet(*m_entry, &db);
            probe->m_strFilter = set->m_strKeyFilter;
            probe->m_bStableOrder = true;
            EXPECT_TRUE(probe->Open(CRecordset::snapshot));
            // Records of one key take its rows in turn.
            for (int n = taken[set->m_strKeyFilter.ToString()]++; n > 0 && !probe->IsEOF(); --n) probe->MoveNext();
            if (!probe->IsEOF()) {
                std::string line;
                for (const auto& c : probe->DescribeColumns())
                    if (m_fileColumns.count(c.name)) line += CellText(*probe, c) + "|";
                edited.insert(line);
            } else if (!set->ShouldInsert()) {
                refused.push_back(r);
            }
            probe->Close();
        }
        size_t want = edits == Edits::None ? 0 : edits == Edits::One ? 1 : std::min(keyed, before.size());
        EXPECT_EQ(edited.size(), want) << "records whose key finds a stored row";
        CString error;
        EXPECT_TRUE(Merge(*m_entry, db, Section(*m_entry, db, "UPDATE", update), error)) << error;
        const std::vector<StoredRow> after = StoredRows(*m_entry, db, m_fileColumns);

        std::multiset<std::string> afterWhole, afterFile, expectFile;
        for (const StoredRow& r : after) {
            afterWhole.insert(r.whole);
            afterFile.insert(r.file);
        }
        for (const StoredRow& r : before) {
            if (auto it = edited.find(r.file); it != edited.end()) {
                edited.erase(it);
                continue;
            }
            EXPECT_TRUE(afterWhole.count(r.whole)) << "a row the file does not carry changed or went: " << r.whole;
            expectFile.insert(r.file);
        }
        for (const StoredRow& r : written) expectFile.insert(r.file);
        for (const SectionRecord& r : refused)
            for (const StoredRow& row : Fresh(db, {r}))
                if (auto it = expectFile.find(row.file); it != expectFile.end()) expectFile.erase(it);
        EXPECT_THAT(afterFile, ::testing::ContainerEq(expectFile)) << "the update did not edit and add the file's rows";
        std::vector<std::string> whole(afterWhole.begin(), afterWhole.end());
        return whole;
    }

    ScopedRecordingMessageBox m_boxes;
    std::vector<std::unique_ptr<TestDatabase>> m_dbs;
    const CTableRegistry::Entry* m_entry = nullptr;
    Layout m_layout;
    std::set<size_t> m_uwiFields;
    std::set<std::string> m_keys, m_fileColumns;
};

TEST_P(UpdateModeTest, LeavesExactlyTheFileRowsOnEveryBackend) {
    ASSERT_NO_FATAL_FAILURE(Learn());
    // Key columns that may be empty: with the field empty the record still has a key that names it.
    std::set<size_t> mayBeEmpty;
    for (size_t i : OptionalKeyFields()) {
        auto set = Read(*m_entry, m_dbs[0]->Db(), [&](size_t j) { return j == i ? FieldValue{true, "", false} : Base(j); });
        set->BuildKeyFilter();
        for (const auto& t : set->m_strKeyFilter.Terms())
            if (m_layout.ColumnsOf(i).count(t.column) && t.value.empty()) mayBeEmpty.insert(i);
    }

    for (bool emptyKeys : {false, true}) {
        if (emptyKeys && mayBeEmpty.empty()) continue;
        SCOPED_TRACE(emptyKeys ? "key columns that may be empty left empty" : "every key column filled");
        auto value = [&](size_t i, bool changed) {
            if (emptyKeys && mayBeEmpty.count(i)) return FieldValue{true, "", false};
            return Value(i, changed);
        };
        bool anyChanged = false;
        for (size_t i = 0; i < m_layout.kinds.size(); ++i) anyChanged = anyChanged || value(i, true).changed;
        std::vector<std::vector<std::string>> results;
        for (auto& tdb : m_dbs) {
            SCOPED_TRACE(BackendName(tdb->Backend()));
            results.push_back(Scenario(tdb->Db(), value, anyChanged));
        }
        EXPECT_THAT(results[1], ElementsAreArray(results[0])) << "SQLite and PostgreSQL differ";
    }
}

// A partial file: one stored row changed and one new row. The changed row is edited where its key
// finds it (a class that renumbers its key adds it instead), the new one is added, and every row
// the file does not carry stays as it was.
TEST_P(UpdateModeTest, PartialFileEditsItsRowsAndKeepsTheRest) {
    ASSERT_NO_FATAL_FAILURE(Learn());
    // A key that names the well alone finds the well's rows in turn: such rows are of several wells.
    const bool wellKey = m_keys.size() == 1 && m_keys.count("UWI");
    auto recordOf = [this, wellKey](int record, bool changed) {
        return SectionRecord{record, [this, wellKey, record, changed](size_t i) {
                                 FieldValue v = Value(i, changed);
                                 if (wellKey && IsUwi(i)) v.fixed = "W" + std::to_string(record);
                                 return v;
                             }};
    };
    const std::vector<SectionRecord> update = {recordOf(2, true), recordOf(kRecords + 1, false)};
    std::vector<std::vector<std::string>> results;
    for (auto& tdb : m_dbs) {
        SCOPED_TRACE(BackendName(tdb->Backend()));
        results.push_back(Partial(tdb->Db(), {recordOf(1, false), recordOf(2, false), recordOf(3, false)}, update,
                                  kRenumbered.count(m_entry->className) ? Edits::None : Edits::One));
    }
    EXPECT_THAT(results[1], ElementsAreArray(results[0])) << "SQLite and PostgreSQL differ";
}

// A record whose optional key value is empty edits no stored row that has a value there.
TEST_P(UpdateModeTest, EmptyOptionalKeyValueTouchesNoRowWithAValue) {
    ASSERT_NO_FATAL_FAILURE(Learn());
    for (size_t field : OptionalKeyFields()) {
        SCOPED_TRACE("field " + std::to_string(field) + " left empty");
        auto emptied = [this, field](size_t i) { return i == field ? FieldValue{true, "", false} : Value(i, true); };
        auto unchanged = [this](size_t i) { return Value(i, false); };
        std::vector<std::vector<std::string>> results;
        for (auto& tdb : m_dbs) {
            SCOPED_TRACE(BackendName(tdb->Backend()));
            results.push_back(Partial(tdb->Db(), {{1, unchanged}, {2, unchanged}, {3, unchanged}}, {{1, emptied}}, Edits::None));
        }
        EXPECT_THAT(results[1], ElementsAreArray(results[0])) << "SQLite and PostgreSQL differ";
    }
}

// An edit reads its record over the stored row, or, where the row was found without its values,
// over marks: a record that leaves no mark must read the same over any row, and one that leaves
// marks must keep the row's values in exactly the marked columns. Files of each version the
// readers tell apart, for every class whose records are read ahead.
TEST_P(UpdateModeTest, ARecordThatLeavesNoMarkReadsTheSameOverAnyRow) {
    const CTableRegistry::Entry* entry = CTableRegistry::ByClass(GetParam());
    ASSERT_NE(entry, nullptr);
    CDatabase& db = m_dbs[0]->Db();
    if (!NewSet(*entry, &db)->ReadsAheadFreely()) GTEST_SKIP() << "its update sections read no record ahead";
    auto value = [](size_t) { return FieldValue{}; };
    int whole = 0;
    for (const char* version : {"1.0", "3.0", "6.0.2.0", "7.1.0.0", "9.0.0.0", "10.0.0.0", "12.0.0.0", "2015.0.0.0",
                                "2016.0.1.0", kVersion}) {
        SCOPED_TRACE(version);
        ExportWriter w;
        WriteFields(w, Probe(*entry, db, 1, value, version), 1, value);
        auto overMarks = NewSet(*entry, &db, version);
        auto overRow = NewSet(*entry, &db, version);
        overMarks->MarkFieldsUnread();
        const std::vector<CFieldExchange::Column> marked = overMarks->DescribeColumns();
        const std::vector<CFieldExchange::Column> stored = overRow->DescribeColumns();
        // A stored row with a value of its own in every column.
        for (size_t i = 0; i < stored.size(); ++i) {
            void* member = stored[i].member;
            switch (stored[i].kind) {
            case CFieldExchange::kText: *static_cast<CString*>(member) = "stored-" + std::to_string(i); break;
            case CFieldExchange::kNumber:
            case CFieldExchange::kNumberAsText: static_cast<CFixedNumber*>(member)->SetText(std::to_string(9000 + i)); break;
            case CFieldExchange::kTimestamp: *static_cast<TIMESTAMP_STRUCT*>(member) = Ts(1999, 2, 3); break;
            case CFieldExchange::kLongBinary: {
                const unsigned char bytes[] = {1, 2, static_cast<unsigned char>(i)};
                static_cast<CLongBinary*>(member)->SetData(bytes, sizeof bytes);
                break;
            }
            }
        }
        // Each column as text, a binary as its bytes.
        auto text = [](const CFieldExchange::Column& c) {
            if (c.kind != CFieldExchange::kLongBinary) return ColumnText(c);
            const auto& binary = *static_cast<CLongBinary*>(c.member);
            const auto bytes = BytesOfBinary(binary);
            return binary.HasBlock() ? std::string(bytes.begin(), bytes.end()) : std::string("<no block>");
        };
        auto unread = NewSet(*entry, &db, version);
        unread->MarkFieldsUnread();
        std::vector<std::string> before, mark;
        for (const auto& c : stored) before.push_back(text(c));
        for (const auto& c : unread->DescribeColumns()) mark.push_back(text(c));
        CArchive a(w.Bytes()), b(w.Bytes());
        overMarks->Serialize(a);
        overRow->Serialize(b);
        const bool left = overMarks->AnyFieldUnread();
        whole += left ? 0 : 1;
        for (size_t i = 0; i < marked.size(); ++i) {
            SCOPED_TRACE(marked[i].name);
            const std::string overMark = text(marked[i]), overStored = text(stored[i]);
            if (overMark == mark[i] || overMark.find('\xFF') != std::string::npos) {
                EXPECT_TRUE(left) << "a column left marked that the check does not see";
                EXPECT_EQ(overStored, before[i]) << "a marked column that does not keep the row's value";
            } else {
                EXPECT_EQ(overMark, overStored) << "a column the record wrote reads differently over the row";
            }
        }
    }
    // Records of some version write every column: their rows are found without their values.
    if (GetParam() == "CSideWallCoreRunSet")
        EXPECT_EQ(whole, 0) << "no record carries TEST_DATE";
    else
        EXPECT_GT(whole, 0) << "no version's record wrote every column";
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
