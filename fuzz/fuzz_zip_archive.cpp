// Recognition, verification and expansion of an export archive, read from memory as the station
// reads it from its file. Properties: an archive that verifies is an archive (the station does not
// ask again). With the password, an expansion that does not succeed leaves nothing in the output
// folder (no member, no partial copy), one that succeeds leaves exactly the member, never larger
// than the limits allow for the archive; an expansion into memory answers as the one into the
// folder, with the member's bytes, and keeps bytes only when it succeeds. Without a password
// the expansion into memory keeps no bytes unless it succeeds; it is not done into the folder as
// well: where the bytes go does not depend on the password, and each pass with one costs
// libarchive's large buffers.
#include "fuzz_env.h"
#include "platform/zip_archive.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const kMember = "quillmar.dat";

// Small limits, so a bomb shows within a run.
zip::ExpandLimits Limits() {
    zip::ExpandLimits limits;
    limits.maxBytes = 8u << 20;
    limits.ratioFloor = 1u << 20;
    return limits;
}

// In memory when the system has a file system there: every input that gets as far as the
// member's data makes and removes a file, and on a disk file system allocating its inode costs
// more than the expansion.
std::string MakeOutDir() {
    std::string dir = fuzzenv::WorkDir() + "/out";
    struct stat st{};
    if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0) {
        std::string tmpl = "/dev/shm/ferrund-fuzz-zip-XXXXXX";
        if (mkdtemp(tmpl.data())) dir = tmpl;
    }
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) fuzzenv::Violated("no output folder can be made");
    return dir;
}

const std::string& OutDir() {
    static const std::string dir = MakeOutDir();
    return dir;
}

// The names in the output folder, read without std::filesystem: this runs for every input.
std::vector<std::string> Left() {
    std::vector<std::string> names;
    DIR* dir = opendir(OutDir().c_str());
    if (!dir) fuzzenv::Violated("the output folder cannot be read");
    while (const dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(dir);
    return names;
}

void ExpandBothWays(const zip::MemoryArchive& archive, const char* password, const zip::ExpandLimits& limits) {
    const zip::ExpandStatus status = zip::ExpandMember(archive, kMember, password, OutDir(), limits);
    std::vector<unsigned char> bytes;
    const zip::ExpandStatus inMemory = zip::ExpandMember(archive, kMember, password, UINT64_MAX, bytes, limits);
    if (inMemory != status)
        fuzzenv::Violated(std::string("in memory: ") + zip::ToString(inMemory) + ", in a file: " + zip::ToString(status));
    const std::vector<std::string> left = Left();
    if (status != zip::ExpandStatus::Ok) {
        if (!left.empty()) fuzzenv::Violated(std::string("a failed expansion (") + zip::ToString(status) + ") left " + left[0]);
        if (!bytes.empty()) fuzzenv::Violated("a failed expansion into memory kept bytes");
        return;
    }
    if (left.size() != 1 || left[0] != kMember) fuzzenv::Violated("a successful expansion left something besides the member");
    const std::string path = OutDir() + "/" + kMember;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) fuzzenv::Violated("the member cannot be read back");
    if (static_cast<uint64_t>(st.st_size) > limits.AllowedFor(archive.size))
        fuzzenv::Violated("the member is larger than the limits allow");
    std::ifstream file(path, std::ios::binary);
    if (std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}) != bytes)
        fuzzenv::Violated("the member in memory differs from its file");
    file.close();
    unlink(path.c_str());
}

}  // namespace

// Each input frees libarchive's large buffers (256 KB each for decryption and inflation), which
// the sanitizer holds back from reuse to catch a use after free. 16 MB still holds those of
// several inputs, and recycling them costs a fraction of the default 256 MB.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // libarchive turns each entry's time into the clock's with mktime, which reads the zone file
    // again every time unless TZ names it: the same zone, named.
    setenv("TZ", ":/etc/localtime", 0);
    static const std::string dir = OutDir();
    std::atexit([] { rmdir(dir.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zip::MemoryArchive archive{data, size};
    // Only an archive that verifies is asked again: each question is a reader of its own.
    if (zip::VerifyArchive(archive) && !zip::IsArchive(archive)) fuzzenv::Violated("an archive that verifies is no archive");
    const zip::ExpandLimits limits = Limits();
    ExpandBothWays(archive, "Quill-Pass-1", limits);
    std::vector<unsigned char> bytes;
    if (zip::ExpandMember(archive, kMember, "", UINT64_MAX, bytes, limits) != zip::ExpandStatus::Ok && !bytes.empty())
        fuzzenv::Violated("a failed expansion into memory kept bytes");
    return 0;
}
