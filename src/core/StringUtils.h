#pragma once
// Small text helpers used everywhere to build names and texts:
// - positional formatters: every "{0}" is replaced by the first argument, then every "{1}"
//   by the second, and so on ("data/levels/level_{0}.tmx", "{0} ({1}/{2})"). The token is
//   always three characters, so indexes 0 to 9 exist. A value inserted for "{0}" that
//   itself holds "{1}" is replaced in turn by the next argument; a value is never searched
//   for its own token.
// - number to text, wide to UTF-8 (from core/WideString.h), and a few wide-string and
//   splitting utilities.

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/WideString.h"

namespace StringUtilsDetail {

// The text a value is written as: plain decimal for numbers, strings as they are, narrow
// zero-terminated strings widened character by character into wide text.
inline std::string ValueText(const std::string& s) { return s; }
inline std::string ValueText(const char* s) { return s ? std::string(s) : std::string(); }
template <typename T>
requires std::is_arithmetic_v<T> std::string ValueText(T value) {
    std::ostringstream out;
    out << +value;
    return out.str();
}

inline std::wstring Widen(const char* s, size_t n) {
    std::wstring out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(s[i])));
    return out;
}
inline std::wstring ValueWText(const std::wstring& s) { return s; }
inline std::wstring ValueWText(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(); }
inline std::wstring ValueWText(const char* s) { return s ? Widen(s, std::strlen(s)) : std::wstring(); }
inline std::wstring ValueWText(const std::string& s) { return Widen(s.data(), s.size()); }
template <typename T>
requires std::is_arithmetic_v<T> std::wstring ValueWText(T value) {
    std::wostringstream out;
    out << +value;
    return out.str();
}

template <typename S>
void ReplaceToken(int k, S& text, const S& value) {
    using Char = typename S::value_type;
    const Char token[3] = {Char('{'), Char('0' + k), Char('}')};
    const S tok(token, 3);
    size_t p = text.find(tok);
    while (p != S::npos) {
        text.replace(p, 3, value);
        p = text.find(tok, p + value.size());
    }
}

}  // namespace StringUtilsDetail

// One replace step: every "{k}" of `text` becomes the value's text (k is 0..9).
template <typename T>
void ReplacePlaceholder(int k, std::string& text, const T& value) {
    StringUtilsDetail::ReplaceToken(k, text, StringUtilsDetail::ValueText(value));
}
template <typename T>
void ReplacePlaceholderW(int k, std::wstring& text, const T& value) {
    StringUtilsDetail::ReplaceToken(k, text, StringUtilsDetail::ValueWText(value));
}

// A copy of `format` with "{0}" replaced by the first argument, then "{1}" by the second...
template <typename... Args>
std::string FormatString(const std::string& format, const Args&... args) {
    static_assert(sizeof...(Args) <= 10, "placeholders run from {0} to {9}");
    std::string text = format;
    int k = 0;
    (ReplacePlaceholder(k++, text, args), ...);
    return text;
}

// The same for a wide format; narrow string arguments are widened character by character.
template <typename... Args>
std::wstring FormatWString(const std::wstring& format, const Args&... args) {
    static_assert(sizeof...(Args) <= 10, "placeholders run from {0} to {9}");
    std::wstring text = format;
    int k = 0;
    (ReplacePlaceholderW(k++, text, args), ...);
    return text;
}

// The value written in fixed notation with the given precision (callers pass -1); for
// integers the plain decimal text.
template <typename T>
std::string ToString(T value, int precision) {
    std::ostringstream out;
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(precision);
    out << +value;
    return out.str();
}
template <typename T>
std::wstring ToWString(T value, int precision) {
    std::wostringstream out;
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(precision);
    out << +value;
    return out.str();
}

// Wide text to UTF-8 (core/WideString.h).
using Core::WideToUtf8;

namespace Core {

// Every non-overlapping occurrence of `from`, left to right, replaced by `to`; inserted
// text is never scanned again. An empty `from` leaves the text unchanged.
std::string StringReplaceAll(const std::string& text, const std::string& from, const std::string& to);
std::wstring WStringReplaceAll(const std::wstring& text, const std::wstring& from, const std::wstring& to);

// Whether `text` begins with `prefix` (an empty prefix: true). With ignoreCase the ASCII
// letters a-z compare equal to A-Z.
bool WStringStartsWith(const std::wstring& text, const std::wstring& prefix, bool ignoreCase);

// The text after the prefix when the text begins with it; otherwise the text unchanged.
std::wstring WStringStripPrefix(const std::wstring& text, const std::wstring& prefix);

// Splits at `delimiter`, keeping empty pieces. maxSplits limits the cuts (negative: no
// limit; 0: no pieces at all). A text without the delimiter (or an empty delimiter) gives
// the whole text as one piece.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter, int maxSplits);

// The formatters are reachable as Core:: names too.
using ::FormatString;
using ::FormatWString;
using ::ReplacePlaceholder;
using ::ReplacePlaceholderW;
using ::ToString;
using ::ToWString;

}  // namespace Core
