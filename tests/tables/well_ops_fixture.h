#pragma once
// Test pieces for the well operation tables: a section merged through a table class into a
// database with the station's schema (both backends), the stored rows read back through the
// class, and single records read without a database.
//
//   class CasingTest : public WellOpsTest {};
//   CCasingStringSet set(&Db());
//   ASSERT_TRUE(Merge(set, "12.0.0.0", "INSERT", 1, [](ExportWriter& w) { w.Str("W1")...; }));
//   auto rows = Rows<CCasingStringSet>();  // column name -> text, "<null>" for NULL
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

namespace wellops {

using Row = std::map<std::string, std::string>;
using Writer = std::function<void(ExportWriter&)>;

inline TIMESTAMP_STRUCT Ts(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return ExportWriter::MakeTimestamp(y, mo, d, h, mi, s);
}

inline std::string TsText(const TIMESTAMP_STRUCT& ts) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u", ts.year, ts.month, ts.day, ts.hour, ts.minute,
                  ts.second);
    return buf;
}

// The set's column values as text; NULL columns of a fetched row as "<null>". The columns are
// described before the set is opened: describing an open set would forget its NULL flags.
inline Row Current(CExtRecordset& set, const std::vector<CFieldExchange::Column>& columns) {
    Row row;
    for (const auto& c : columns) {
        std::string v;
        if (set.IsOpen() && set.IsFieldNull(c.member)) {
            v = "<null>";
        } else {
            switch (c.kind) {
            case CFieldExchange::kText: v = *static_cast<CString*>(c.member); break;
            case CFieldExchange::kNumber:
            case CFieldExchange::kNumberAsText: v = static_cast<CFixedNumber*>(c.member)->m_strText; break;
            case CFieldExchange::kTimestamp: v = TsText(*static_cast<TIMESTAMP_STRUCT*>(c.member)); break;
            case CFieldExchange::kLongBinary: v = "<binary>"; break;
            }
        }
        row[c.name] = v;
    }
    return row;
}

// The values of a set that is not open (a record just read).
inline Row Current(CExtRecordset& set) {
    EXPECT_FALSE(set.IsOpen());
    auto columns = set.DescribeColumns();
    return Current(set, columns);
}

// Some columns of a row joined by "|".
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

// Sorted, so that rows compare whatever order the database gave them in.
inline std::vector<std::string> Pick(const std::vector<Row>& rows, std::initializer_list<const char*> columns) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(Pick(r, columns));
    std::sort(out.begin(), out.end());
    return out;
}

// Each text as one string field.
inline void Fields(ExportWriter& w, const std::vector<std::string>& fields) {
    for (const auto& f : fields) w.Str(f);
}

// Reads one record into a set that is not open and answers the bytes left unread.
inline uint64_t ReadRecord(CExtRecordset& set, const std::string& version, const Writer& record) {
    ExportWriter w;
    record(w);
    CArchive ar(w.Bytes());
    set.m_strVersion = version;
    set.Serialize(ar);
    return ar.GetRemaining();
}

class WellOpsTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
    }

    // One section of `count` records merged by `set` at a version; m_rest holds the bytes
    // left after it (the section is followed by `trailer` when one is given).
    bool Merge(CExtRecordset& set, const std::string& version, const std::string& mode, uint16_t count,
               const Writer& records, const std::string& deleteStatement = "DELETE", const Writer& trailer = {}) {
        ExportWriter w;
        w.BeginTable(set.GetDefaultSQL(), deleteStatement, mode, count);
        records(w);
        if (trailer) trailer(w);
        CArchive ar(w.Bytes());
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // table name
        set.m_strVersion = version;
        if (set.m_strUWI.empty()) set.m_strUWI = "W1";
        m_error.clear();
        bool ok = set.ImportTable(ar, nullptr, true, &m_error);
        m_rest = ar.GetRemaining();
        return ok;
    }

    // A fresh set of the class merges the section; the whole section must be read.
    template <class Set>
    bool MergeNew(const std::string& version, const std::string& mode, uint16_t count, const Writer& records,
                  const std::string& deleteStatement = "DELETE") {
        Set set(&Db());
        bool ok = Merge(set, version, mode, count, records, deleteStatement);
        EXPECT_EQ(m_rest, 0u) << "section not read to its end";
        return ok;
    }

    // Every row of the class's table, sorted.
    template <class Set>
    std::vector<Row> Rows() {
        Set set(&Db());
        std::vector<Row> rows;
        auto columns = set.DescribeColumns();
        EXPECT_TRUE(set.Open(CRecordset::snapshot));
        while (set.IsOpen() && !set.IsEOF()) {
            rows.push_back(Current(set, columns));
            set.MoveNext();
        }
        set.Close();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    CString m_error;
    uint64_t m_rest = 0;
    ScopedRecordingMessageBox m_boxes;
};

}  // namespace wellops
