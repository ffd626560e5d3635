/*
 * Builds export streams byte by byte for the reader's tests. Every value is appended to the byte
 * buffer m_bytes through the chained Byte, Word, Dword and LongLong primitives, all little-endian.
 * Strings go out as single-byte CP1252 when iconv can convert them, and otherwise as UTF-16 with a
 * marker in the length prefix. Header, View, BeginTable and End build the stream's sections from
 * these calls, and Truncate and SaveTo cut or store the finished buffer.
 */
#include "export_writer.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Converts with iconv; nothing when a character cannot be converted or the input is not UTF-8.
// The writer uses the system's converter, not the reader's own tables, so the two check each other.
std::optional<std::string> Convert(const char* to, const std::string& utf8) {
    // Empty input returns an empty string without opening a converter, so it never counts as a
    // failure.
    if (utf8.empty()) return std::string();
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open failed for ") + to);
    // UTF-16LE at most doubles the UTF-8 size and CP1252 never grows it, so the buffer leaves room
    // for one iconv call to convert everything.
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || rc > 0) return std::nullopt;  // rc > 0: lossy conversion
    // outLeft is the unused tail; trimming it leaves only the converted bytes.
    out.resize(out.size() - outLeft);
    return out;
}

// First four version parts as the stream reader splits them.
void ParseVersionParts(const std::string& text, long parts[4]) {
    std::string rest = text;
    std::string piece[4];
    bool remains = true;
    // The first three parts end at a dot, and everything after the third dot, dots included,
    // becomes the fourth part. For "1.2.3.4.5" the parts are 1, 2, 3 and "4.5", which strtol reads
    // as 4. For "3.1" the loop stops early, and parts 2 and 3 stay empty and read as 0.
    for (int i = 0; i < 3; ++i) {
        if (!remains) break;
        size_t dot = rest.find('.');
        if (dot == std::string::npos) {
            piece[i] = rest;
            remains = false;
        } else {
            piece[i] = rest.substr(0, dot);
            rest = rest.substr(dot + 1);
        }
    }
    if (remains) piece[3] = rest;
    for (int i = 0; i < 4; ++i) parts[i] = std::strtol(piece[i].c_str(), nullptr, 10);
}

bool SameNoCase(const std::string& a, const std::string& b) { return ToLower(a) == ToLower(b); }

}  // namespace

// ---------------------------------------------------------------- plain values

ExportWriter& ExportWriter::Byte(uint8_t v) {
    m_bytes.push_back(v);
    return *this;
}

// Low byte first, so 0x1234 is written as 34 12.
ExportWriter& ExportWriter::Word(uint16_t v) {
    m_bytes.push_back(static_cast<unsigned char>(v));
    m_bytes.push_back(static_cast<unsigned char>(v >> 8));
    return *this;
}

ExportWriter& ExportWriter::Dword(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
}

ExportWriter& ExportWriter::Long(int32_t v) { return Dword(static_cast<uint32_t>(v)); }

ExportWriter& ExportWriter::LongLong(int64_t v) {
    auto u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<unsigned char>(u >> (8 * i)));
    return *this;
}

// The double's bit pattern is copied unchanged and written as eight little-endian bytes through
// LongLong.
ExportWriter& ExportWriter::Double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return LongLong(static_cast<int64_t>(bits));
}

ExportWriter& ExportWriter::Raw(const std::vector<unsigned char>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

ExportWriter& ExportWriter::Raw(const std::string& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// ---------------------------------------------------------------- strings

ExportWriter& ExportWriter::StrLength(uint64_t length, LengthForm form, bool utf16) {
    // UTF-16 strings start with the bytes FF FE FF (Word writes 0xFFFE as FE FF) before any length
    // bytes.
    if (utf16) Byte(0xFF).Word(0xFFFE);
    // Shortest picks the smallest form that fits. A length of 254 takes one byte, 255 takes the
    // WORD form (FF, then the word), and 0xFFFE or more takes the DWORD form.
    if (form == LengthForm::Shortest)
        form = length < 0xFF ? LengthForm::Byte : length < 0xFFFE ? LengthForm::Word : LengthForm::Dword;
    switch (form) {
    case LengthForm::Byte:
        // 0xFF in the first byte announces a longer form, so a one-byte length stops at 254.
        if (length >= 0xFF) throw std::invalid_argument("a one-byte length must be below 255");
        return Byte(static_cast<uint8_t>(length));
    case LengthForm::Word:
        // After the first 0xFF a WORD of 0xFFFE would mean UTF-16; inside UTF-16 it is a length.
        if (length >= (utf16 ? 0xFFFFu : 0xFFFEu)) throw std::invalid_argument("length too large for the WORD form");
        return Byte(0xFF).Word(static_cast<uint16_t>(length));
    case LengthForm::Dword:
        if (length > 0xFFFFFFFEu) throw std::invalid_argument("length too large for the DWORD form");
        // The bytes FF FF FF announce a DWORD length; lengths up to 0xFFFFFFFE are accepted.
        return Byte(0xFF).Word(0xFFFF).Dword(static_cast<uint32_t>(length));
    case LengthForm::Shortest: break;
    }
    return *this;
}

ExportWriter& ExportWriter::StrBytes(const std::string& raw, LengthForm form) {
    StrLength(raw.size(), form, false);
    return Raw(raw);
}

ExportWriter& ExportWriter::StrUtf16(const std::string& utf8, LengthForm form) {
    std::u16string units = ToUtf16(utf8);
    // The length counts UTF-16 code units, not bytes, so a character outside the BMP counts as
    // two.
    StrLength(units.size(), form, true);
    for (char16_t u : units) Word(static_cast<uint16_t>(u));
    return *this;
}

ExportWriter& ExportWriter::Str(const std::string& utf8, LengthForm form) {
    // Text that CP1252 can hold is written single-byte, and anything else goes out as UTF-16.
    // Input that is not UTF-8 fails both conversions, and ToUtf16 then throws invalid_argument.
    if (auto single = ToCp1252(utf8)) return StrBytes(*single, form);
    return StrUtf16(utf8, form);
}

// ---------------------------------------------------------------- other encodings

ExportWriter& ExportWriter::Time(int64_t seconds, TimeForm form) {
    // The Marker64 form writes 0x8000000A and then eight bytes of seconds. Any other form keeps
    // only the low 32 bits of seconds.
    if (form == TimeForm::Marker64) return Dword(0x8000000A).LongLong(seconds);
    return Long(static_cast<int32_t>(seconds));
}

ExportWriter& ExportWriter::Timestamp(const TIMESTAMP_STRUCT& ts) {
    // Each field is written as a 16-bit word and fraction last as 32 bits, 16 bytes in all. The
    // signed year keeps its bit pattern in the word.
    Word(static_cast<uint16_t>(ts.year));
    Word(ts.month).Word(ts.day).Word(ts.hour).Word(ts.minute).Word(ts.second);
    return Dword(ts.fraction);
}

ExportWriter& ExportWriter::ByteArrayCount(uint32_t count, bool longCount) {
    // Counts below 0xFFFF fit in a WORD. 0xFFFF is the escape for a following DWORD, which
    // longCount also forces.
    if (!longCount && count < 0xFFFF) return Word(static_cast<uint16_t>(count));
    return Word(0xFFFF).Dword(count);
}

ExportWriter& ExportWriter::ByteArray(const std::vector<unsigned char>& bytes, bool longCount) {
    ByteArrayCount(static_cast<uint32_t>(bytes.size()), longCount);
    return Raw(bytes);
}

ExportWriter& ExportWriter::LongBinary(const std::vector<unsigned char>& bytes) {
    // A plain DWORD count with no escape precedes the bytes; WriteField uses this for long-binary
    // columns.
    Dword(static_cast<uint32_t>(bytes.size()));
    return Raw(bytes);
}

// ---------------------------------------------------------------- structure

void ExportWriter::Label(const std::string& label, const std::string& value) { Str(label).Str(value); }

ExportWriter& ExportWriter::Header(const ExportHeader& h) {
    // An empty gateVersion makes the optional blocks depend on version itself.
    const std::string& gate = h.gateVersion.empty() ? h.version : h.gateVersion;
    Str(h.signature);
    Str(h.token);
    Str("Time of Export: ").Time(h.exportTime, h.timeForm);
    Label("Product: ", h.product);
    Label("Version: ", h.version);
    Label(h.descriptionLabel, h.description);
    // The extra description pair is written only when the label differs from "Description: ",
    // ignoring case.
    if (!SameNoCase(h.descriptionLabel, "Description: ")) Label(h.extraDescriptionLabel, h.extraDescription);
    Label("Log: ", h.logName);
    Label("Well Name: ", h.wellName);
    Label("UWI: ", h.uwi);
    if (h.withAppVer.value_or(VersionAtLeast(gate, "9.0.1.9"))) Label("App Ver: ", h.appVer);
    if (h.withUnits.value_or(VersionAtLeast(gate, "3.1"))) Label("Storage Units: ", h.units);
    Str(h.optionsToken);
    Label("Log Configuration: ", h.logConfiguration);
    Label("Entire Well: ", h.entireWell);
    if (h.withTodaysInterval.value_or(VersionAtLeast(gate, "1.92"))) {
        Label("Today's Interval: ", h.todaysInterval);
        // The interval bounds follow their label as two doubles.
        Double(h.intervalFrom).Double(h.intervalTo);
    }
    Label("Morning Report: ", h.morningReport);
    Label("Interval: ", h.interval);
    // The entry count precedes the strings as a WORD.
    Str("Interval Data:").Word(static_cast<uint16_t>(h.intervalData.size()));
    for (const auto& s : h.intervalData) Str(s);
    Str("Record Data:").Word(static_cast<uint16_t>(h.recordData.size()));
    for (const auto& s : h.recordData) Str(s);
    return *this;
}

ExportWriter& ExportWriter::View(const std::string& name, const std::vector<unsigned char>& content) {
    // A view is its marker, its name and its content as a counted byte array.
    return Str("[VIEWS]").Str(name).ByteArray(content);
}

ExportWriter& ExportWriter::BeginTable(const std::string& table, const std::string& deleteStatement,
                                       const std::string& mode, uint16_t recordCount) {
    return Str("[TABLE]").Str(table).Str(deleteStatement).Str(mode).Word(recordCount);
}

ExportWriter& ExportWriter::End() { return Str("[END]"); }

ExportWriter& ExportWriter::Truncate(size_t n) {
    // The first n bytes remain; an n at or beyond the current size changes nothing.
    if (n < m_bytes.size()) m_bytes.resize(n);
    return *this;
}

void ExportWriter::SaveTo(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()));
    // Closing before the check makes a failed flush show up in the stream state.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

// ---------------------------------------------------------------- helpers

TIMESTAMP_STRUCT ExportWriter::MakeTimestamp(int year, int month, int day, int hour, int minute, int second,
                                             uint32_t fraction) {
    TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(year);
    ts.month = static_cast<SQLUSMALLINT>(month);
    ts.day = static_cast<SQLUSMALLINT>(day);
    ts.hour = static_cast<SQLUSMALLINT>(hour);
    ts.minute = static_cast<SQLUSMALLINT>(minute);
    ts.second = static_cast<SQLUSMALLINT>(second);
    ts.fraction = fraction;
    return ts;
}

std::optional<std::string> ExportWriter::ToCp1252(const std::string& utf8) { return Convert("CP1252", utf8); }

std::u16string ExportWriter::ToUtf16(const std::string& utf8) {
    auto bytes = Convert("UTF-16LE", utf8);
    if (!bytes) throw std::invalid_argument("not UTF-8: " + utf8);
    // iconv's UTF-16LE output carries no byte-order mark, so each byte pair is one code unit, low
    // byte first.
    std::u16string out(bytes->size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[2 * i]) |
                                       (static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8));
    return out;
}

bool ExportWriter::VersionAtLeast(const std::string& version, const std::string& reference) {
    // An empty version on either side counts as not reached.
    if (version.empty() || reference.empty()) return false;
    long f[4], r[4];
    ParseVersionParts(version, f);
    ParseVersionParts(reference, r);
    // A different first part decides the result on its own. Otherwise every remaining part must be
    // at least the reference's, so "3.2.0" against "3.1.5" is false because 0 < 5.
    if (f[0] != r[0]) return f[0] > r[0];
    return f[1] >= r[1] && f[2] >= r[2] && f[3] >= r[3];
}
