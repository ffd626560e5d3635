#pragma once
// Files that export records carry (symbol pictures, linked files, survey views): reading them,
// writing them with the replace prompt, and keeping names from the file inside their folder.
#include "platform/types.h"

#include <cstddef>
#include <cstdint>

class CArchive;

// The whole file into bytes. False, with the bytes empty, when the file does not open
// or cannot be read whole; a read error also shows "Failed to open " + path.
bool LoadFileBytes(CByteArray& bytes, const CString& path);

// Writes the bytes as the file at path: into a new file beside it, synced, then renamed over
// the old one, so a failure at any point leaves the old file (or no file) as it was and nothing
// of the new one behind. NotOpened: nothing could be started (no folder, no right to create a
// file in it, or the path names something other than a regular file or a link to one).
// Failed: a write, sync or rename error. *error (when given) receives the error number of the
// call that failed, 0 when none did (a target that is not a regular file).
enum class FileWrite { Done, NotOpened, Failed };
FileWrite ReplaceFileBytes(const CString& path, const CByteArray& bytes, int* error = nullptr);

// The same for count bytes of the stream, which travel into the new file in pieces of at most
// chunk bytes: content of any size costs no more memory than one piece. The stream must hold
// the count (else CArchiveException, nothing written or consumed). When the file cannot be
// written the rest of the content is passed over, so the stream stands after it either way; an
// archive error part-way travels on and leaves the old file whole and nothing of the new one.
constexpr size_t kFileCopyChunk = 256 * 1024;
FileWrite ReplaceFileFromArchive(const CString& path, CArchive& ar, uint64_t count, int* error = nullptr,
                                 size_t chunk = kFileCopyChunk);

// Writes the bytes as the file at path, creating its folders. An existing file with
// other bytes is replaced only after the user agreed (a SYMBOLM path follows the answer
// given for the ordinary copy instead of asking). replaceAnswer is the set's memory of
// that answer. False when nothing could be written: no bytes, no folder, or a file error
// (the latter also shows "Failed to open " + path). Declining the prompt answers true.
// A folder or file that the surroundings refuse (no room, quota, read-only, I/O error, no
// right: see HomeFolderFault) raises CEnvironmentException instead, after that box.
bool SaveFileBytes(CByteArray& bytes, const CString& path, bool& replaceAnswer);

bool SameBytes(const CByteArray& a, const CByteArray& b);

// Names taken from an export file become paths only inside their intended folder, never the
// folder itself, a parent or a folder shared with others. Backslashes read as "/".
// A folder name (a well's UWI, whose "/" nest folders as "100/01-02-003-04W5/00" does) is
// refused when it is absolute, holds a NUL, or has a component that is empty, "." or "..";
// so the empty name, ".", "./" and "a//b" are refused too.
bool IsSafeFolderName(const CString& name);
// A file name is a folder name of one component: no "/" or "\" either.
bool IsSafeFileName(const CString& name);
// base + "/" + name for a folder name or a file name. Raise CFileException, whose text says the
// name was refused, for a name that is not safe.
CString JoinFolderName(const CString& base, const CString& folderName);
CString JoinFileName(const CString& base, const CString& fileName);
