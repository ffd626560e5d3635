#pragma once
// An importable export archive holding one well row, written with the test writer.
#include "export_writer.h"
#include "zip_writer.h"

#include "tables/well/well.h"

#include <string>

struct WellExport {
    std::string uwi = "TW-100/01";
    std::string wellName = "Tarnwick Sample 1";
    std::string logName = "Sample Log";
    std::string units = "Metric";
    std::string password = "Sample-Pass-1";
};

// The export stream: header, one "TQ_WELL" section with one record, "[END]". With more wells,
// the section holds that many records, their UWIs numbered after the one given ("TW-1", "TW-2"...).
inline std::vector<unsigned char> WellExportStream(const WellExport& e, uint16_t wells = 1) {
    ExportHeader h;
    h.uwi = e.uwi;
    h.wellName = e.wellName;
    h.logName = e.logName;
    h.units = e.units;
    ExportWriter w;
    w.Header(h);
    w.BeginTable("TQ_WELL", "DELETE FROM TQ_WELL WHERE UWI = '" + e.uwi + "'", "INSERT", wells);
    CWellSet well;
    for (uint16_t n = 1; n <= wells; ++n) {
        for (const auto& c : well.DescribeColumns()) {
            std::string value;
            if (c.name == "UWI") value = wells == 1 ? e.uwi : e.uwi + "-" + std::to_string(n);
            else if (c.name == "WELL_NAME") value = e.wellName;
            else if (c.name == "STORAGE_UNITS") value = e.units;
            switch (c.kind) {
            case CFieldExchange::kText: w.Str(value); break;
            case CFieldExchange::kNumber:
            case CFieldExchange::kNumberAsText: w.Num(value); break;
            case CFieldExchange::kTimestamp: w.Timestamp(ExportWriter::MakeTimestamp(2018, 3, 14)); break;
            case CFieldExchange::kLongBinary: w.LongBinary({}); break;
            }
        }
    }
    w.End();
    return w.Bytes();
}

// An archive of a stream: its one member "quillmar.dat", AES-encrypted with the password.
inline ziptest::Bytes ExportArchive(const std::vector<unsigned char>& stream, const std::string& password) {
    return ziptest::WriteZip({{"quillmar.dat", std::string(stream.begin(), stream.end())}},
                             password.empty() ? ziptest::Encryption::None : ziptest::Encryption::Aes256, password);
}

// The archive of the well's stream.
inline ziptest::Bytes WellExportArchive(const WellExport& e, uint16_t wells = 1) {
    return ExportArchive(WellExportStream(e, wells), e.password);
}
