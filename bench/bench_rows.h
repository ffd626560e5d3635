#pragma once
// What every part of the bench shares: a table's shape, the rows it is filled with, their export
// sections, a read-back digest of a table, and the merge of one section as the archive reader runs it.
#include "db/ext_recordset.h"
#include "platform/odbc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// A table under test: its set, the order its export record carries the columns in, its key.
struct Table {
    std::string name;
    std::unique_ptr<CExtRecordset> shape;
    std::vector<CFieldExchange::Column> columns;
    std::vector<size_t> exportOrder;
    std::vector<std::string> key;
    // The well of the rows of every table but the well table, whose rows are wells of their own.
    std::string well = "W1";

    explicit Table(const std::string& table);
    std::vector<size_t> Reordered(std::vector<size_t> moved, std::vector<size_t> before) const;
    bool IsKey(size_t c) const;
};

// The value of column c in row r; generation 1 changes every column but the key.
SqlValue Value(const Table& t, size_t c, int r, int generation);
// An export section of the table's rows 0 to rows - 1.
std::vector<unsigned char> Section(const Table& t, const std::string& del, const std::string& mode, int rows,
                                   int generation);
std::string ColumnList(const Table& t, Backend b);
// The value of KEY=value in a connection string.
std::string Attribute(const std::string& connect, const std::string& key);

// Row count and an order-free digest of every value as the driver reads it back.
struct Digest {
    long long rows = 0;
    uint64_t sum = 0;
    bool operator==(const Digest&) const = default;
};
// Reads the table back; with csv, also writes its rows there as the bulk loaders read them.
Digest ReadBack(CDatabase& db, const Table& t, std::ostream* csv = nullptr);

double Seconds(const std::function<void()>& run);
double Median(std::vector<double> v);
// The table's set as the archive reader prepares it.
std::unique_ptr<CExtRecordset> SetFor(CDatabase& db, const std::string& table, const std::string& well = "W1");
// Merges the section that starts at the archive's position (marker and table name first).
void MergeSection(CDatabase& db, CArchive& ar, const std::string& well = "W1");
void Merge(CDatabase& db, const std::vector<unsigned char>& bytes);
// Peak resident memory of this process so far, in kB.
long PeakKb();

}  // namespace bench
