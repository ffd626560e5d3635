/*
 * Counts UTF-8 characters as the bytes that are not continuation bytes (10xxxxxx), so every cut
 * falls on the start of a character; the case helpers work byte by byte.
 */
#include "platform/types.h"

#include <algorithm>
#include <cctype>

static bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

// Bytes of the first n characters.
static size_t Utf8PrefixBytes(const std::string& s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
            // Answers the byte offset where character n+1 starts: "é" takes two bytes, so n = 1 on
            // "éa" gives 2.
            if (chars == n) return i;
            ++chars;
        }
    }
    // A text of at most n characters is kept whole.
    return s.size();
}

std::string Utf8Left(const std::string& s, size_t n) { return s.substr(0, Utf8PrefixBytes(s, n)); }

void Utf8Cut(std::string& s, size_t n) {
    // Most texts are shorter in bytes than the width in characters.
    if (s.size() > n) s.resize(Utf8PrefixBytes(s, n));
}

std::string ToUpper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string ToLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool Contains(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }
