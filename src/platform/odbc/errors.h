#pragma once
// Driver diagnostics as exceptions, and the last one raised on this thread.
#include "platform/exceptions.h"
#include "platform/types.h"

#include <string>

// A row to be written by its locator was changed or deleted by another session since it was read:
// the work lost to a concurrent change (the SQLSTATE of such a transaction).
inline constexpr char kStateChangedMeanwhile[] = "40001";
inline constexpr char kTextChangedMeanwhile[] = "A row was changed or deleted by another session meanwhile.";

// Raises CDBException with the diagnostics of a handle.
[[noreturn]] void ThrowOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& context);
// The driver error raised last on this thread (as errno is), so that a caller can tell what stopped
// work whose own handlers turned the error into text; null when none since the last clear.
const CDBException* LastOdbcError();
void ClearLastOdbcError();
bool OdbcOk(SQLRETURN rc);
