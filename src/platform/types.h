#pragma once
// Basic types shared by every layer: text is std::string holding UTF-8.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

using CString = std::string;
using CByteArray = std::vector<unsigned char>;

// Length of a UTF-8 text in characters.
size_t Utf8Length(const std::string& s);
// The first n characters of a UTF-8 text.
std::string Utf8Left(const std::string& s, size_t n);
// The same, cutting the text in place.
void Utf8Cut(std::string& s, size_t n);
std::string ToUpper(std::string s);
std::string ToLower(std::string s);
bool Contains(const std::string& s, const std::string& what);
