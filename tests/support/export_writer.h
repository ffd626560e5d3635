#pragma once
// Builds export streams for tests, little-endian, in the forms the station reads:
// archive strings, numbers, times, byte arrays, timestamps and long binaries, the
// stream header with its version gates, survey views, table sections and "[END]".
//
//   ExportWriter w;
//   w.Header(ExportHeader{});
//   w.BeginTable("TQ_WELL", "DELETE FROM TQ_WELL WHERE UWI = 'W1'", "INSERT", 1);
//   w.Str("W1").Num("12.5").Timestamp(ExportWriter::MakeTimestamp(2020, 1, 5));
//   w.End().SaveTo(path);
#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ExportWriter;

struct ExportHeader {
    enum class TimeForm { Marker64, Plain32 };

    std::string signature = "VANTORELL QUENMARLOW LTD.";
    std::string token = "[HEADER]";
    int64_t exportTime = 1462183200;  // 2016-05-02 10:00 UTC
    TimeForm timeForm = TimeForm::Marker64;
    std::string product = "DRAVEN*HOLT";
    std::string version = "2016.0.2.0";
    std::string descriptionLabel = "Description: ";
    std::string description;
    // Written only when descriptionLabel is not "Description: " (in any case): the reader
    // then takes this second pair's value as the description.
    std::string extraDescriptionLabel = "Description: ";
    std::string extraDescription;
    std::string logName = "Main Log";
    std::string wellName = "Test Well";
    std::string uwi = "W1";
    std::string appVer = "16.0.2.1187";  // item 10, version >= 9.0.1.9
    std::string units = "Metric";        // item 11, version >= 3.1
    std::string optionsToken = "[EXPORT OPTIONS]";
    std::string logConfiguration = "No";
    std::string entireWell = "No";
    std::string todaysInterval = "No";   // item 15, version >= 1.92, with the two depths
    double intervalFrom = 0.0;
    double intervalTo = 0.0;
    std::string morningReport = "No";
    std::string interval;
    std::vector<std::string> intervalData;
    std::vector<std::string> recordData;

    // The version the gated items are decided by (the reader's comparison); empty: version.
    std::string gateVersion;
    // Force a gated item in or out regardless of the version.
    std::optional<bool> withAppVer, withUnits, withTodaysInterval;
};

class ExportWriter {
public:
    // Length prefix of an archive string: the shortest that fits, or a chosen one.
    enum class LengthForm { Shortest, Byte, Word, Dword };
    using TimeForm = ExportHeader::TimeForm;

    // Plain little-endian values.
    ExportWriter& Byte(uint8_t v);
    ExportWriter& Word(uint16_t v);
    ExportWriter& Dword(uint32_t v);
    ExportWriter& Long(int32_t v);
    ExportWriter& LongLong(int64_t v);
    ExportWriter& Double(double v);
    ExportWriter& Raw(const std::vector<unsigned char>& bytes);
    ExportWriter& Raw(const std::string& bytes);

    // Archive string from UTF-8: Windows-1252 when every character has a byte there, else UTF-16.
    ExportWriter& Str(const std::string& utf8, LengthForm form = LengthForm::Shortest);
    // Always the UTF-16 form.
    ExportWriter& StrUtf16(const std::string& utf8, LengthForm form = LengthForm::Shortest);
    // Single-byte text written as it stands (for bytes such as 0x80 that are not UTF-8).
    ExportWriter& StrBytes(const std::string& raw, LengthForm form = LengthForm::Shortest);
    // Only the length prefix (counting characters, or 16-bit units for UTF-16): for
    // streams that end early or claim more than they hold.
    ExportWriter& StrLength(uint64_t length, LengthForm form = LengthForm::Shortest, bool utf16 = false);
    // A number field is its text.
    ExportWriter& Num(const std::string& text) { return Str(text); }

    // The framework's time: seconds since 1970 UTC.
    ExportWriter& Time(int64_t seconds, TimeForm form = TimeForm::Marker64);
    // A timestamp field: 16 bytes.
    ExportWriter& Timestamp(const TIMESTAMP_STRUCT& ts);
    // A byte array: WORD count, or WORD 0xFFFF and a DWORD count (longCount forces it).
    ExportWriter& ByteArray(const std::vector<unsigned char>& bytes, bool longCount = false);
    ExportWriter& ByteArrayCount(uint32_t count, bool longCount = false);
    // A long binary: DWORD count, then the bytes.
    ExportWriter& LongBinary(const std::vector<unsigned char>& bytes);

    // Stream structure.
    ExportWriter& Header(const ExportHeader& h);
    // "[VIEWS]", the view's name and content; the next View or BeginTable supplies the token after it.
    ExportWriter& View(const std::string& name, const std::vector<unsigned char>& content);
    // "[TABLE]", name, delete statement, mode, WORD record count; the records follow field by field.
    ExportWriter& BeginTable(const std::string& table, const std::string& deleteStatement,
                             const std::string& mode = "INSERT", uint16_t recordCount = 1);
    ExportWriter& End();  // "[END]"

    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }
    // Drops everything from position n on (for truncated streams).
    ExportWriter& Truncate(size_t n);
    // Raises std::runtime_error when the file cannot be written.
    void SaveTo(const std::string& path) const;

    static TIMESTAMP_STRUCT MakeTimestamp(int year, int month, int day, int hour = 0, int minute = 0,
                                          int second = 0, uint32_t fraction = 0);
    // Windows-1252 bytes of a UTF-8 text, or nothing when a character has none.
    static std::optional<std::string> ToCp1252(const std::string& utf8);
    static std::u16string ToUtf16(const std::string& utf8);
    // The stream reader's version test ">=": first parts decide, equal first parts need
    // every other part to be >= on its own.
    static bool VersionAtLeast(const std::string& version, const std::string& reference);

private:
    void Label(const std::string& label, const std::string& value);
    std::vector<unsigned char> m_bytes;
};
