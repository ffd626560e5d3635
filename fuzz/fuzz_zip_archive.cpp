// Recognition, verification and expansion of an export archive, with the right password and
// with none, read from memory as the station reads it from its file. Properties: an expansion that does not succeed leaves nothing in the output folder
// (no member, no partial copy), one that succeeds leaves exactly the member, never larger than
// the limits allow for the archive. An expansion into memory answers as the one into the folder,
// with the member's bytes, and keeps bytes only when it succeeds.
#include "fuzz_env.h"
#include "platform/zip_archive.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

const char* const kMember = "quillmar.dat";

// Small limits, so a bomb shows within a run.
zip::ExpandLimits Limits() {
    zip::ExpandLimits limits;
    limits.maxBytes = 8u << 20;
    limits.ratioFloor = 1u << 20;
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs::create_directories(fuzzenv::WorkDir() + "/out");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zip::MemoryArchive archive{data, size};
    const std::string out = fuzzenv::WorkDir() + "/out";
    zip::IsArchive(archive);
    zip::VerifyArchive(archive);
    const zip::ExpandLimits limits = Limits();
    for (const char* password : {"Quill-Pass-1", ""}) {
        const zip::ExpandStatus status = zip::ExpandMember(archive, kMember, password, out, limits);
        std::vector<unsigned char> bytes;
        const zip::ExpandStatus inMemory = zip::ExpandMember(archive, kMember, password, UINT64_MAX, bytes, limits);
        if (inMemory != status) fuzzenv::Violated(std::string("in memory: ") + zip::ToString(inMemory) + ", in a file: " +
                                                  zip::ToString(status));
        std::vector<fs::path> left;
        for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path());
        if (status != zip::ExpandStatus::Ok) {
            if (!left.empty()) fuzzenv::Violated(std::string("a failed expansion (") + zip::ToString(status) +
                                                 ") left " + left[0].filename().string());
            if (!bytes.empty()) fuzzenv::Violated("a failed expansion into memory kept bytes");
            continue;
        }
        if (left.size() != 1 || left[0].filename() != kMember)
            fuzzenv::Violated("a successful expansion left something besides the member");
        if (fs::file_size(left[0]) > limits.AllowedFor(size))
            fuzzenv::Violated("the member is larger than the limits allow");
        std::ifstream file(left[0], std::ios::binary);
        if (std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}) != bytes)
            fuzzenv::Violated("the member in memory differs from its file");
        file.close();
        fs::remove(left[0]);
    }
    return 0;
}
