#pragma once
// Complete export archives for the reader's tests: an export stream zipped as the one member
// "quillmar.dat", encrypted, and the records of table sets written column by column.
#include "export_writer.h"
#include "platform/odbc/field_exchange.h"
#include "zip_writer.h"

#include <map>
#include <string>

class CRecordset;

// The password of the test archives (the sample files use the same).
inline constexpr const char* kExportPassword = "Quill-Pass-1";

// Writes the stream as an export archive at path.
void WriteExportFile(const std::string& path, const ExportWriter& stream,
                     ziptest::Encryption encryption = ziptest::Encryption::Aes256,
                     const std::string& password = kExportPassword);

// One export record of a set whose record is its columns in binding order: each column in its
// kind's encoding (text and numbers as strings, dates as timestamps "YYYY-MM-DD", long binaries
// as their bytes). Columns without a value are written empty (a date as all zeros).
void WriteRecord(ExportWriter& w, CRecordset& set, const std::map<std::string, std::string>& values);
// One column's value in its kind's encoding, as WriteRecord writes it.
void WriteField(ExportWriter& w, const CFieldExchange::Column& column, const std::string& value);
