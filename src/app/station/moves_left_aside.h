#pragma once
// What a station killed while it took a file out of the export directory left behind: the
// folder the removal had put the file in (kMoveAsidePrefix), with the file under its own name.
// No file may stay there out of every pass's sight.
#include "app/station/import_pass.h"

#include <set>
#include <string>

inline constexpr char kRestoredStatus[] = "RESTORED";
inline constexpr char kAsideInOldFilesText[] = "Interrupted move finished; its copy is in oldfiles directory.";
inline constexpr char kAsideInBadFilesText[] = "Interrupted move finished; its copy is in badfiles directory.";
inline constexpr char kAsideRestoredText[] = "Put back under its name after an interrupted move.";
inline constexpr char kAsideKeptText[] = "Its name is taken since an interrupted move; kept under another name.";
inline constexpr char kAsideStuckText[] = "Left aside by an interrupted move; cannot be put back.";

// Settles the folders that moves left in exportDir (ends in "/"; empty: nothing is done), those
// of processes that are gone and this process's own (no move of its own is under way when a
// pass starts). Each regular file in one (links are never followed) is removed when its copy
// in "oldfiles/" or "badfiles/" holds the same bytes ("MOVED"), put back under its name
// otherwise ("RESTORED"), or, where another file has that name, under "<name>.kept" (then
// ".kept-2", ...), a name no pass imports ("KEPT", the new name as detail). One that cannot be
// moved stays and gets a "WAIT" line, with its path and the system's reason, at every pass, and
// so does a folder that cannot be opened (without a file's name). A folder left empty goes
// without a line. Files are named in lower case in the lines.
void SettleMovesLeftAside(const CString& exportDir, const PassLog& log);

// The names of the files such folders in exportDir hold, whoever made them: their copies in the
// history folders tell whether each move had got that far, so the clean-up leaves those copies.
std::set<std::string> NamesLeftAside(const CString& exportDir);
