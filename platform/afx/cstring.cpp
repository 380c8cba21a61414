/*
 * Implements CString's non-inline operations on its std::string: two-pass printf formatting,
 * searching and slicing, replacement, trimming and case mapping. Positions and lengths count bytes
 * of the UTF-8 text. Out-of-range positions give -1 or are clamped rather than failing. Case
 * mapping and trimming use the <cctype> functions byte by byte.
 */
#include "afx/cstring.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
    // A va_list can be walked only once, so a copy is used to measure and the original to write.
    va_list measure;
    va_copy(measure, args);
    // With a null buffer and size 0, vsnprintf writes nothing and answers the length needed; a
    // negative answer means the format failed, and the string is emptied.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        s_.clear();
        return;
    }
    // One extra byte holds the terminator vsnprintf writes; the resize then drops it.
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(length));
    s_ = std::move(out);
}

int CString::CompareNoCase(const char* other) const {
    return strcasecmp(s_.c_str(), other ? other : "");
}

int CString::Find(char c, int start) const {
    // start may equal the length: a char is then not found, while an empty text is found at the
    // length.
    if (start < 0 || start > GetLength()) return -1;
    const auto at = s_.find(c, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const {
    if (start < 0 || start > GetLength()) return -1;
    const auto at = s_.find(text ? text : "", static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char c) const {
    const auto at = s_.rfind(c);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const {
    // Left(10) of "abc" is "abc"; Left(-1) is empty.
    return CString(s_.substr(0, static_cast<std::size_t>(std::clamp(count, 0, GetLength()))));
}

CString CString::Right(int count) const {
    const int n = std::clamp(count, 0, GetLength());
    // Right(2) of "abcde": n is 2, so the substring starts at 3 and gives "de".
    return CString(s_.substr(static_cast<std::size_t>(GetLength() - n)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    // Mid(3, 10) of "abcde": first stays 3 and count is clamped to 2, giving "de".
    count = std::clamp(count, 0, GetLength() - first);
    return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

int CString::Replace(const char* oldText, const char* newText) {
    const std::string from = oldText ? oldText : "";
    const std::string to = newText ? newText : "";
    // An empty search text would match at every position, so nothing is replaced and 0 is
    // answered.
    if (from.empty()) return 0;
    int replaced = 0;
    std::string out;
    std::size_t pos = 0;
    // Each search restarts after the last match, so matches never overlap: replacing "aa" in "aaa"
    // counts 1.
    for (std::size_t at; (at = s_.find(from, pos)) != std::string::npos; pos = at + from.size()) {
        out.append(s_, pos, at - pos).append(to);
        ++replaced;
    }
    // The text after the last match is copied unchanged.
    out.append(s_, pos, std::string::npos);
    s_ = std::move(out);
    return replaced;
}

CString& CString::TrimRight() {
    while (!s_.empty() && std::isspace(static_cast<unsigned char>(s_.back()))) s_.pop_back();
    return *this;
}

CString& CString::TrimLeft() {
    std::size_t n = 0;
    while (n < s_.size() && std::isspace(static_cast<unsigned char>(s_[n]))) ++n;
    s_.erase(0, n);
    return *this;
}

CString& CString::MakeUpper() {
    for (char& c : s_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : s_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}
