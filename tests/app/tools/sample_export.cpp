// Writes an importable export file with one well row:
//   ferrund-sample-export FILE [PASSWORD]
#include "well_export.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: ferrund-sample-export FILE [PASSWORD]\n");
        return 2;
    }
    WellExport e;
    if (argc == 3) e.password = argv[2];
    try {
        ziptest::WriteFileBytes(argv[1], WellExportArchive(e));
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "ferrund-sample-export: %s\n", ex.what());
        return 1;
    }
    return 0;
}
