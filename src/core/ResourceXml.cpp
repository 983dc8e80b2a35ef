/*
 * Turns XML text into a rapidxml tree and back into text. Both file readers load the whole file
 * and pass it through ParseXml, so an over-deep text and a malformed one reach the same catch
 * block as a parse_error. Parsing happens in place: names and values in the tree point into the
 * caller's buffer, which must stay alive and unchanged while the document is used. Failures are
 * logged with the path and returned as false.
 */
#include "core/ResourceXml.h"

#include "core/Log.h"
#include "core/Resources.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Core {

// A null node, an absent attribute and an empty one give the same empty string; XmlHasAttr
// separates the last two.
std::string XmlAttr(const rapidxml::xml_node<>* node, const char* name) {
    if (!node) return {};
    const rapidxml::xml_attribute<>* a = node->first_attribute(name);
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

bool XmlHasAttr(const rapidxml::xml_node<>* node, const char* name) {
    return node && node->first_attribute(name) != nullptr;
}

// strtol saturates at the limits of long, so a number too big even for long still ends at INT_MAX
// or INT_MIN. "12abc" gives 12, "abc" gives 0.
int ParseLeadingInt(const std::string& text) {
    errno = 0;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void ParseXml(rapidxml::xml_document<>& doc, char* text) {
    // The check has to come first because rapidxml descends into nested elements by recursion, and
    // deep nesting would use up the stack.
    if (!XmlDepthWithinLimit(text)) throw rapidxml::parse_error("elements nested too deeply", text);
    doc.parse<0>(text);
}

namespace {

void AppendEscaped(std::string& out, const char* s, size_t n, bool attribute) {
    for (size_t i = 0; i < n; ++i) {
        switch (s[i]) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            // Quotes need escaping only inside attributes, since Print delimits those with double
            // quotes.
            case '"':
                if (attribute) {
                    out += "&quot;";
                    break;
                }
                [[fallthrough]];
            default:
                out += s[i];
        }
    }
}

// Writes the node and its subtree depth first. CDATA comes out as escaped plain text; comments,
// declarations and other kinds are dropped.
void Print(std::string& out, const rapidxml::xml_node<>* node, int depth) {
    if (depth > 64) return;  // far deeper than any list file; keeps hostile input bounded
    switch (node->type()) {
        case rapidxml::node_data:
        case rapidxml::node_cdata:
            AppendEscaped(out, node->value(), node->value_size(), false);
            return;
        case rapidxml::node_element:
            break;
        default:
            return;
    }
    out += '<';
    out.append(node->name(), node->name_size());
    for (auto* a = node->first_attribute(); a; a = a->next_attribute()) {
        out += ' ';
        out.append(a->name(), a->name_size());
        out += "=\"";
        AppendEscaped(out, a->value(), a->value_size(), true);
        out += '"';
    }
    if (!node->first_node() && node->value_size() == 0) {
        out += "/>";
        return;
    }
    out += '>';
    // The parser stores an element's text both as its value and as a data child. For <a>hi</a>
    // writing both would give "hihi", so the value is used only when there are no children.
    if (!node->first_node()) AppendEscaped(out, node->value(), node->value_size(), false);
    for (auto* c = node->first_node(); c; c = c->next_sibling()) Print(out, c, depth + 1);
    out += "</";
    out.append(node->name(), node->name_size());
    out += '>';
}

bool HasElement(const rapidxml::xml_document<>& doc) {
    for (const rapidxml::xml_node<>* n = doc.first_node(); n; n = n->next_sibling())
        if (n->type() == rapidxml::node_element) return true;
    return false;
}

}  // namespace

std::string XmlToString(const rapidxml::xml_node<>* node) {
    std::string out;
    if (node) Print(out, node, 0);
    return out;
}

bool ReadXmlListFile(std::vector<char>& buffer, rapidxml::xml_document<>& doc, const std::string& path) {
    // ReadFileToBuffer appends while parsing starts at the buffer's first byte, so the buffer must
    // arrive empty.
    if (!ReadFileToBuffer(buffer, path)) return false;
    try {
        ParseXml(doc, buffer.data());
    } catch (const rapidxml::parse_error& e) {
        LogFault("%s\n", e.what());
        LogFault("Could not read %s\n", path.c_str());
        doc.clear();  // a half-parsed document offers nothing
        return false;
    }
    // An empty file parses without error, so it is caught here.
    if (!HasElement(doc)) {
        LogFault("Could not read %s : no element in it\n", path.c_str());
        return false;
    }
    return true;
}

bool ReadXmlDataFile(std::string& text, rapidxml::xml_document<>& doc, const std::string& path) {
    const ContentRead read = ReadContentFile(path, kMaxTextFileBytes, text);
    if (read != ContentRead::Ok) {
        // A refused file has already been logged by ReadContentFile.
        if (read == ContentRead::Missing) LogFault("cannot open file %s\n", path.c_str());
        return false;
    }
    text.push_back('\0');
    try {
        ParseXml(doc, text.data());
    } catch (const rapidxml::parse_error& e) {
        LogFault("Error parsing xml : %s \n", e.what());
        LogFault("Could not read %s\n", path.c_str());
        doc.clear();
        return false;
    }
    // Unlike ReadXmlListFile, a document without any element is accepted, so callers must expect
    // no first node.
    return true;
}

}  // namespace Core
