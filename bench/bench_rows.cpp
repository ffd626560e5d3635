/*
 * Builds the bench's data and reads it back. Table looks up a table's recordset class in the
 * registry and takes its columns, key and export column order from it. Value makes each column's
 * value from the row number and generation alone, so the same rows can be rebuilt anywhere.
 * Section serializes rows in export order into one section, which MergeSection and Merge feed
 * through the recordset's ImportTable. ReadBack hashes every value the driver returns, so the
 * merge's result and the raw writes' can be compared, and can also write the CSV the bulk loaders
 * read.
 */
#include "bench_rows.h"

#include "db/schema.h"
#include "db/table_registry.h"
#include "export_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace bench {

// The whole registry is scanned, so the last matching entry wins. create(nullptr) yields a set
// without a database, used only for its shape.
Table::Table(const std::string& table) : name(table) {
    for (const auto& e : CTableRegistry::All())
        if (e.isTable && e.tableName == table) shape = e.create(nullptr);
    if (!shape) throw std::runtime_error("no table class for " + table);
    columns = shape->DescribeColumns();
    key = KeyColumns(*shape);
    for (size_t i = 0; i < columns.size(); ++i) exportOrder.push_back(i);
    // The bit record carries the IADC pair between the pump-1 and the pump-2 liner sizes.
    if (table == "TQ_BIT_RECORD") exportOrder = Reordered({83, 84}, {85, 86});
}

// Drops the moved columns and puts them back right after before.back(). With five columns, moved
// {1, 2} and before {3}, the order is 0, 3, 1, 2, 4.
std::vector<size_t> Table::Reordered(std::vector<size_t> moved, std::vector<size_t> before) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (std::find(moved.begin(), moved.end(), i) != moved.end()) continue;
        out.push_back(i);
        if (i == before.back()) out.insert(out.end(), moved.begin(), moved.end());
    }
    return out;
}

bool Table::IsKey(size_t c) const { return std::find(key.begin(), key.end(), columns[c].name) != key.end(); }

// Row 13 of generation 0 gives the timestamp 2020-02-14. A non-key number in column 3, row 5,
// generation 1 gives "6.4". A non-key text in column 2, row 5, generation 1 gives "t2-5n". A
// number key is the bare row number.
SqlValue Value(const Table& t, size_t c, int r, int generation) {
    const auto& col = t.columns[c];
    std::string n = std::to_string(r);
    switch (col.kind) {
    case CFieldExchange::kTimestamp:
        return SqlValue::MakeTimestamp({static_cast<SQLSMALLINT>(2020 - generation), static_cast<SQLUSMALLINT>(1 + r % 12),
                                        static_cast<SQLUSMALLINT>(1 + r % 28), 0, 0, 0, 0});
    case CFieldExchange::kLongBinary: {
        // A curve's samples: a few kilobytes that differ from row to row and from generation to generation.
        std::vector<unsigned char> bytes(4096);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 31 + r * 7 + generation);
        return SqlValue::MakeBinary(std::move(bytes));
    }
    case CFieldExchange::kNumber:
    case CFieldExchange::kNumberAsText:
        if (t.IsKey(c)) return SqlValue::MakeNumber(n);
        return SqlValue::MakeNumber(std::to_string(r % 1000 + generation) + "." + std::to_string(c % 9 + 1));
    default:
        // In TQ_WELL each row is its own well, "W<r>"; in every other table all rows share t.well.
        if (col.name == "UWI") return SqlValue::MakeText(t.name == "TQ_WELL" ? "W" + n : t.well);
        if (t.IsKey(c)) return SqlValue::MakeText("K" + n);
        return SqlValue::MakeText("t" + std::to_string(c) + "-" + n + (generation ? "n" : ""));
    }
}

std::vector<unsigned char> Section(const Table& t, const std::string& del, const std::string& mode, int rows,
                                   int generation) {
    ExportWriter w;
    w.BeginTable(t.name, del, mode, static_cast<uint16_t>(rows));
    for (int r = 0; r < rows; ++r) {
        // Only kText columns go through Str, so kNumberAsText values are written with Num.
        for (size_t c : t.exportOrder) {
            SqlValue v = Value(t, c, r, generation);
            if (v.kind == SqlValue::Timestamp)
                w.Timestamp(v.ts);
            else if (v.kind == SqlValue::Binary)
                w.LongBinary(v.bytes);
            else if (t.columns[c].kind == CFieldExchange::kText)
                w.Str(v.text);
            else
                w.Num(v.text);
        }
    }
    return w.Bytes();
}

std::string ColumnList(const Table& t, Backend b) {
    std::string cols;
    for (const auto& c : t.columns) cols += (cols.empty() ? "" : ", ") + SqlIdentifier(c.name, CDialect::Of(b));
    return cols;
}

// Takes the first "KEY=" found; the value runs to the next ';' or to the end. For
// "Database=a.db;Port=5" with key Port this gives "5".
std::string Attribute(const std::string& connect, const std::string& key) {
    size_t p = connect.find(key + "=");
    if (p == std::string::npos) return {};
    p += key.size() + 1;
    return connect.substr(p, connect.find(';', p) - p);
}

Digest ReadBack(CDatabase& db, const Table& t, std::ostream* csv) {
    CStatement st(db);
    st.Prepare("SELECT " + ColumnList(t, db.GetBackend()) + " FROM " + t.name);
    st.Execute();
    Digest d;
    while (st.Fetch()) {
        // 64-bit FNV-1a over each value, with NULL hashed as the byte 0x01. The 0xFF after each
        // value keeps "ab","c" apart from "a","bc". Row hashes are summed, so row order does not
        // matter.
        uint64_t h = 1469598103934665603ull;
        std::string line;
        for (size_t c = 0; c < t.columns.size(); ++c) {
            SqlValue v = st.GetText(static_cast<SQLUSMALLINT>(c + 1));
            std::string text = v.kind == SqlValue::Null ? std::string("\x01") : v.text;
            for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
            h = (h ^ 0xFF) * 1099511628211ull;
            if (csv) {
                if (c) line += ',';
                // An unquoted empty field is NULL for COPY; a value is quoted only where it must be.
                if (v.kind != SqlValue::Null) {
                    // An empty text is quoted so that it is not read back as NULL, and so is one
                    // that holds a comma, a quote or a line break. Embedded quotes are doubled.
                    const bool quote = v.text.empty() || v.text.find_first_of(",\"\r\n") != std::string::npos;
                    if (quote) line += '"';
                    for (char ch : v.text) line += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                    if (quote) line += '"';
                }
            }
        }
        if (csv) *csv << line << '\n';
        d.sum += h;
        ++d.rows;
    }
    return d;
}

double Seconds(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For an even count this takes the upper middle: {3, 1, 2, 4} gives 3. An empty vector gives
    // 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

std::unique_ptr<CExtRecordset> SetFor(CDatabase& db, const std::string& table, const std::string& well) {
    std::unique_ptr<CExtRecordset> set;
    for (const auto& e : CTableRegistry::All())
        if (e.isTable && e.tableName == table) set = e.create(&db);
    if (!set) throw std::runtime_error("no table class for " + table);
    set->m_strVersion = "2016.0.2.0";
    set->m_strUWI = well;
    return set;
}

void MergeSection(CDatabase& db, CArchive& ar, const std::string& well) {
    // The section's marker is read and discarded; the next string names the table.
    ar.ReadCString();
    auto set = SetFor(db, ar.ReadCString(), well);
    CString error;
    if (!set->ImportTable(ar, nullptr, true, &error)) throw std::runtime_error("merge failed: " + error);
}

void Merge(CDatabase& db, const std::vector<unsigned char>& bytes) {
    // Only the first section of the bytes is merged.
    CArchive ar(bytes);
    MergeSection(db, ar);
}

long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace bench
