/*
 * Appends one DialogLine per XML element to the database entry filed under the element's id
 * attribute. Attributes are converted from UTF-8 to wide text and normalised before they are
 * stored. Upper-casing and text lookup go through one shared set of replaceable functions, which
 * must be set before a load to affect it. Loading the same file twice appends its lines twice.
 */
#include "app/DialogTable.h"

#include <rapidxml.hpp>

#include <exception>

#include "app/GameDatabase.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"

namespace {

DialogTextFunctions& Functions() {
    // A local static is built on first use, so it does not depend on the order of static
    // initialisation.
    static DialogTextFunctions functions;
    return functions;
}

std::wstring TrimSpaces(const std::wstring& s) {
    const size_t first = s.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    const size_t last = s.find_last_not_of(L' ');
    return s.substr(first, last - first + 1);
}

void DialogTableReplaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to) {
    size_t pos = 0;
    // The search resumes after the inserted text, so a replacement is never scanned again. An
    // empty from would match forever and must not be passed.
    while ((pos = s.find(from, pos)) != std::wstring::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

std::string DialogTableAttr(rapidxml::xml_node<>* node, const char* name, bool* present = nullptr) {
    rapidxml::xml_attribute<>* a = node->first_attribute(name);
    // Tells a missing attribute from an empty one, since both return an empty string.
    if (present) *present = a != nullptr;
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

}  // namespace

void SetDialogTextFunctions(DialogTextFunctions functions) { Functions() = std::move(functions); }

void LoadDialogTable() { LoadDialogFile("Data/Dialogs.xml"); }

void LoadDialogFile(const std::string& path) {
    // Declared before doc because rapidxml nodes point into the parsed buffer, which has to
    // outlive them.
    std::string text;
    rapidxml::xml_document<> doc;
    // A file that is missing, refused or does not parse is named by the reader.
    if (!Core::ReadXmlDataFile(text, doc, path)) return;
    rapidxml::xml_node<>* root = doc.first_node("DIALOGSDataList");
    if (!root) return;
    const DialogTextFunctions& fn = Functions();
    auto& dialogs = g_GameDatabase().Dialogs;
    try {
        for (auto* node = root->first_node(); node; node = node->next_sibling()) {
            if (node->type() != rapidxml::node_element) continue;
            DialogLine line;
            std::wstring speaker = Core::Utf8ToWide(DialogTableAttr(node, "speaker"));
            speaker = fn.ToUpper ? fn.ToUpper(speaker) : Core::ToUpperWide(speaker);
            speaker = TrimSpaces(speaker);
            // Inner spaces go as well, so "OLD MAN" is stored as "OLDMAN".
            std::erase(speaker, L' ');
            line.Speaker = std::move(speaker);

            std::wstring body = TrimSpaces(Core::Utf8ToWide(DialogTableAttr(node, "LocalizedTextId")));
            // These replacements run before the lookup, so GetTextById receives the id with the
            // characters already changed.
            DialogTableReplaceAll(body, L"\u00EC", L"\"");
            DialogTableReplaceAll(body, L"\u00EE", L"\"");
            DialogTableReplaceAll(body, L"\u00EB", L"'");
            DialogTableReplaceAll(body, L"\u00D6", L"...");
            line.Text = fn.GetTextById ? fn.GetTextById(body) : Core::GetTextById(body);

            bool hasCommands = false;
            const std::string commands = DialogTableAttr(node, "commands", &hasCommands);
            if (hasCommands) {
                std::wstring c = Core::Utf8ToWide(commands);
                std::erase(c, L' ');
                // Leaves one separator: "a, b;c" becomes "a;b;c".
                DialogTableReplaceAll(c, L",", L";");
                line.Commands = std::move(c);
            }

            const std::wstring id = Core::Utf8ToWide(DialogTableAttr(node, "id"));
            // Elements with the same id share this entry and keep file order. It is touched only
            // after all conversions, so one that throws leaves no partial line.
            DialogEntry& entry = dialogs[id];
            entry.Id = id;
            entry.Lines.push_back(std::move(line));
        }
    } catch (const std::exception&) {
        // A line that does not convert ends the file; the lines before it stay.
    }
}
