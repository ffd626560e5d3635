#pragma once
// What the fuzz targets share: a private working folder for the process (removed at exit), a
// private unixODBC configuration, SQLite databases through the SQLite3 ODBC driver, and message
// boxes that answer without showing anything.
#include "platform/odbc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fuzzenv {

// The process's working folder, made on first use.
const std::string& WorkDir();

// A fresh SQLite database in memory, opened through the ODBC layer.
std::unique_ptr<CDatabase> OpenSqliteInMemory();

// Routes every message box to a handler that answers No (or OK) at once.
void SilenceMessageBoxes();

// Stops the run with a message: a property of the target does not hold.
[[noreturn]] void Violated(const std::string& what);

}  // namespace fuzzenv

// The libFuzzer entry points each target defines.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
