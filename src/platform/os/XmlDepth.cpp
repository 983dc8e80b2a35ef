/*
 * Bounds the nesting of XML text in one pass over its characters. An opening tag raises the depth,
 * a closing tag lowers it and a self-closing one leaves it alone.
 */
#include "platform/os/XmlDepth.h"

#include <cstring>

namespace Os {

bool XmlDepthWithinLimit(const char* text) {
    int depth = 0;
    const char* p = text;
    while (*p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (p[1] == '!' || p[1] == '?') {
            // Comments, CDATA, declarations: skip to their end without counting.
            const char* end = p[1] == '!' && p[2] == '-' && p[3] == '-'               ? std::strstr(p + 4, "-->")
                              : p[1] == '!' && std::strncmp(p + 2, "[CDATA[", 7) == 0 ? std::strstr(p + 9, "]]>")
                                                                                      : std::strchr(p + 1, '>');
            if (!end) return true;  // unterminated: the parser reports it
            // For a comment this lands on the "->" left of "-->", which the loop then passes as
            // plain text.
            p = end + 1;
            continue;
        }
        const bool closing = p[1] == '/';
        // Walk the tag, stepping over quoted attribute values.
        ++p;
        char quote = 0;
        const char* last = nullptr;
        while (*p && (quote || *p != '>')) {
            if (quote) {
                if (*p == quote) quote = 0;
            } else if (*p == '"' || *p == '\'') {
                quote = *p;
            }
            last = p;
            ++p;
        }
        // In <a/> the last character is the slash; in <a b="/"> it is the quote, so that tag
        // counts as opening.
        const bool selfClosing = last && *last == '/' && !closing;
        if (closing) {
            // Stray closing tags stop at zero; a negative depth would let later elements nest
            // beyond the limit.
            if (depth > 0) --depth;
        } else if (!selfClosing && ++depth > kMaxXmlDepth) {
            return false;
        }
        if (*p) ++p;
    }
    return true;
}

}  // namespace Os
