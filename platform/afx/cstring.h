// CString: the framework's 8-bit text, a thin value class over std::string.
// Text is UTF-8 where the system says "the system code page". Used by every store and dialog.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
  public:
    CString() = default;
    CString(const char* text) : s_(text ? text : "") {}  // NOLINT: implicit like the original
    CString(std::string text) : s_(std::move(text)) {}   // NOLINT
    CString(const char* text, int length) : s_(text, static_cast<std::size_t>(length)) {}

    operator const char*() const { return s_.c_str(); }  // NOLINT
    const char* GetString() const { return s_.c_str(); }
    const std::string& str() const { return s_; }

    int GetLength() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    char GetAt(int index) const { return s_[static_cast<std::size_t>(index)]; }
    char operator[](int index) const { return GetAt(index); }

    // printf-style formatting into this string.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

    CString& operator=(const char* text) {
        s_ = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other) {
        s_ += other.s_;
        return *this;
    }
    CString& operator+=(const char* text) {
        s_ += text ? text : "";
        return *this;
    }
    CString& operator+=(char c) {
        s_ += c;
        return *this;
    }
    friend CString operator+(CString a, const CString& b) { return a += b; }
    friend CString operator+(CString a, const char* b) { return a += b; }
    friend CString operator+(const char* a, const CString& b) { return CString(a) += b; }
    // Without this, text + 'c' would pick the built-in pointer arithmetic through the
    // conversion to const char*.
    friend CString operator+(CString a, char c) { return a += c; }

    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
    int Compare(const char* other) const { return s_.compare(other ? other : ""); }
    int CompareNoCase(const char* other) const;

    // Index of the first occurrence at or after start, or -1.
    int Find(char c, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char c) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Replaces every occurrence; returns how many were replaced.
    int Replace(const char* oldText, const char* newText);
    CString& TrimRight();
    CString& TrimLeft();
    CString& MakeUpper();
    CString& MakeLower();

  private:
    std::string s_;
};
