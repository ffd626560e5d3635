#include "db/exp_fields.h"

#include "db/fixed_number.h"

#include <algorithm>
#include <new>

namespace {

// Reads the text into its member's buffer; only the part that fits the bound width is read into
// memory, the rest is skipped.
void ReadCutToBoundWidth(CArchive& ar, const void* member, CString& text) {
    const int width = ar.m_pRecordset ? ar.m_pRecordset->BoundWidth(member) : 0;
    if (width <= 0)
        ar.ReadCString(text);
    else
        ar.ReadCString(text, static_cast<size_t>(width));
}

}  // namespace

CArchive& ReadExpString(CArchive& ar, CString& target) {
    ReadCutToBoundWidth(ar, &target, target);
    return ar;
}

CArchive& ReadExpString(CArchive& ar, CFixedNumber& target) {
    // The number is bound by its object's address, not by its text's.
    ReadCutToBoundWidth(ar, &target, target.m_strText);
    return ar;
}

CArchive& ReadExpTimestamp(CArchive& ar, TIMESTAMP_STRUCT& target) {
    unsigned char b[16];
    ar.Read(b, sizeof b);
    auto u16 = [&](int at) { return static_cast<SQLUSMALLINT>(b[at] | (b[at + 1] << 8)); };
    target.year = static_cast<SQLSMALLINT>(u16(0));
    target.month = u16(2);
    target.day = u16(4);
    target.hour = u16(6);
    target.minute = u16(8);
    target.second = u16(10);
    target.fraction = static_cast<SQLUINTEGER>(b[12]) | (static_cast<SQLUINTEGER>(b[13]) << 8) |
                      (static_cast<SQLUINTEGER>(b[14]) << 16) | (static_cast<SQLUINTEGER>(b[15]) << 24);
    return ar;
}

CArchive& ReadExpBinary(CArchive& ar, CLongBinary& target) {
    target.Release();
    uint32_t count = ar.ReadDword();
    if (count == 0) return ar;
    // The count comes from the file: never allocate more than the stream still holds.
    ar.Require(count);
    try {
        target.m_hData.assign(count, 0);
    } catch (const std::bad_alloc&) {
        target.Release();
        throw CMemoryException();
    }
    target.m_bHasBlock = true;
    target.m_dwDataLength = count;
    try {
        for (size_t done = 0; done < count;) {
            size_t piece = std::min<size_t>(kExpBinaryPiece, count - done);
            ar.Read(target.m_hData.data() + done, piece);
            done += piece;
        }
    } catch (...) {
        // No half-read value stays behind.
        target.Release();
        throw;
    }
    return ar;
}
