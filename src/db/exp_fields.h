#pragma once
// Readers of the export record field encodings that the table classes' Serialize uses.
#include "platform/archive.h"
#include "platform/odbc.h"
#include "platform/types.h"

class CFixedNumber;

// One archive string. While ar.m_pRecordset is set and binds the target, the text is
// cut to the target's bound width (in characters), and only that much of it is held in
// memory; otherwise it is kept whole.
CArchive& ReadExpString(CArchive& ar, CString& target);
// A number travels as its text; the cut follows the width the number is bound with.
CArchive& ReadExpString(CArchive& ar, CFixedNumber& target);
// 16 bytes: year (int16), month, day, hour, minute, second (uint16), fraction (uint32).
CArchive& ReadExpTimestamp(CArchive& ar, TIMESTAMP_STRUCT& target);
// A 32-bit byte count, then the bytes; a count of 0 leaves the value without a block.
CArchive& ReadExpBinary(CArchive& ar, CLongBinary& target);

// Long binaries are read in pieces of this size.
constexpr size_t kExpBinaryPiece = 32768;
