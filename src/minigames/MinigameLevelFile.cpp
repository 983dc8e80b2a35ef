#include "minigames/MinigameLevelFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <utility>

#include <rapidxml.hpp>
#include <rapidxml_print.hpp>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/StringUtils.h"
#include "platform/os/Path.h"

namespace {

constexpr const char* kLevelElement = "Level";

// A level file that does not give what its record needs: the parser's (or our) complaint,
// then the file, as the list readers report theirs.
void ReportBrokenLevel(const std::string& path, const std::string& what) {
    Core::LogFault("Error parsing xml : %s \n", what.c_str());
    Core::LogFault("Could not read %s\n", path.c_str());
}

// Whether the text starts with a whole number of the int range after blanks and a sign, as
// a level's values are written (what follows the digits is let be).
bool IsWholeNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    return end != start && errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
}

// Whether the text is a whole number of the int range and nothing else: an optional sign,
// then digits. The value into `value`.
bool IsWholeEntry(const std::string& text, int& value) {
    std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    if (at >= text.size()) return false;
    for (std::size_t i = at; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    errno = 0;
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}

// The entries' names as whole numbers; the others are reported (naming `where` in the file
// at `path`) and left out. The file is still shown without them, so the line says what is
// left out, not that the file could not be read.
std::vector<int> ReadEntries(const std::vector<MinigameLevelElement>& entries, const std::string& path,
                             const std::string& where, int* refused) {
    std::vector<int> list;
    list.reserve(entries.size());
    int left = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        int value = 0;
        if (IsWholeEntry(entries[i].name, value)) {
            list.push_back(value);
            continue;
        }
        ++left;
        Core::LogFault("Level file %s : entry %zu of %s is \"%s\", not a whole number; it is left out\n", path.c_str(),
                       i, where.c_str(), entries[i].name.c_str());
    }
    if (refused) *refused = left;
    return list;
}

// The element with its subtree; the parse has checked the nesting depth, which bounds the
// recursion.
MinigameLevelElement ReadElement(const rapidxml::xml_node<>* node) {
    MinigameLevelElement element;
    // Data and CDATA nodes (stray text) have an empty name and no attributes.
    element.name.assign(node->name(), node->name_size());
    for (const rapidxml::xml_attribute<>* a = node->first_attribute(); a; a = a->next_attribute()) {
        const std::string name(a->name(), a->name_size());
        const std::string text(a->value(), a->value_size());
        element.attributes.emplace_back(name, Core::ParseLeadingInt(text));
        if (!IsWholeNumber(text)) element.unreadable.emplace_back(name, text);
    }
    if (node->type() == rapidxml::node_element) {
        for (const rapidxml::xml_node<>* child = node->first_node(); child; child = child->next_sibling())
            element.children.push_back(ReadElement(child));
    }
    return element;
}

// A node of that type and name with the attributes in their order, built in the document's
// memory pool. The attributes are prepended from the last to the first: appending reads the
// node's last-attribute link, which GCC cannot see set by the first append and warns about.
rapidxml::xml_node<>* BuildNode(rapidxml::xml_document<>& doc, rapidxml::node_type type, const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& attributes) {
    rapidxml::xml_node<>* node =
        doc.allocate_node(type, doc.allocate_string(name.c_str(), name.size()), nullptr, name.size());
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
        node->prepend_attribute(doc.allocate_attribute(doc.allocate_string(it->first.c_str(), it->first.size()),
                                                       doc.allocate_string(it->second.c_str(), it->second.size()),
                                                       it->first.size(), it->second.size()));
    }
    return node;
}

// A nameless element (stray text in the file it came from) reads as the entry 0, and is
// written as that entry: an element cannot go without a name.
rapidxml::xml_node<>* BuildElement(rapidxml::xml_document<>& doc, const std::string& name,
                                   const MinigameLevelElement& element) {
    std::vector<std::pair<std::string, std::string>> attributes;
    attributes.reserve(element.attributes.size());
    for (const auto& [key, value] : element.attributes) attributes.emplace_back(key, ToString<int>(value, -1));
    rapidxml::xml_node<>* node = BuildNode(doc, rapidxml::node_element, name.empty() ? "0" : name, attributes);
    for (const MinigameLevelElement& child : element.children) node->append_node(BuildElement(doc, child.name, child));
    return node;
}

}  // namespace

std::string GetMinigameLevelPath(const char* prefix, int level) { return prefix + ToString<int>(level, -1); }

const int* MinigameLevelElement::FindAttribute(const std::string& key) const {
    for (const auto& attribute : attributes) {
        if (attribute.first == key) return &attribute.second;
    }
    return nullptr;
}

void MinigameLevelElement::SetAttribute(const std::string& key, int value) {
    for (auto& attribute : attributes) {
        if (attribute.first == key) {
            attribute.second = value;
            return;
        }
    }
    attributes.emplace_back(key, value);
}

const MinigameLevelElement* MinigameLevelElement::FindChild(const std::string& key) const {
    for (const MinigameLevelElement& child : children) {
        if (child.name == key) return &child;
    }
    return nullptr;
}

MinigameLevelElement& MinigameLevelElement::AddChild(const std::string& key) {
    children.push_back({key, {}, {}, {}});
    return children.back();
}

CMinigameLevelFile::CMinigameLevelFile() { m_root.name = kLevelElement; }

bool CMinigameLevelFile::Read(const std::string& path, std::size_t maxBytes) {
    m_path = path;
    m_root.attributes.clear();
    m_children.clear();

    std::vector<char> buffer;
    if (!Core::ReadFileToBuffer(buffer, path, maxBytes)) return false;  // it names the file
    rapidxml::xml_document<> doc;
    try {
        Core::ParseXml(doc, buffer.data());
    } catch (const rapidxml::parse_error& e) {
        ReportBrokenLevel(path, e.what());
        return false;
    }
    const rapidxml::xml_node<>* level = doc.first_node(kLevelElement);
    if (!level) {
        ReportBrokenLevel(path, "no \"Level\" element");
        return false;
    }
    m_root = ReadElement(level);
    // The root's children are the file's list or records, kept beside it.
    m_children = std::move(m_root.children);
    m_root.children.clear();
    return true;
}

bool CMinigameLevelFile::GetInt(const MinigameLevelElement& element, const char* key, int& value) const {
    const std::string fault = CheckInt(element, key, value);
    if (fault.empty()) return true;
    ReportBrokenLevel(m_path, fault);
    return false;
}

std::string CMinigameLevelFile::CheckInt(const MinigameLevelElement& element, const char* key, int& value) const {
    for (const auto& [name, text] : element.unreadable) {
        if (name == key)
            return "attribute \"" + name + "\" of \"" + element.name + "\" is \"" + text + "\", not a whole number";
    }
    if (const int* found = element.FindAttribute(key)) {
        value = *found;
        return {};
    }
    return "no attribute \"" + std::string(key) + "\" in \"" + element.name + "\"";
}

std::vector<int> CMinigameLevelFile::GetIntegerList() const {
    std::vector<int> list;
    list.reserve(m_children.size());
    for (const MinigameLevelElement& child : m_children) list.push_back(Core::ParseLeadingInt(child.name));
    return list;
}

std::vector<int> CMinigameLevelFile::GetEntries(int* refused) const {
    return ReadEntries(m_children, m_path, "\"" + std::string(kLevelElement) + "\"", refused);
}

std::vector<int> CMinigameLevelFile::GetEntries(const MinigameLevelElement& element, const std::string& where,
                                                int* refused) const {
    return ReadEntries(element.children, m_path, where, refused);
}

void CMinigameLevelFile::AddEntry(int value) { m_children.push_back({ToString<int>(value, -1), {}, {}, {}}); }

MinigameLevelElement& CMinigameLevelFile::AddRecord(const std::string& name) {
    m_children.push_back({name, {}, {}, {}});
    return m_children.back();
}

bool CMinigameLevelFile::Write(const std::string& path) const {
    rapidxml::xml_document<> doc;
    doc.append_node(BuildNode(doc, rapidxml::node_declaration, "", {{"version", "1.0"}, {"encoding", "utf-8"}}));
    rapidxml::xml_node<>* level = BuildElement(doc, kLevelElement, {m_root.name, m_root.attributes, {}, {}});
    doc.append_node(level);
    for (const MinigameLevelElement& child : m_children) level->append_node(BuildElement(doc, child.name, child));

    std::string text;
    rapidxml::print(std::back_inserter(text), doc, 0);

    // The folder first (an editor may save a level that no file held yet), then the whole
    // file through a temporary one beside it.
    const size_t slash = path.find_last_of("/\\");
    const bool ok = (slash == std::string::npos || Os::MakeDirectories(path.substr(0, slash))) &&
                    Os::WriteFileAtomic(path, text.data(), text.size());
    if (!ok) Core::LogPrint("Failed to write level file : %s\n", path.c_str());
    return ok;
}
