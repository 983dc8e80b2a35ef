#pragma once
// The XML parser descends one level of recursion per nested element, so a hostile file of a
// few hundred kilobytes could exhaust the stack. Every reader of outside XML checks the
// nesting first, with this scan that needs no parser.

namespace Os {

inline constexpr int kMaxXmlDepth = 512;

// True when no element of the zero-terminated text lies deeper than kMaxXmlDepth. Comments,
// CDATA sections and declarations are skipped; quoted attribute values may hold '>'.
bool XmlDepthWithinLimit(const char* text);

}  // namespace Os
