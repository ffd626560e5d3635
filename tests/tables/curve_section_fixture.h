#pragma once
// Sections of the curve tables merged into a test database on both backends, with the stored
// rows read back as text.
#include "db/schema.h"
#include "db/table_class.h"
#include "export_writer.h"
#include "recording_msgbox.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using RecordWriter = std::function<void(ExportWriter&)>;

inline std::vector<unsigned char> SampleBytes(size_t n, unsigned seed = 1) {
    std::vector<unsigned char> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>((i * 31 + seed * 7 + i / 251) & 0xFF);
    return out;
}

inline std::vector<unsigned char> BytesOfBinary(const CLongBinary& b) {
    if (!b.HasBlock()) return {};
    return {b.m_hData.begin(), b.m_hData.begin() + std::min(b.m_dwDataLength, b.m_hData.size())};
}

// The current row of an open set: its columns (as described before it was opened; describing
// them again would forget the row's NULL states) in binding order, "|"-joined; NULL shows as
// "<null>", a long binary as its byte count.
inline std::string RowText(CExtRecordset& set, const std::vector<CFieldExchange::Column>& columns) {
    std::string out;
    bool first = true;
    for (const auto& c : columns) {
        if (!first) out += "|";
        first = false;
        if (set.IsFieldNull(c.member)) {
            out += "<null>";
            continue;
        }
        switch (c.kind) {
        case CFieldExchange::kText: out += *static_cast<CString*>(c.member); break;
        case CFieldExchange::kNumber:
        case CFieldExchange::kNumberAsText: out += static_cast<CFixedNumber*>(c.member)->m_strText; break;
        case CFieldExchange::kTimestamp: out += "<timestamp>"; break;
        case CFieldExchange::kLongBinary:
            out += "<" + std::to_string(BytesOfBinary(*static_cast<CLongBinary*>(c.member)).size()) + " bytes>";
            break;
        }
    }
    return out;
}

class CurveSectionTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        CreateSchema(Db(), false);
    }

    // Merges one section of `count` records through `set`, as the archive reader would.
    bool Merge(CExtRecordset& set, const std::string& mode, uint16_t count, const RecordWriter& records,
               const std::string& version = "2016.0.2.0", const std::string& deleteStatement = "DELETE") {
        ExportWriter w;
        w.BeginTable(set.GetDefaultSQL(), deleteStatement, mode, count);
        records(w);
        CArchive ar(w.Bytes());
        ar.ReadCString();  // "[TABLE]"
        ar.ReadCString();  // table name
        set.m_pDatabase = &Db();
        set.m_strVersion = version;
        if (set.m_strUWI.empty()) set.m_strUWI = "W1";
        m_error.clear();
        const bool ok = set.ImportTable(ar, nullptr, true, &m_error);
        m_rest = ar.GetRemaining();
        // Boxes shown on the way explain a failure better than the last error alone.
        for (const auto& text : m_boxes.Texts()) m_error += "\n[box] " + text;
        return ok;
    }

    // Every row of the set's table, read back through the set, sorted.
    template <class Set>
    std::vector<std::string> Rows() {
        Set set(&Db());
        const std::vector<CFieldExchange::Column> columns = set.DescribeColumns();
        std::vector<std::string> rows;
        EXPECT_TRUE(set.Open(CRecordset::snapshot));
        for (; !set.IsEOF(); set.MoveNext()) rows.push_back(RowText(set, columns));
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // One text column of a query, NULL as "<null>".
    std::vector<std::string> Column(const std::string& sql, const std::vector<SqlValue>& params = {}) {
        std::vector<std::string> out;
        for (auto& v : Db().QueryColumn(sql, params)) out.push_back(v.value_or("<null>"));
        return out;
    }

    size_t Count(const std::string& table) { return Db().QueryColumn("SELECT UWI FROM " + table).size(); }

    void Exec(const std::string& sql, const std::vector<SqlValue>& params = {}) { Db().ExecuteSQL(sql, params); }

    CString m_error;
    uint64_t m_rest = 0;
    ScopedRecordingMessageBox m_boxes;
};
