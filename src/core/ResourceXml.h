#pragma once
// Small XML helpers shared by the resource list readers (all files are read whole and
// parsed in place with rapidxml).

#include <string>
#include <vector>

#include <rapidxml.hpp>

#include "platform/os/XmlDepth.h"

namespace Core {

// Value of attribute `name` (case-sensitive); empty when absent.
std::string XmlAttr(const rapidxml::xml_node<>* node, const char* name);

// True when the attribute exists (whatever its value).
bool XmlHasAttr(const rapidxml::xml_node<>* node, const char* name);

// The number at the start of `text` as the C library reads a decimal integer: leading
// blanks skipped, optional sign, digits up to the first other character; 0 when there
// are none. Values beyond the int range are clamped.
int ParseLeadingInt(const std::string& text);

// The nesting check every reader runs before parsing (see platform/os/XmlDepth.h).
using Os::kMaxXmlDepth;
using Os::XmlDepthWithinLimit;

// Parses `text` in place like doc.parse<0>, after the depth check; a text nested too
// deeply throws rapidxml::parse_error("elements nested too deeply").
void ParseXml(rapidxml::xml_document<>& doc, char* text);

// Reads a list file whole (`ReadFileToBuffer`, which reports a missing file) and parses it
// into `doc`. A parse error prints the parser's message, then the file's path (the parser
// names no file); false on either failure.
bool ReadXmlListFile(std::vector<char>& buffer, rapidxml::xml_document<>& doc, const std::string& path);

// Reads an XML data file whole (through the path resolver) and parses it in place into `doc`
// (`text` keeps the bytes the nodes point into). A missing file prints "cannot open file
// <path>", a parse error "Error parsing xml : <message> \n"; false then.
bool ReadXmlDataFile(std::string& text, rapidxml::xml_document<>& doc, const std::string& path);

// The element (with its attributes and children) written out as XML text.
std::string XmlToString(const rapidxml::xml_node<>* node);

}  // namespace Core
