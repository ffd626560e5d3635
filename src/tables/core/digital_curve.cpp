/*
 * Loads digital curve records and stores their samples. On SYBASE, Serialize puts the samples in
 * m_digitBuffer and records the curve's UWI and ID. SaveDigitRows then splits the buffer into
 * numbered TQ_DIGITAL_CURVE_DIGIT rows; OnRecordImported calls it for added rows and Update for
 * edited ones. LoadDigitRows joins the pieces back by sequence number. On ORACLE, IDs are
 * upper-cased and made unique through m_arrCurveIds, and the UWI follows the well row read
 * earlier.
 */
#include "tables/core/digital_curve.h"

#include "db/exp_fields.h"
#include "platform/msgbox.h"

#include <algorithm>
#include <utility>

FERRUND_REGISTER_TABLE(CDigitalCurveSet);

void CDigitalCurveSet::Serialize(CArchive& ar) {
    if (!ar.IsLoading()) return;
    // Taken before any field is read, so two readings of one record give the same position.
    const uint64_t recordPos = ar.GetPosition();
    if (m_strDbKind == "SYBASE") {
        // The samples go to the digit rows once the curve row is in; the row itself keeps none.
        ReadBoundFields(ar, 0, 6);
        // Only columns 0 to 5 are bound here; DIGITS goes into the buffer instead, and the ID
        // keeps its case.
        ReadExpBinary(ar, m_digitBuffer);
        m_strDigitUWI = m_UWI;
        m_strDigitCurveID = m_ID;
        SetFieldNull(&m_DIGITS);
        return;
    }
    ReadBoundFields(ar, 0, 7);
    if (m_strDbKind == "ORACLE") {
        // Upper-cased before the uniqueness check, so gr and GR count as the same ID.
        m_ID = ToUpper(m_ID);
        MakeUniqueOracleId(recordPos);
        // Without a well row earlier in the file there is nothing better than the file's own UWI.
        if (!m_strWellUWI.empty() && m_UWI != m_strWellUWI) m_UWI = m_strWellUWI;
    }
    // A DIGITS value with no block or a length of 0 is stored as null.
    SetFieldNull(&m_DIGITS, !m_DIGITS.HasBlock() || m_DIGITS.m_dwDataLength == 0);
}

void CDigitalCurveSet::MakeUniqueOracleId(uint64_t recordPos) {
    // A second reading at the same position takes the ID already given and adds nothing to
    // m_arrCurveIds.
    if (m_bHaveLastRead && recordPos == m_nLastReadPos) {
        m_ID = m_strLastReadId;
        return;
    }
    // A repeated ID takes the counter; the result is checked again from the start, so a third
    // GR passes through GR1 to GR12.
    int counter = 1;
    for (bool clash = true; clash;) {
        clash = std::find(m_arrCurveIds.begin(), m_arrCurveIds.end(), m_ID) != m_arrCurveIds.end();
        if (clash) m_ID += std::to_string(counter++);
    }
    m_arrCurveIds.push_back(m_ID);
    m_bHaveLastRead = true;
    m_nLastReadPos = recordPos;
    m_strLastReadId = m_ID;
}

void CDigitalCurveSet::BuildKeyFilter() {
    m_strKeyFilter.Clear();
    if (!m_ID.empty()) m_strKeyFilter.AddText("UWI", m_UWI).AddText("ID", m_ID);
}

void CDigitalCurveSet::OnRecordImported(CArchive& ar) {
    if (m_strDbKind == "SYBASE" && ar.IsLoading()) SaveDigitRows();
}

bool CDigitalCurveSet::Update() {
    const bool edited = GetEditMode() == edit;
    const bool ok = CExtRecordset::Update();
    // The merge calls OnRecordImported for added rows only: an edited curve's samples are written here.
    if (ok && edited && m_strDbKind == "SYBASE") SaveDigitRows();
    return ok;
}

bool CDigitalCurveSet::SaveDigitRows() {
    // Without a database, it returns false and shows nothing.
    if (m_pDatabase == nullptr) return false;
    CDatabase& db = *m_pDatabase;
    // Falls back to the current row's UWI and ID when no SYBASE load recorded them.
    const CString uwi = m_strDigitUWI.empty() ? m_UWI : m_strDigitUWI;
    const CString curveId = m_strDigitCurveID.empty() ? m_ID : m_strDigitCurveID;
    try {
        // Every old piece is deleted first, so a shorter curve leaves none behind, and an empty
        // buffer leaves the curve with no digit rows.
        db.ExecuteSQL("DELETE FROM TQ_DIGITAL_CURVE_DIGIT WHERE UWI = ? AND CURVE_ID = ?",
                      {SqlValue::MakeText(uwi), SqlValue::MakeText(curveId)});
        // Clipped to both the declared length and the bytes actually held.
        const size_t length =
            m_digitBuffer.HasBlock() ? std::min(m_digitBuffer.m_dwDataLength, m_digitBuffer.m_hData.size()) : 0;
        if (length > 0) {
            CDigitalCurveDigitSet digits(m_pDatabase);
            digits.m_strDbKind = m_strDbKind;
            digits.m_strFilter.Clear().AddText("UWI", uwi).AddText("CURVE_ID", curveId);
            digits.m_bBindLongBinary = false;
            digits.Open(CRecordset::snapshot);
            int seq = 1;
            // For 70000 bytes, the pieces are seq 1 of 30000, seq 2 of 30000 and seq 3 of 10000.
            for (size_t offset = 0; offset < length; offset += kDigitPiece, ++seq) {
                const size_t n = std::min(kDigitPiece, length - offset);
                digits.AddNew();
                digits.m_UWI = uwi;
                digits.m_CURVE_ID = curveId;
                digits.m_SEQ_NO.SetValue(seq);
                digits.m_DIGITS.SetData(m_digitBuffer.m_hData.data() + offset, n);
                digits.SetFieldNull(&digits.m_DIGITS, n == 0);
                digits.Update();
                digits.m_DIGITS.FreeData();
            }
            digits.Close();
        }
        return true;
    } catch (const CDBException& e) {
        // The curve row stays, and so do the pieces written before the error.
        TaskModalMessageBox(nullptr, e.m_strError, "", MB_OK | MB_ICONERROR);
        return false;
    }
}

bool CDigitalCurveSet::LoadDigitRows() {
    m_digitBuffer.FreeData();
    if (m_pDatabase == nullptr) return false;
    try {
        CDigitalCurveDigitSet digits(m_pDatabase);
        digits.m_strFilter.Clear().AddText("UWI", m_UWI).AddText("CURVE_ID", m_ID);
        // If the set does not open, it returns false with no message and an empty buffer.
        if (!digits.Open(CRecordset::snapshot)) return false;
        std::vector<std::pair<double, CByteArray>> pieces;
        for (; !digits.IsEOF(); digits.MoveNext()) {
            const CLongBinary& piece = digits.m_DIGITS;
            CByteArray bytes;
            if (piece.HasBlock())
                bytes.assign(piece.m_hData.begin(),
                             piece.m_hData.begin() + std::min(piece.m_dwDataLength, piece.m_hData.size()));
            pieces.emplace_back(digits.m_SEQ_NO.GetValue(0), std::move(bytes));
        }
        digits.Close();
        // Pieces may come in any order. The stable sort turns SEQ_NO 3, 1, 2 into 1, 2, 3 and
        // keeps pieces of equal number in the order read.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        CByteArray samples;
        for (const auto& p : pieces) samples.insert(samples.end(), p.second.begin(), p.second.end());
        if (!samples.empty()) m_digitBuffer.SetData(samples.data(), samples.size());
        // Recorded even when no piece was found, so SaveDigitRows writes back to this curve.
        m_strDigitUWI = m_UWI;
        m_strDigitCurveID = m_ID;
        return true;
    } catch (const CDBException& e) {
        TaskModalMessageBox(nullptr, e.m_strError, "", MB_OK | MB_ICONERROR);
        return false;
    }
}
