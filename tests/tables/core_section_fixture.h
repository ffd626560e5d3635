#pragma once
// Merges table sections of a registered table class into a test database (both backends) and
// reads the stored rows back through the same class; also reads a single record without a
// database, for the key filters.
//
//   class LithLogTest : public CoreSectionTest {};
//   ASSERT_TRUE(Merge<CLithLogSet>("2016.0.2.0", "INSERT", 1, [](ExportWriter& w) { w.Str("W1")...; }));
//   auto rows = Rows<CLithLogSet>();   // each row: column name -> text, "<null>" for NULL
#include "db/schema.h"
#include "db/table_class.h"
#include "export_writer.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using StoredRow = std::map<std::string, std::string>;
using RecordWriter = std::function<void(ExportWriter&)>;

inline std::string TimestampText(const TIMESTAMP_STRUCT& ts) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02u:%02u:%02u", ts.year, ts.month, ts.day, ts.hour, ts.minute,
                  ts.second);
    return buf;
}

// The current values of a set's columns (described before the set was opened: describing
// again would reset the NULL flags of the row).
inline StoredRow CurrentRow(CExtRecordset& set, const std::vector<CFieldExchange::Column>& columns) {
    StoredRow row;
    for (const auto& c : columns) {
        std::string v;
        if (set.IsOpen() && set.IsFieldNull(c.member)) {
            v = "<null>";
        } else {
            switch (c.kind) {
            case CFieldExchange::kText: v = *static_cast<CString*>(c.member); break;
            case CFieldExchange::kNumber:
            case CFieldExchange::kNumberAsText: v = static_cast<CFixedNumber*>(c.member)->m_strText; break;
            case CFieldExchange::kTimestamp: v = TimestampText(*static_cast<TIMESTAMP_STRUCT*>(c.member)); break;
            case CFieldExchange::kLongBinary: v = "<binary>"; break;
            }
        }
        row[c.name] = v;
    }
    return row;
}

// Reads one record into a set that is not open (no database, nothing cut); fails the test
// when the record leaves bytes unread.
template <class Set>
void ReadRecord(Set& set, const std::string& version, const RecordWriter& record) {
    ExportWriter w;
    record(w);
    CArchive ar(w.Bytes());
    set.m_strVersion = version;
    set.Serialize(ar);
    EXPECT_EQ(ar.GetRemaining(), 0u) << "record not read to its end";
}

class CoreSectionTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
    }

    // One section of `count` records (written by `records`) merged by a fresh set at a version.
    template <class Set>
    bool Merge(const std::string& version, const std::string& mode, uint16_t count, const RecordWriter& records,
               const std::string& deleteStatement = "DELETE") {
        ExportWriter w;
        w.BeginTable(Set::kTableName, deleteStatement, mode, count);
        records(w);
        CArchive ar(w.Bytes());
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // table name
        Set set(&Db());
        set.m_strVersion = version;
        set.m_strUWI = "W1";
        m_error.clear();
        bool ok = set.ImportTable(ar, nullptr, true, &m_error);
        EXPECT_EQ(ar.GetRemaining(), 0u) << "section not read to its end";
        return ok;
    }

    // Every row of the table (in no particular order).
    template <class Set>
    std::vector<StoredRow> Rows() {
        Set set(&Db());
        const auto columns = set.DescribeColumns();
        std::vector<StoredRow> rows;
        EXPECT_TRUE(set.Open(CRecordset::snapshot));
        while (set.IsOpen() && !set.IsEOF()) {
            rows.push_back(CurrentRow(set, columns));
            set.MoveNext();
        }
        set.Close();
        return rows;
    }

    CString m_error;
    ScopedRecordingMessageBox m_boxes;
};

// Some columns of a row, joined by "|".
inline std::string Pick(const StoredRow& row, std::initializer_list<const char*> columns) {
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

// The same for every row, sorted.
inline std::vector<std::string> Pick(const std::vector<StoredRow>& rows, std::initializer_list<const char*> columns) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(Pick(r, columns));
    std::sort(out.begin(), out.end());
    return out;
}

// Writes each text as one string field.
inline RecordWriter Fields(std::vector<std::string> fields) {
    return [fields = std::move(fields)](ExportWriter& w) {
        for (const auto& f : fields) w.Str(f);
    };
}

// Several records one after the other.
inline RecordWriter Records(std::vector<RecordWriter> records) {
    return [records = std::move(records)](ExportWriter& w) {
        for (const auto& r : records) r(w);
    };
}
