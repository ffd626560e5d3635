#pragma once
// The table tests' fixture: sections merged through a table class into a database with the
// station's schema (both backends), the stored rows read back through the same class, and
// single records read without a database.
//
//   class LithLogTest : public TableTest {};
//   ASSERT_TRUE(Merge<CLithLogSet>("2016.0.2.0", "INSERT", 1, Fields({"W1", "L1", ...}))) << m_error;
//   EXPECT_THAT(Pick(Rows<CLithLogSet>(), {"UWI", "ID"}), ElementsAre("W1|L1"));  // "<null>" for NULL
//
//   CLithLogSet set;
//   ReadRecord(set, "2016.0.2.0", Fields({...}));  // the record must be read to its very end
#include "db/schema.h"
#include "db/table_class.h"
#include "export_writer.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Row = std::map<std::string, std::string>;           // column -> its value as text
using RecordWriter = std::function<void(ExportWriter&)>;  // writes one or more records
using FieldValues = std::map<std::string, std::string>;   // column -> the value a record carries

// ------------------------------------------------------------------ writing records

inline TIMESTAMP_STRUCT Ts(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return ExportWriter::MakeTimestamp(y, mo, d, h, mi, s);
}

// Each text as one string field.
inline RecordWriter Fields(std::vector<std::string> fields) {
    return [fields = std::move(fields)](ExportWriter& w) {
        for (const auto& f : fields) w.Str(f);
    };
}

inline void Fields(ExportWriter& w, const std::vector<std::string>& fields) { Fields(fields)(w); }

// Several records one after the other.
inline RecordWriter Records(std::vector<RecordWriter> records) {
    return [records = std::move(records)](ExportWriter& w) {
        for (const auto& r : records) r(w);
    };
}

// A record of a set's columns in binding order, each in its kind's encoding: texts and numbers
// as strings, dates ("YYYY-MM-DD"; all zeros when empty) as timestamps, long binaries as their
// bytes. Columns not named are written empty; `count` limits the record to its first columns
// (older layouts).
template <class Set>
RecordWriter ColumnRecord(const FieldValues& values, size_t count = SIZE_MAX) {
    Set proto;
    std::vector<std::pair<CFieldExchange::ColumnKind, std::string>> fields;
    for (const auto& c : proto.DescribeColumns()) {
        if (fields.size() >= count) break;
        auto it = values.find(c.name);
        fields.emplace_back(c.kind, it == values.end() ? std::string() : it->second);
    }
    return [fields = std::move(fields)](ExportWriter& w) {
        for (const auto& [kind, v] : fields) {
            if (kind == CFieldExchange::kTimestamp) {
                int y = 0, m = 0, d = 0;
                if (!v.empty()) std::sscanf(v.c_str(), "%d-%d-%d", &y, &m, &d);
                w.Timestamp(Ts(y, m, d));
            } else if (kind == CFieldExchange::kLongBinary) {
                w.LongBinary({v.begin(), v.end()});
            } else {
                w.Str(v);
            }
        }
    };
}

// A distinct value for every column of a set: texts "t" and the column's position, numbers the
// position alone.
template <class Set>
FieldValues DistinctValues() {
    FieldValues values;
    Set proto;
    size_t i = 0;
    for (const auto& c : proto.DescribeColumns()) {
        ++i;
        values[c.name] = c.kind == CFieldExchange::kText ? "t" + std::to_string(i) : std::to_string(i);
    }
    return values;
}

inline FieldValues With(FieldValues values, const std::string& column, const std::string& value) {
    values[column] = value;
    return values;
}

// Bytes of a long binary that differ from one seed to the next.
inline std::vector<unsigned char> SampleBytes(size_t n, unsigned seed = 1) {
    std::vector<unsigned char> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>((i * 31 + seed * 7 + i / 251) & 0xFF);
    return out;
}

// A section as the archive reader meets it: its marker, name and head, then the records.
inline ExportWriter SectionOf(const std::string& name, const std::string& mode, uint16_t count,
                              const RecordWriter& records, const std::string& deleteStatement = "DELETE") {
    ExportWriter w;
    w.BeginTable(name, deleteStatement, mode, count);
    records(w);
    return w;
}

// ------------------------------------------------------------------ records read without a database

// Reads one record into a set that is not open and answers the bytes left after it.
inline uint64_t ReadRecordRest(CExtRecordset& set, const std::string& version, const RecordWriter& record) {
    ExportWriter w;
    record(w);
    CArchive ar(w.Bytes());
    set.m_strVersion = version;
    set.Serialize(ar);
    return ar.GetRemaining();
}

// The same for a record that must be read to its very end.
inline void ReadRecord(CExtRecordset& set, const std::string& version, const RecordWriter& record) {
    EXPECT_EQ(ReadRecordRest(set, version, record), 0u) << "record of version " << version << " not read to its end";
}

// The text of the key filter the set builds from the values it holds.
inline std::string BuildKeyText(CExtRecordset& set) {
    set.BuildKeyFilter();
    return set.m_strKeyFilter.ToString();
}

// The text of the key filter a set builds after reading one record.
template <class Set>
std::string KeyText(const RecordWriter& record, const std::string& version = "2016.0.2.0") {
    Set set;
    ReadRecord(set, version, record);
    return BuildKeyText(set);
}

// The same for a record of these column values.
template <class Set>
std::string KeyOf(const FieldValues& values, const std::string& version = "2016.0.2.0") {
    return KeyText<Set>(ColumnRecord<Set>(values), version);
}

// ------------------------------------------------------------------ values as text

inline std::string TimestampText(const TIMESTAMP_STRUCT& ts) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u", ts.year, ts.month, ts.day, ts.hour, ts.minute,
                  ts.second);
    return buf;
}

inline std::vector<unsigned char> BytesOfBinary(const CLongBinary& b) {
    if (!b.HasBlock()) return {};
    return {b.m_hData.begin(), b.m_hData.begin() + static_cast<long>(std::min(b.m_dwDataLength, b.m_hData.size()))};
}

// One column of a set: "<null>" when NULL (only the fetched row of an open set has NULL flags),
// a date as "YYYY-MM-DD hh:mm:ss", a long binary as its bytes ("<no block>" without any).
inline std::string CellText(CRecordset& set, const CFieldExchange::Column& c) {
    if (set.IsOpen() && set.IsFieldNull(c.member)) return "<null>";
    switch (c.kind) {
    case CFieldExchange::kText: return *static_cast<CString*>(c.member);
    case CFieldExchange::kNumber:
    case CFieldExchange::kNumberAsText: return static_cast<CFixedNumber*>(c.member)->m_strText;
    case CFieldExchange::kTimestamp: return TimestampText(*static_cast<TIMESTAMP_STRUCT*>(c.member));
    case CFieldExchange::kLongBinary: {
        const auto& b = *static_cast<CLongBinary*>(c.member);
        if (!b.HasBlock()) return "<no block>";
        const auto bytes = BytesOfBinary(b);
        return {bytes.begin(), bytes.end()};
    }
    }
    return {};
}

// The set's current values as column -> text. For an open set, `columns` must be described before
// it was opened: describing an open set afresh is not to be trusted with its row's NULL flags
// (older versions of the layer reset them).
inline Row CurrentRow(CRecordset& set, const std::vector<CFieldExchange::Column>& columns) {
    Row row;
    for (const auto& c : columns) row[c.name] = CellText(set, c);
    return row;
}

// The same in binding order, "|"-joined, with a long binary shown as "<N bytes>".
inline std::string RowLine(CRecordset& set, const std::vector<CFieldExchange::Column>& columns) {
    std::string out;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) out += "|";
        const auto& c = columns[i];
        if (c.kind == CFieldExchange::kLongBinary && !(set.IsOpen() && set.IsFieldNull(c.member)))
            out += "<" + std::to_string(BytesOfBinary(*static_cast<CLongBinary*>(c.member)).size()) + " bytes>";
        else
            out += CellText(set, c);
    }
    return out;
}

// The members of a set that is not open (a record just read).
inline Row Members(CRecordset& set) {
    EXPECT_FALSE(set.IsOpen());
    const auto columns = set.DescribeColumns();
    return CurrentRow(set, columns);
}

inline std::string MemberLine(CRecordset& set) {
    EXPECT_FALSE(set.IsOpen());
    const auto columns = set.DescribeColumns();
    return RowLine(set, columns);
}

// A member of a fetched row as the stored rows show it.
inline std::string Shown(CRecordset& set, const CString& text, const void* member) {
    return set.IsFieldNull(member) ? std::string("<null>") : text;
}

// Some columns of a row, "|"-joined.
inline std::string Pick(const Row& row, std::initializer_list<const char*> columns) {
    std::string out;
    bool first = true;
    for (const char* c : columns) {
        if (!first) out += "|";
        first = false;
        auto it = row.find(c);
        out += it == row.end() ? std::string("<no column ") + c + ">" : it->second;
    }
    return out;
}

// The same of every row, sorted, so that rows compare whatever order the database gave them in.
inline std::vector<std::string> Pick(const std::vector<Row>& rows, std::initializer_list<const char*> columns) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(Pick(r, columns));
    std::sort(out.begin(), out.end());
    return out;
}

// ------------------------------------------------------------------ stored rows

// Hands every row of a class's table (that the filter selects) to `take`, with the set standing
// on it and the columns described before it was opened (see CurrentRow).
template <class Set, class Take>
void ForEachStoredRow(CDatabase& db, const CFilter& filter, Take take) {
    Set set(&db);
    const std::vector<CFieldExchange::Column> columns = set.DescribeColumns();
    set.m_strFilter = filter;
    EXPECT_TRUE(set.Open(CRecordset::snapshot));
    for (; set.IsOpen() && !set.IsEOF(); set.MoveNext()) take(set, columns);
    set.Close();
}

// The stored rows as column -> text maps, sorted.
template <class Set>
std::vector<Row> StoredRows(CDatabase& db, const CFilter& filter = {}) {
    std::vector<Row> rows;
    ForEachStoredRow<Set>(db, filter,
                          [&](CRecordset& set, const auto& columns) { rows.push_back(CurrentRow(set, columns)); });
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The stored rows as whole lines (RowLine), sorted.
template <class Set>
std::vector<std::string> StoredLines(CDatabase& db, const CFilter& filter = {}) {
    std::vector<std::string> lines;
    ForEachStoredRow<Set>(db, filter,
                          [&](CRecordset& set, const auto& columns) { lines.push_back(RowLine(set, columns)); });
    std::sort(lines.begin(), lines.end());
    return lines;
}

// ------------------------------------------------------------------ the fixture

class TableTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
    }

    // Merges a section through `set` as the archive reader does, after its marker and name, at a
    // version; a set not told its well is given "W1". m_rest holds the bytes left after it.
    bool MergeSection(CExtRecordset& set, const std::string& version, const ExportWriter& section) {
        CArchive ar(section.Bytes());
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // section name
        set.m_pDatabase = &Db();
        set.m_strVersion = version;
        if (set.m_strUWI.empty()) set.m_strUWI = "W1";
        m_error.clear();
        const bool ok = set.ImportTable(ar, nullptr, true, &m_error);
        m_rest = ar.GetRemaining();
        return ok;
    }

    // One section of `count` records merged through `set` (under the section name the set was
    // given, else its table's). A merge that succeeds must read the section to its very end, so
    // a record layout that reads a field too many or too few shows.
    bool Merge(CExtRecordset& set, const std::string& version, const std::string& mode, uint16_t count,
               const RecordWriter& records, const std::string& deleteStatement = "DELETE") {
        const std::string name = set.m_strSectionName.empty() ? set.GetDefaultSQL() : set.m_strSectionName;
        const bool ok = MergeSection(set, version, SectionOf(name, mode, count, records, deleteStatement));
        if (ok) {
            EXPECT_EQ(m_rest, 0u) << "section not read to its end";
        }
        return ok;
    }

    // The same through a fresh set of the class.
    template <class Set>
    bool Merge(const std::string& version, const std::string& mode, uint16_t count, const RecordWriter& records,
               const std::string& deleteStatement = "DELETE") {
        Set set(&Db());
        return Merge(set, version, mode, count, records, deleteStatement);
    }

    // The same with the fresh set handed to `prepare` first (database kind, folders, section alias).
    template <class Set, class Prepare>
    bool MergeWith(Prepare prepare, const std::string& version, const std::string& mode, uint16_t count,
                   const RecordWriter& records, const std::string& deleteStatement = "DELETE") {
        Set set(&Db());
        prepare(set);
        return Merge(set, version, mode, count, records, deleteStatement);
    }

    template <class Set>
    std::vector<Row> Rows(const CFilter& filter = {}) {
        return StoredRows<Set>(Db(), filter);
    }

    template <class Set>
    std::vector<std::string> Lines() {
        return StoredLines<Set>(Db());
    }

    template <class Set>
    std::vector<std::string> Stored(std::initializer_list<const char*> columns) {
        return Pick(Rows<Set>(), columns);
    }

    // The rows that a filter selects, read through the class (so numbers come back trimmed).
    template <class Set>
    std::unique_ptr<Set> Fetch(const CFilter& filter) {
        auto set = std::make_unique<Set>(&Db());
        set->m_strFilter = filter;
        EXPECT_TRUE(set->Open(CRecordset::snapshot));
        return set;
    }

    size_t Count(const std::string& table) {
        auto v = Db().QueryColumn("SELECT COUNT(*) FROM " + table);
        return v.empty() || !v[0] ? 0 : std::stoul(*v[0]);
    }

    // One column of a query, NULL as "<null>".
    std::vector<std::string> Column(const std::string& sql, const std::vector<SqlValue>& params = {}) {
        std::vector<std::string> out;
        for (auto& v : Db().QueryColumn(sql, params)) out.push_back(v.value_or("<null>"));
        return out;
    }

    void Exec(const std::string& sql, const std::vector<SqlValue>& params = {}) { Db().ExecuteSQL(sql, params); }

    CString m_error;
    uint64_t m_rest = 0;
    ScopedRecordingMessageBox m_boxes;
};
