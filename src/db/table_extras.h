#pragma once
// Values that a few table sets take from the archive reader beyond those every set gets.
// The sets that need them implement these interfaces; the reader finds them by dynamic_cast,
// so a set without them simply gets nothing.
#include "db/version.h"
#include "platform/types.h"

#include <vector>

// The symbol sets write the pictures their records carry into two folders under the home
// directory (home + "/SYMBOL" and home + "/SYMBOLM").
class ISymbolFolders {
public:
    virtual ~ISymbolFolders() = default;
    virtual void SetSymbolFolders(const CString& symbolDir, const CString& symbolMDir) = 0;
};

// Percent-fill records of files before 7.1 have the old layout. One rule for the set that holds
// them, the reader that stores them and the merge that keeps the table's rows for them.
inline bool IsOldPercentFillLayout(const CString& version) { return !CompareVersion(version, "7.1", ">="); }

// The percent-fill set takes the header's log name and, for records of the old layout, keeps
// one line per record ("|"-joined fields) that the reader stores after the project table (or
// after the last section when the file has no project table).
class IPercentFillRows {
public:
    virtual ~IPercentFillRows() = default;
    virtual void SetHeaderLogName(const CString& logName) = 0;
    virtual const std::vector<CString>& GetLegacyRows() const = 0;
};
