#pragma once
// Shared pieces of the log-layout, annotation, graphics and MDT table tests: a section merged
// into a fresh database (both backends) through a table set, the stored rows read back through
// the same class as column -> text maps, and a single record read without a database.
//
//   class LayerTest : public LayoutSectionTest {};
//   CLogLayerSet set(&Db());
//   ASSERT_TRUE(Merge(set, "2016.0.2.0", "INSERT", 1, [](ExportWriter& w) { w.Str("P1")...; }));
//   auto rows = Rows<CLogLayerSet>();   // "<null>" for NULL
#include "db/schema.h"
#include "db/table_class.h"
#include "export_writer.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace layout_test {

using Row = std::map<std::string, std::string>;
using RecordWriter = std::function<void(ExportWriter&)>;

inline std::string DateText(const TIMESTAMP_STRUCT& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

inline std::string BytesText(const CLongBinary& b) {
    if (!b.HasBlock()) return "<no block>";
    size_t n = std::min(b.m_dwDataLength, b.m_hData.size());
    return std::string(b.m_hData.begin(), b.m_hData.begin() + static_cast<long>(n));
}

// The members of the described columns as text. Null flags count only when `nulls` is set (an
// open set whose current row was fetched).
inline Row RowOf(CRecordset& set, const std::vector<CFieldExchange::Column>& columns, bool nulls) {
    Row row;
    for (const auto& c : columns) {
        std::string v;
        if (nulls && set.IsFieldNull(c.member)) {
            v = "<null>";
        } else {
            switch (c.kind) {
            case CFieldExchange::kText: v = *static_cast<CString*>(c.member); break;
            case CFieldExchange::kNumber:
            case CFieldExchange::kNumberAsText: v = static_cast<CFixedNumber*>(c.member)->m_strText; break;
            case CFieldExchange::kTimestamp: v = DateText(*static_cast<TIMESTAMP_STRUCT*>(c.member)); break;
            case CFieldExchange::kLongBinary: v = BytesText(*static_cast<CLongBinary*>(c.member)); break;
            }
        }
        row[c.name] = v;
    }
    return row;
}

// The members of a set that is not open.
inline Row Members(CRecordset& set) {
    const auto columns = set.DescribeColumns();
    return RowOf(set, columns, false);
}

// Reads one record into a set that is not open; fails the test when bytes are left over.
template <class Set>
void ReadRecord(Set& set, const std::string& version, const RecordWriter& record) {
    ExportWriter w;
    record(w);
    CArchive ar(w.Bytes());
    set.m_strVersion = version;
    set.Serialize(ar);
    EXPECT_EQ(ar.GetRemaining(), 0u) << "record of version " << version << " not read to its end";
}

// Each text as one string field.
inline RecordWriter Fields(std::vector<std::string> fields) {
    return [fields = std::move(fields)](ExportWriter& w) {
        for (const auto& f : fields) w.Str(f);
    };
}

inline RecordWriter Records(std::vector<RecordWriter> records) {
    return [records = std::move(records)](ExportWriter& w) {
        for (const auto& r : records) r(w);
    };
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

// The same of every row, sorted.
inline std::vector<std::string> Pick(const std::vector<Row>& rows, std::initializer_list<const char*> columns) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(Pick(r, columns));
    std::sort(out.begin(), out.end());
    return out;
}

class LayoutSectionTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
    }

    // One section of `count` records merged by `set` at a version; the whole section must be read.
    bool Merge(CExtRecordset& set, const std::string& version, const std::string& mode, uint16_t count,
               const RecordWriter& records, const std::string& deleteStatement = "DELETE") {
        ExportWriter w;
        w.BeginTable(set.GetDefaultSQL(), deleteStatement, mode, count);
        records(w);
        CArchive ar(w.Bytes());
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // table name
        set.m_strVersion = version;
        if (set.m_strUWI.empty()) set.m_strUWI = "W1";
        m_error.clear();
        bool ok = set.ImportTable(ar, nullptr, true, &m_error);
        if (ok) {
            EXPECT_EQ(ar.GetRemaining(), 0u) << "section not read to its end";
        }
        return ok;
    }

    template <class Set>
    bool Merge(const std::string& version, const std::string& mode, uint16_t count, const RecordWriter& records,
               const std::string& deleteStatement = "DELETE") {
        Set set(&Db());
        return Merge(set, version, mode, count, records, deleteStatement);
    }

    // The stored rows of a table class (optionally filtered), sorted.
    template <class Set>
    std::vector<Row> Rows(const CFilter& filter = {}) {
        Set set(&Db());
        const auto columns = set.DescribeColumns();
        set.m_strFilter = filter;
        std::vector<Row> rows;
        EXPECT_TRUE(set.Open(CRecordset::snapshot));
        for (; set.IsOpen() && !set.IsEOF(); set.MoveNext()) rows.push_back(RowOf(set, columns, true));
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    CString m_error;
    ScopedRecordingMessageBox m_boxes;
};

}  // namespace layout_test
