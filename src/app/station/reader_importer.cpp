/*
 * Runs one file's import through a CImportExport reader and records why a failed import failed.
 * PrepareImporter must first copy the station's database, kind, units, cancel flag and progress
 * into the reader. ImportFile then lends the reader the pass's descriptor for that one try. After
 * a failure, FaultOfFailure looks at the reader's own fault and then at the last ODBC error.
 */
#include "app/station/reader_importer.h"

#include "platform/exceptions.h"
#include "platform/settings.h"

void PrepareImporter(CImportExport& reader, const CStation& station, int* cancelFlag, IImportProgress* progress) {
    reader.m_pDatabase = station.m_pDatabase.get();
    reader.m_strDbKind = station.m_strDbKind;
    reader.m_strDbUnits = station.m_strUnits;
    reader.m_pCancelFlag = cancelFlag;
    const int method = AppProfile().GetProfileInt("General", "Import Method", 2);
    // The profile's method, 2 by default, applies only to a database of kind "WATCOM SQL"; every
    // other kind uses method 1.
    reader.m_nImportMethod = station.m_strDbKind == "WATCOM SQL" ? method : 1;
    reader.m_pProgressDlg = progress;
}

int CReaderImporter::ImportFile(const CString& path, int fd, const CString& password, const CString& userId,
                                CString* message) {
    m_reader.m_strExpFile = path;
    m_reader.m_nExpFd = fd;
    // The descriptor is the pass's, and good for this try only.
    struct ForgetFd {
        CImportExport& reader;
        ~ForgetFd() { reader.m_nExpFd = -1; }
    } forgetFd{m_reader};
    m_reader.m_strPassword = password;
    m_reader.m_strUserId = userId;
    m_fault = EnvironmentFault::None;
    // Cleared first so that an error from an earlier try is not blamed for this one.
    ClearLastOdbcError();
    int status = CImportExport::kFailed;
    try {
        status = m_reader.ImportFile(false, true, message);
    } catch (const CUserException&) {
        // A user exception passes on without a fault being recorded.
        throw;
    } catch (...) {
        m_fault = FaultOfFailure();
        throw;
    }
    if (status != CImportExport::kImported) m_fault = FaultOfFailure();
    return status;
}

EnvironmentFault CReaderImporter::FaultOfFailure() const {
    if (m_reader.m_environmentFault != EnvironmentFault::None) return m_reader.m_environmentFault;
    const CDatabase* db = m_reader.m_pDatabase;
    const CDBException* error = LastOdbcError();
    // Without a database or a recorded ODBC error there is no environment fault to report.
    if (db == nullptr || error == nullptr) return EnvironmentFault::None;
    return DatabaseFault(*db, *error);
}
