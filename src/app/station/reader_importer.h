#pragma once
// The archive reader as the import pass drives it.
#include "app/station/import_pass.h"
#include "import/import_export.h"

// Sets what stays the same for a whole pass: connection, kind, units, cancel flag and the
// import method ("General"/"Import Method", default 2, applies on "WATCOM SQL" only; else 1).
void PrepareImporter(CImportExport& reader, const CStation& station, int* cancelFlag, IImportProgress* progress);

class CReaderImporter : public IPassImporter {
public:
    explicit CReaderImporter(CImportExport& reader) : m_reader(reader) {}
    int ImportFile(const CString& path, int fd, const CString& password, const CString& userId,
                   CString* message) override;
    CString LogName() const override { return m_reader.m_strLogName; }
    CString WellName() const override { return m_reader.m_strWellName; }
    EnvironmentFault Fault() const override { return m_fault; }

private:
    // What the reader or the driver's last error tells of a failed try.
    EnvironmentFault FaultOfFailure() const;

    CImportExport& m_reader;
    EnvironmentFault m_fault = EnvironmentFault::None;
};
