/*
 * Replaces, compares and splits text without changing its arguments; the narrow and wide replacers
 * share one template, so both follow the same rules.
 */
#include "core/StringUtils.h"

namespace Core {

namespace {
template <typename S>
S StringUtilsReplaceAll(const S& text, const S& from, const S& to) {
    // An empty `from` would match at `start` again and again without moving it, so the loop would
    // never end.
    if (from.empty()) return text;
    S out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t p = text.find(from); p != S::npos; p = text.find(from, start)) {
        out.append(text, start, p - start);
        out.append(to);
        // Continues after the match in the source: "aaa" with "aa" to "b" gives "ba".
        start = p + from.size();
    }
    out.append(text, start, S::npos);
    return out;
}
}  // namespace

std::string StringReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    return StringUtilsReplaceAll(text, from, to);
}

std::wstring WStringReplaceAll(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    return StringUtilsReplaceAll(text, from, to);
}

namespace {
// Works on its own copy; characters outside a-z, accented letters included, stay as they are.
std::wstring UpperAscii(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return s;
}
}  // namespace

bool WStringStartsWith(const std::wstring& text, const std::wstring& prefix, bool ignoreCase) {
    if (ignoreCase) return UpperAscii(text).starts_with(UpperAscii(prefix));
    return text.starts_with(prefix);
}

std::wstring WStringStripPrefix(const std::wstring& text, const std::wstring& prefix) {
    if (!prefix.empty() && text.starts_with(prefix)) return text.substr(prefix.size());
    return text;
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter, int maxSplits) {
    std::vector<std::string> pieces;
    if (maxSplits == 0) return pieces;
    size_t start = 0;
    if (!delimiter.empty()) {
        int cutsLeft = maxSplits;
        for (size_t p = text.find(delimiter); p != std::string::npos && cutsLeft != 0;
             p = text.find(delimiter, start)) {
            pieces.push_back(text.substr(start, p - start));
            start = p + delimiter.size();
            // A negative limit is never counted down, so it cannot reach the 0 that stops the
            // loop.
            if (cutsLeft > 0) --cutsLeft;
        }
    }
    // The uncut rest: "a,b,c" with one cut gives "a" and "b,c"; a trailing delimiter gives an
    // empty last piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace Core
