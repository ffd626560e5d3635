// The key a password derives for an AES member, kept for the run. libarchive asks nettle for it
// with a thousand rounds of HMAC-SHA1, which cost more than everything else an input does; the
// archives of a run mostly keep the salt of the one they were mutated from. This definition
// comes before nettle's in the process, so it answers a key derived before and asks nettle for
// any other: libarchive gets the same bytes either way.
#include "fuzz_env.h"

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

using DeriveFn = void (*)(size_t, const uint8_t*, unsigned, size_t, const uint8_t*, size_t, uint8_t*);

// Enough for every salt a run meets; past it the table starts again.
constexpr size_t kMaxKeys = 4096;

void Append(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

}  // namespace

extern "C" void nettle_pbkdf2_hmac_sha1(size_t keyLength, const uint8_t* key, unsigned iterations, size_t saltLength,
                                        const uint8_t* salt, size_t length, uint8_t* dst) {
    static const auto derive = reinterpret_cast<DeriveFn>(dlsym(RTLD_NEXT, "nettle_pbkdf2_hmac_sha1"));
    if (!derive) fuzzenv::Violated("nettle's key derivation cannot be found");
    struct Key {
        std::string bytes;
        int reuses = 0;  // the second derives it again and compares
    };
    static std::unordered_map<std::string, Key> known;

    std::string id;
    for (size_t n : {keyLength, saltLength, length, static_cast<size_t>(iterations)}) Append(id, &n, sizeof n);
    Append(id, key, keyLength);
    Append(id, salt, saltLength);
    if (auto it = known.find(id); it != known.end()) {
        Key& k = it->second;
        if (++k.reuses == 2) {
            // A key kept wrongly would only show as a wrong password, which is no finding: one
            // reuse derives it once more. The second, not the first: an input asks for its key
            // twice, and most inputs, with their fresh salts, are never run again.
            derive(keyLength, key, iterations, saltLength, salt, length, dst);
            if (std::memcmp(dst, k.bytes.data(), length) != 0) fuzzenv::Violated("a kept AES key differs from nettle's");
        }
        std::memcpy(dst, k.bytes.data(), length);
        return;
    }
    derive(keyLength, key, iterations, saltLength, salt, length, dst);
    if (known.size() >= kMaxKeys) known.clear();
    known.emplace(std::move(id), Key{std::string(reinterpret_cast<const char*>(dst), length)});
}
