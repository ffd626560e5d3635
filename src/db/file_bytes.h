#pragma once
// Files that export records carry (symbol pictures, linked files): reading them,
// writing them with the replace prompt, and keeping names from the file inside their folder.
#include "platform/types.h"

// The whole file into bytes. False, with the bytes empty, when the file does not open
// or cannot be read whole; a read error also shows "Failed to open " + path.
bool LoadFileBytes(CByteArray& bytes, const CString& path);

// Writes the bytes as the file at path, creating its folders. An existing file with
// other bytes is replaced only after the user agreed (a SYMBOLM path follows the answer
// given for the ordinary copy instead of asking). replaceAnswer is the set's memory of
// that answer. False when nothing could be written: no bytes, no folder, or a file error
// (the latter also shows "Failed to open " + path). Declining the prompt answers true.
bool SaveFileBytes(CByteArray& bytes, const CString& path, bool& replaceAnswer);

bool SameBytes(const CByteArray& a, const CByteArray& b);

// Names taken from an export file must not lead out of their folder: true unless the
// name (backslashes read as "/") is absolute, has a ".." component or holds a NUL.
// The empty name is safe (it names the folder itself).
bool IsSafeRelativePath(const CString& name);
// base + "/" + name, with the name's backslashes turned into "/"; the empty name gives
// base, an empty base gives the name. Raises CFileException for a name that is not safe.
CString JoinInside(const CString& base, const CString& name);
