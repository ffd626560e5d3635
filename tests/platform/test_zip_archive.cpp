#include "platform/zip_archive.h"
#include "platform/temp_dir.h"
#include "support/zip_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace ziptest;
using zip::ExpandStatus;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace zip {
inline void PrintTo(ExpandStatus s, std::ostream* os) { *os << ToString(s); }
}  // namespace zip

namespace {

const char kMember[] = "quillmar.dat";
const char kPassword[] = "Quill-Pass-1";

// Large enough to come out of libarchive in several blocks, with zeros and high bytes.
std::string StreamBytes() {
    std::string s = "\x19VANTORELL QUENMARLOW LTD.\x08[HEADER]";
    uint32_t x = 12345;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1103515245u + 12345u;
        s += static_cast<char>((x >> 16) % 7 == 0 ? (x >> 8) & 0xFF : 'a' + (x >> 20) % 6);
    }
    return s;
}

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_work.Path().empty());
        ASSERT_FALSE(m_out.Path().empty());
    }
    std::string Save(const std::string& name, const Bytes& bytes) {
        std::string path = m_work.Path() + "/" + name;
        WriteFileBytes(path, bytes);
        return path;
    }
    ExpandStatus Expand(const std::string& archive, const std::string& password) {
        return zip::ExpandMember(archive, kMember, password, m_out.Path());
    }
    std::string Expanded() const { return m_out.Path() + "/" + kMember; }
    // After a failure the output folder holds nothing at all, not even a partial copy.
    void ExpectNothingLeft() { EXPECT_THAT(Listing(m_out.Path()), IsEmpty()); }

    tempdir::ScopedTempDir m_work;
    tempdir::ScopedTempDir m_out;
};

// ---- Encrypted archives written by libarchive ----

class EncryptedZipTest : public ZipArchiveTest, public ::testing::WithParamInterface<Encryption> {};

TEST_P(EncryptedZipTest, ExpandsOnlyWithTheRightPassword) {
    const std::string data = StreamBytes();
    const Bytes zipBytes = WriteZip({{kMember, data}}, GetParam(), kPassword);
    const EntryLayout layout = FirstEntry(zipBytes);
    ASSERT_TRUE(layout.flags & 1) << "entry is not encrypted";
    EXPECT_EQ(layout.method, GetParam() == Encryption::Aes256 ? 99 : 8);
    const std::string path = Save("a.exp", zipBytes);

    EXPECT_TRUE(zip::IsArchive(path));
    EXPECT_TRUE(zip::VerifyArchive(path)) << "verification must not need the password";

    // Empty password: nothing to try, the entry cannot be opened.
    EXPECT_EQ(Expand(path, ""), ExpandStatus::WrongPassword);
    ExpectNothingLeft();

    // A wrong password nearly always fails the quick password check; the rare one that passes
    // it (1 in 256 for ZipCrypto, 1 in 65536 for AES) fails the CRC or authentication code.
    EXPECT_THAT(Expand(path, "quill-pass-1"), AnyOf(ExpandStatus::WrongPassword, ExpandStatus::Damaged));
    ExpectNothingLeft();

    // The next try with the right password succeeds.
    ASSERT_EQ(Expand(path, kPassword), ExpandStatus::Ok);
    EXPECT_THAT(Listing(m_out.Path()), ElementsAre(kMember));
    EXPECT_TRUE(ReadFileBytes(Expanded()) == data);
}

TEST_P(EncryptedZipTest, WrongPasswordRemovesAStaleCopy) {
    const std::string path = Save("a.exp", WriteZip({{kMember, "new"}}, GetParam(), kPassword));
    WriteFileBytes(Expanded(), std::string("left over from an earlier file"));

    EXPECT_EQ(Expand(path, ""), ExpandStatus::WrongPassword);
    ExpectNothingLeft();

    WriteFileBytes(Expanded(), std::string("left over from an earlier file"));
    ASSERT_EQ(Expand(path, kPassword), ExpandStatus::Ok);
    EXPECT_EQ(ReadFileBytes(Expanded()), "new");
}

TEST_P(EncryptedZipTest, DamagedDataIsFoundWhenExpanding) {
    const Bytes zipBytes = Damaged(WriteZip({{kMember, StreamBytes()}}, GetParam(), kPassword), Damage::FlipData);
    const std::string path = Save("flipped.exp", zipBytes);

    // The structure is intact and the data cannot be checked without the password.
    EXPECT_TRUE(zip::IsArchive(path));
    EXPECT_TRUE(zip::VerifyArchive(path));
    EXPECT_EQ(Expand(path, kPassword), ExpandStatus::Damaged);
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Ciphers, EncryptedZipTest, ::testing::Values(Encryption::Aes256, Encryption::ZipCrypto),
                         [](const auto& info) { return std::string(ToString(info.param)); });

TEST_F(ZipArchiveTest, PlainArchiveExpandsWhateverThePassword) {
    const std::string path = Save("plain.exp", WriteZip({{kMember, "plain stream"}}));
    EXPECT_TRUE(zip::VerifyArchive(path));
    for (const char* password : {"", "anything"}) {
        SCOPED_TRACE(password);
        ASSERT_EQ(Expand(path, password), ExpandStatus::Ok);
        EXPECT_EQ(ReadFileBytes(Expanded()), "plain stream");
    }
}

TEST_F(ZipArchiveTest, PicksTheNamedMemberAmongOthers) {
    const std::string path = Save("several.exp", WriteZip({{"readme.txt", "not this"},
                                                           {"QUILLMAR.DAT", "the stream"},
                                                           {"quillmar.dat.bak", "nor this"}},
                                                          Encryption::Aes256, kPassword));
    EXPECT_TRUE(zip::VerifyArchive(path));
    ASSERT_EQ(Expand(path, kPassword), ExpandStatus::Ok);
    EXPECT_THAT(Listing(m_out.Path()), ElementsAre(kMember));
    EXPECT_EQ(ReadFileBytes(Expanded()), "the stream");
}

TEST_F(ZipArchiveTest, MissingMember) {
    const std::string path = Save("other.exp", WriteZip({{"other.dat", "x"}}, Encryption::Aes256, kPassword));
    EXPECT_TRUE(zip::VerifyArchive(path));
    // Names are listed without the password, so the right and a wrong one give the same answer.
    for (const char* password : {kPassword, "wrong"}) {
        SCOPED_TRACE(password);
        EXPECT_EQ(Expand(path, password), ExpandStatus::MemberMissing);
        ExpectNothingLeft();
    }
}

// ---- Files that are not archives, empty and damaged archives ----

TEST_F(ZipArchiveTest, NotAnArchive) {
    const std::string text = m_work.Path() + "/text.exp";
    WriteFileBytes(text, std::string("VANTORELL QUENMARLOW LTD. is not a zip file\n"));
    const std::string empty = m_work.Path() + "/empty.exp";
    WriteFileBytes(empty, std::string());
    const std::string dir = m_work.Path() + "/folder.exp";
    fs::create_directory(dir);
    for (const std::string& path : {text, empty, dir, m_work.Path() + "/missing.exp"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(zip::IsArchive(path));
        EXPECT_FALSE(zip::VerifyArchive(path));
        EXPECT_EQ(Expand(path, kPassword), ExpandStatus::NotArchive);
        ExpectNothingLeft();
    }
}

TEST_F(ZipArchiveTest, EmptyArchiveIsAnArchiveButFailsVerification) {
    const Bytes bytes = EmptyZip();
    ASSERT_EQ(FirstEntry(bytes).entries, 0);
    const std::string path = Save("empty.exp", bytes);
    EXPECT_TRUE(zip::IsArchive(path));
    EXPECT_FALSE(zip::VerifyArchive(path));
    EXPECT_EQ(Expand(path, kPassword), ExpandStatus::MemberMissing);
    ExpectNothingLeft();
}

struct DamageCase {
    Damage damage;
    Encryption encryption;
    bool afterAnother = false;  // the stream is the second of two members
};

class DamagedZipTest : public ZipArchiveTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedZipTest, FailsVerificationAndLeavesNoFile) {
    const DamageCase c = GetParam();
    std::vector<Member> members{{kMember, StreamBytes()}};
    if (c.afterAnother) members.insert(members.begin(), Member{"readme.txt", "first member"});
    const std::string path = Save("damaged.exp", Damaged(WriteZip(members, c.encryption, kPassword), c.damage));

    // Still a zip file by its end record or by the local header at its start.
    EXPECT_TRUE(zip::IsArchive(path));
    EXPECT_FALSE(zip::VerifyArchive(path));
    EXPECT_EQ(Expand(path, kPassword), ExpandStatus::Damaged);
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedZipTest,
    ::testing::Values(
        // A plain entry's data is checked against its CRC while verifying.
        DamageCase{Damage::FlipData, Encryption::None},
        // A cut file has lost its central directory.
        DamageCase{Damage::Truncate, Encryption::None}, DamageCase{Damage::Truncate, Encryption::Aes256},
        DamageCase{Damage::Truncate, Encryption::ZipCrypto},
        DamageCase{Damage::BreakCentralDirectory, Encryption::Aes256},
        DamageCase{Damage::BreakCentralDirectory, Encryption::None},
        DamageCase{Damage::BreakLocalHeader, Encryption::Aes256},
        DamageCase{Damage::BreakLocalHeader, Encryption::ZipCrypto},
        // libarchive would list only the first member and stop without complaint.
        DamageCase{Damage::BreakLastDirectoryRecord, Encryption::Aes256, true},
        DamageCase{Damage::BreakLastDirectoryRecord, Encryption::None, true}),
    [](const auto& info) {
        return std::string(ToString(info.param.damage)) + "_" + ToString(info.param.encryption);
    });

// ---- Archives in memory ----

// Archives of every kind: sound, damaged, empty, missing their member, opened with a wrong
// password, too large, or no zip at all.
struct ArchiveCase {
    std::string name;
    Bytes archive;
    std::string password = kPassword;
    zip::ExpandLimits limits{};
};

std::vector<ArchiveCase> ArchiveCases() {
    const std::vector<Member> stream{{kMember, StreamBytes()}};
    const std::string zeros(4 << 20, '\0');
    std::vector<ArchiveCase> cases = {
        {"aes", WriteZip(stream, Encryption::Aes256, kPassword)},
        {"zipcrypto", WriteZip(stream, Encryption::ZipCrypto, kPassword)},
        {"plain", WriteZip({{"readme.txt", "first"}, {kMember, "x"}}, Encryption::None, kPassword)},
        {"wrong password", WriteZip(stream, Encryption::Aes256, kPassword), "wrong"},
        {"no password", WriteZip(stream, Encryption::ZipCrypto, kPassword), ""},
        {"missing member", WriteZip({{"other.dat", "x"}}, Encryption::Aes256, kPassword)},
        {"empty", EmptyZip()},
        {"bomb", WriteZip({{kMember, zeros}}, Encryption::None, kPassword), kPassword, {uint64_t{1} << 40, 10, 0, 0}},
        {"not an archive", Bytes{'n', 'o', 't', ' ', 'z', 'i', 'p'}},
        {"nothing", Bytes{}},
    };
    for (Damage d : {Damage::FlipData, Damage::Truncate, Damage::BreakCentralDirectory, Damage::BreakLocalHeader})
        cases.push_back({ToString(d), Damaged(WriteZip(stream, Encryption::None, kPassword), d)});
    cases.push_back({"broken last record",
                     Damaged(WriteZip({{"readme.txt", "first"}, {kMember, "x"}}, Encryption::Aes256, kPassword),
                             Damage::BreakLastDirectoryRecord)});
    return cases;
}

// An archive read from memory answers as its file does, and expands to the same bytes.
TEST_F(ZipArchiveTest, AnArchiveInMemoryReadsAsItsFile) {
    for (const ArchiveCase& c : ArchiveCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = Save("archive.exp", c.archive);
        const zip::MemoryArchive memory{c.archive.data(), c.archive.size()};
        EXPECT_EQ(zip::IsArchive(memory), zip::IsArchive(path));
        EXPECT_EQ(zip::VerifyArchive(memory), zip::VerifyArchive(path));
        const ExpandStatus fromFile = zip::ExpandMember(path, kMember, c.password, m_out.Path(), c.limits);
        std::string fileBytes;
        if (fromFile == ExpandStatus::Ok) {
            fileBytes = ReadFileBytes(Expanded());
            fs::remove(Expanded());
        }
        EXPECT_EQ(zip::ExpandMember(memory, kMember, c.password, m_out.Path(), c.limits), fromFile);
        if (fromFile == ExpandStatus::Ok) {
            EXPECT_TRUE(ReadFileBytes(Expanded()) == fileBytes);
            fs::remove(Expanded());
        }
        ExpectNothingLeft();
    }
}

// A member expanded into memory answers as its expansion into a file does, with the same bytes,
// from a file, a descriptor or memory; the bytes are there only on Ok.
TEST_F(ZipArchiveTest, AMemberExpandedIntoMemoryIsItsFilesBytes) {
    for (const ArchiveCase& c : ArchiveCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = Save("archive.exp", c.archive);
        const ExpandStatus fromFile = zip::ExpandMember(path, kMember, c.password, m_out.Path(), c.limits);
        std::string fileBytes;
        if (fromFile == ExpandStatus::Ok) {
            fileBytes = ReadFileBytes(Expanded());
            fs::remove(Expanded());
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const zip::MemoryArchive memory{c.archive.data(), c.archive.size()};
        for (int source = 0; source < 3; ++source) {
            SCOPED_TRACE(source);
            std::vector<unsigned char> bytes{'o', 'l', 'd'};
            const ExpandStatus status =
                source == 0   ? zip::ExpandMember(path, kMember, c.password, UINT64_MAX, bytes, c.limits)
                : source == 1 ? zip::ExpandMember(fd, kMember, c.password, UINT64_MAX, bytes, c.limits)
                              : zip::ExpandMember(memory, kMember, c.password, UINT64_MAX, bytes, c.limits);
            EXPECT_EQ(status, fromFile);
            EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == fileBytes);
        }
        ::close(fd);
        ExpectNothingLeft();
    }
}

// ---- Output directory and member name ----

TEST_F(ZipArchiveTest, UnwritableDirectoryAndBadMemberNames) {
    const std::string path = Save("a.exp", WriteZip({{kMember, "x"}}, Encryption::Aes256, kPassword));
    EXPECT_EQ(zip::ExpandMember(path, kMember, kPassword, m_out.Path() + "/no-such-dir"), ExpandStatus::WriteFailed);
    EXPECT_EQ(zip::ExpandMember(path, kMember, kPassword, ""), ExpandStatus::WriteFailed);
    // A directory where the member should go cannot be replaced.
    fs::create_directory(Expanded());
    EXPECT_EQ(Expand(path, kPassword), ExpandStatus::WriteFailed);
    EXPECT_TRUE(fs::is_directory(Expanded()));
    EXPECT_THAT(Listing(m_out.Path()), ElementsAre(kMember));

    for (const char* bad : {"", ".", "..", "../quillmar.dat", "sub/quillmar.dat"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(zip::ExpandMember(path, bad, kPassword, m_out.Path()), std::invalid_argument);
    }
}

// ---- Expansion limits ----

TEST(ExpandLimitsTest, AllowedSizeFollowsRatioFloorAndMaximum) {
    const zip::ExpandLimits limits{/*maxBytes*/ 10000, /*maxRatio*/ 20, /*ratioFloor*/ 1000, /*minMargin*/ 0};
    struct Case {
        uint64_t archive, allowed;
    } cases[] = {
        {0, 1000},      // the floor
        {10, 1000},     // the ratio allows less than the floor
        {100, 2000},    // the ratio
        {500, 10000},   // the ratio allows exactly the maximum
        {501, 10000},   // capped by the maximum
        {UINT64_MAX / 3, 10000},  // no overflow in the ratio
    };
    for (const Case& c : cases) EXPECT_EQ(limits.AllowedFor(c.archive), c.allowed) << c.archive;
}

// Patches the first entry's uncompressed size (central directory, and the local header when it
// carries sizes) to a smaller value than the data really expands to.
Bytes UnderstateSize(Bytes zip, uint32_t size) {
    const EntryLayout e = FirstEntry(zip);
    auto put32 = [&](uint64_t at) {
        for (int i = 0; i < 4; ++i) zip.at(at + i) = static_cast<unsigned char>(size >> (8 * i));
    };
    put32(e.cdOffset + 24);
    if ((e.flags & 0x08) == 0) put32(e.localOffset + 22);
    return zip;
}

class ExpandLimitTest : public ZipArchiveTest, public ::testing::WithParamInterface<Encryption> {
protected:
    struct Sized {
        const char* name;
        Bytes archive;
    };
    // The archive as written, and with its member's stated size lowered to 1000 bytes.
    static std::vector<Sized> StatedAndUnderstated(const Bytes& zip) {
        return {{"stated", zip}, {"understated", UnderstateSize(zip, 1000)}};
    }
};

// A member expanding far beyond its archive stops with TooLarge, whether its stated size says so
// up front or lies and the bytes show it while they are written; nothing is left behind.
TEST_P(ExpandLimitTest, BombsStopBeforeTheirBytesAreWritten) {
    const std::string zeros(4 << 20, '\0');  // deflates to a few kilobytes
    const Bytes zip = WriteZip({{kMember, zeros}}, GetParam(), kPassword);
    ASSERT_LT(zip.size(), 64u << 10);
    // A ratio of 10 allows well under a megabyte for this archive.
    const zip::ExpandLimits limits{uint64_t{1} << 40, 10, 0, 0};
    for (const Sized& c : StatedAndUnderstated(zip)) {
        SCOPED_TRACE(c.name);
        const std::string path = Save("bomb.exp", c.archive);
        EXPECT_EQ(zip::ExpandMember(path, kMember, kPassword, m_out.Path(), limits), ExpandStatus::TooLarge);
        ExpectNothingLeft();
        // The default limits let the same member through: four megabytes are under their floor.
        if (std::string(c.name) == "stated") {
            EXPECT_EQ(Expand(path, kPassword), ExpandStatus::Ok);
            EXPECT_EQ(fs::file_size(Expanded()), zeros.size());
            fs::remove(Expanded());
        }
    }
}

// A member beyond the bytes allowed in memory is TooLarge, whether its stated size says so or
// lies and its bytes show it; one of exactly that size fits.
TEST_P(ExpandLimitTest, AMemberBeyondTheBytesAllowedInMemoryIsTooLarge) {
    const std::string data = StreamBytes();
    const Bytes zip = WriteZip({{kMember, data}}, GetParam(), kPassword);
    for (const Sized& c : StatedAndUnderstated(zip)) {
        SCOPED_TRACE(c.name);
        const std::string path = Save("a.exp", c.archive);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(zip::ExpandMember(path, kMember, kPassword, data.size() - 1, bytes), ExpandStatus::TooLarge);
        EXPECT_TRUE(bytes.empty());
    }
    std::vector<unsigned char> bytes;
    ASSERT_EQ(zip::ExpandMember(Save("a.exp", zip), kMember, kPassword, data.size(), bytes), ExpandStatus::Ok);
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == data);
}

// A member that would leave less free space than its margin stops with NoSpace before its
// first byte is written, and leaves nothing.
TEST_P(ExpandLimitTest, TooLittleFreeSpaceStopsTheExpansion) {
    const std::string path = Save("a.exp", WriteZip({{kMember, StreamBytes()}}, GetParam(), kPassword));
    zip::ExpandLimits limits;
    limits.minMargin = UINT64_MAX / 2;  // more than any file system has free
    EXPECT_EQ(zip::ExpandMember(path, kMember, kPassword, m_out.Path(), limits), ExpandStatus::NoSpace);
    ExpectNothingLeft();
}

// The room asked for follows the member's stated size: with the file system's free space just
// above what a small member needs, the small one expands and a large one stops untouched.
TEST_P(ExpandLimitTest, TheRoomAskedForIsTheStatedSizeAndAMargin) {
    const std::string small = Save("small.exp", WriteZip({{kMember, std::string(2048, 's')}}, GetParam(), kPassword));
    const std::string large =
        Save("large.exp", WriteZip({{kMember, std::string(48u << 20, '\0')}}, GetParam(), kPassword));
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(m_out.Path().c_str(), &vfs), 0);
    const uint64_t free = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    ASSERT_GT(free, uint64_t{64} << 20) << "too little free space to run this test";
    // What else runs here may take or give back a few megabytes meanwhile.
    zip::ExpandLimits limits;
    limits.minMargin = free - (uint64_t{24} << 20);
    EXPECT_EQ(zip::ExpandMember(large, kMember, kPassword, m_out.Path(), limits), ExpandStatus::NoSpace);
    ExpectNothingLeft();
    EXPECT_EQ(zip::ExpandMember(small, kMember, kPassword, m_out.Path(), limits), ExpandStatus::Ok);
    EXPECT_EQ(fs::file_size(Expanded()), 2048u);
}

// The default margin: a small member needs little room beside it, even where a few tens of MB are free; a
// large one asks for its size and a sixteenth more.
TEST(ExpandLimitsTest, TheDefaultMarginIsSmallForSmallMembers) {
    const zip::ExpandLimits limits;
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    struct Case {
        uint64_t free, stated;
        bool room;
    } cases[] = {
        {50 * kMiB, 2048, true},         // far below 64 MB free, a 2 KB member still fits
        {kMiB + 2048, 2048, true},       // exactly the member and the least margin
        {kMiB + 2047, 2048, false},
        {kMiB, 0, true},                 // a member of unknown size asks for the margin only
        {1024 * kMiB, 960 * kMiB, true}, // 960 MB and a sixteenth of it (60 MB)
        {1019 * kMiB, 960 * kMiB, false},
        {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.free) + " free, " + std::to_string(c.stated) + " stated");
        EXPECT_EQ(zip::ExpandLimits::HasRoom(c.free, c.stated, limits.MarginFor(c.stated)), c.room);
    }
    EXPECT_EQ(zip::ExpandLimits::HasRoom(UINT64_MAX, UINT64_MAX, 1), false);
}

INSTANTIATE_TEST_SUITE_P(Ciphers, ExpandLimitTest,
                         ::testing::Values(Encryption::None, Encryption::Aes256, Encryption::ZipCrypto),
                         [](const auto& info) { return std::string(ToString(info.param)); });

// ---- Archives made by 7-Zip ----

bool HaveProgram(const std::string& name) {
    const char* p = std::getenv("PATH");
    std::string rest = p ? p : "";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string dir = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

class SevenZipTest : public ZipArchiveTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SevenZipTest, ArchiveMadeBy7zExpands) {
    if (!HaveProgram("7z")) GTEST_SKIP() << "7z is not installed";
    const std::string data = StreamBytes();
    const std::string src = m_work.Path() + "/src";
    fs::create_directory(src);
    WriteFileBytes(src + "/" + kMember, data);
    const std::string archive = m_work.Path() + "/7z.exp";
    const std::string cmd = "cd '" + src + "' && 7z a -tzip -p" + kPassword + " -mem=" + GetParam() + " '" +
                            archive + "' " + kMember + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    ASSERT_TRUE(zip::IsArchive(archive));
    EXPECT_TRUE(zip::VerifyArchive(archive));
    EXPECT_EQ(Expand(archive, ""), ExpandStatus::WrongPassword);
    EXPECT_THAT(Expand(archive, "QUILL-PASS-1"), AnyOf(ExpandStatus::WrongPassword, ExpandStatus::Damaged));
    ExpectNothingLeft();
    ASSERT_EQ(Expand(archive, kPassword), ExpandStatus::Ok);
    EXPECT_TRUE(ReadFileBytes(Expanded()) == data);
}

INSTANTIATE_TEST_SUITE_P(Methods, SevenZipTest, ::testing::Values("AES256", "ZipCrypto"));

// ---- The sample export files ----

class SampleFileTest : public ZipArchiveTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string SamplePath() const { return std::string(FERRUND_TEST_DATA_DIR) + "/samples/" + GetParam(); }
};

TEST_P(SampleFileTest, ExpandsWithItsPassword) {
    const std::string path = SamplePath();
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(zip::IsArchive(path));
    EXPECT_TRUE(zip::VerifyArchive(path));

    // These files never change, so the quick password check decides for certain here.
    for (const char* wrong : {"", "quill-pass-1", "QUILL-PASS-1"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(Expand(path, wrong), ExpandStatus::WrongPassword);
        ExpectNothingLeft();
    }

    ASSERT_EQ(Expand(path, kPassword), ExpandStatus::Ok);
    const std::string stream = ReadFileBytes(Expanded());
    // The stream opens with the maker signature and the "[HEADER]" token, each an archive
    // string with a one-byte length, and ends with the end token.
    const std::string head = "\x19VANTORELL QUENMARLOW LTD.\x08[HEADER]";
    EXPECT_EQ(stream.substr(0, head.size()), head);
    const std::string tail = "\x05[END]";
    ASSERT_GT(stream.size(), head.size() + tail.size());
    EXPECT_EQ(stream.substr(stream.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleFileTest,
                         ::testing::Values("well-core-2016.exp", "well-core-7.0-zipcrypto.exp", "well-views-2016.exp"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
