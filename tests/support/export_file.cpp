/*
 * Wraps an ExportWriter stream in a zipped, encrypted archive file, and writes table records into
 * a stream. WriteRecord walks the set's described columns in order and hands each one to
 * WriteField with its value from the map, or an empty string when the map has no entry. WriteField
 * then picks the writer call by column kind.
 */
#include "export_file.h"

#include "platform/odbc.h"

#include <cstdio>
#include <stdexcept>

void WriteExportFile(const std::string& path, const ExportWriter& stream, ziptest::Encryption encryption,
                     const std::string& password) {
    const auto& bytes = stream.Bytes();
    // The stream's bytes become the archive's only member, named quillmar.dat.
    ziptest::Member member{"quillmar.dat", std::string(bytes.begin(), bytes.end())};
    ziptest::WriteFileBytes(path, ziptest::WriteZip({member}, encryption, password));
}

void WriteRecord(ExportWriter& w, CRecordset& set, const std::map<std::string, std::string>& values) {
    for (const auto& column : set.DescribeColumns()) {
        auto it = values.find(column.name);
        WriteField(w, column, it == values.end() ? std::string() : it->second);
    }
}

void WriteField(ExportWriter& w, const CFieldExchange::Column& column, const std::string& value) {
    switch (column.kind) {
    case CFieldExchange::kText:
    case CFieldExchange::kNumber:
    case CFieldExchange::kNumberAsText: w.Str(value); break;
    case CFieldExchange::kTimestamp: {
        int y = 0, m = 0, d = 0;
        // An empty value skips the parse, so y, m and d stay 0 and an all-zero timestamp is
        // written. Text after the third number is ignored, so "7-8-9x" gives 7, 8, 9.
        if (!value.empty() && std::sscanf(value.c_str(), "%d-%d-%d", &y, &m, &d) != 3)
            throw std::invalid_argument("date expected as YYYY-MM-DD: " + value);
        w.Timestamp(ExportWriter::MakeTimestamp(y, m, d));
        break;
    }
    case CFieldExchange::kLongBinary: w.LongBinary(std::vector<unsigned char>(value.begin(), value.end())); break;
    }
}
