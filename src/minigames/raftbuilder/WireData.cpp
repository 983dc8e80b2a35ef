/*
 * Loads one raft level into items and writes it back. Both constructors run Read, which counts the
 * raw points and ties before it builds any item, converts them one by one, then puts the result
 * through CheckLimits. The flags refused and partlyRead tell the caller how that went: nothing
 * kept, or something left out. Read and Save both take their file from GetPath.
 */
#include "minigames/raftbuilder/WireData.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Log.h"
#include "minigames/MinigameLevelFile.h"

CWireData::CWireData(int level) : levelNumber(level) { Read(); }

CWireData::CWireData(const std::string& path) : levelNumber(-1), m_path(path) { Read(); }

void CWireData::Read() {
    CMinigameLevelFile file;
    // Set first, so both early returns below leave the level refused and without items; it is
    // cleared only once the counts pass.
    refused = true;
    if (!file.Read(GetPath(), kMaxFileBytes)) return;
    // Every point becomes sprites and every tie a rope of 50 tiles: a field that holds more
    // than a level can is refused whole.
    size_t links = 0;
    size_t mostLinks = 0;
    for (const MinigameLevelElement& element : file.GetChildren()) {
        links += element.children.size();
        mostLinks = std::max(mostLinks, element.children.size());
    }
    if (file.GetChildren().size() > size_t(kMaxPoints) || links > size_t(kMaxLinks) ||
        mostLinks > size_t(kMaxLinksPerKnot)) {
        Core::LogFault(
            "Raft level %s has %zu points (at most %d), %zu ties (at most %d) and a knot with %zu (at most %d); it is "
            "not "
            "used\n",
            GetPath().c_str(), file.GetChildren().size(), kMaxPoints, links, kMaxLinks, mostLinks, kMaxLinksPerKnot);
        return;
    }
    refused = false;
    for (size_t i = 0; i < file.GetChildren().size(); ++i) {
        const MinigameLevelElement& element = file.GetChildren()[i];
        auto item = std::make_shared<CWireItemData>();
        std::string fault;
        // The first fault stops the later checks, so the report names the earliest bad attribute
        // in this order.
        for (const auto& [key, field] : {std::pair{"id", &item->id}, std::pair{"type", &item->type},
                                         std::pair{"posX", &item->posX}, std::pair{"posY", &item->posY}})
            if (fault.empty()) fault = file.CheckInt(element, key, *field);
        // The rest of the field is shown without the item; the file is kept from the editor.
        if (!fault.empty()) {
            Core::LogFault("Raft level %s : item %zu is left out: %s\n", GetPath().c_str(), i, fault.c_str());
            if (partlyRead.empty()) partlyRead = "item " + std::to_string(i) + " is left out: " + fault;
            continue;
        }
        // A tie that names no whole number is reported and left out, as one to an id no knot
        // carries is when the field is built.
        int leftOut = 0;
        item->links = file.GetEntries(element, "item " + std::to_string(i), &leftOut);
        if (leftOut > 0 && partlyRead.empty())
            partlyRead = "item " + std::to_string(i) + " has a tie that is no whole number, left out";
        items.push_back(item);
    }
    // The counts were checked above, but the id range is tested only here: a single item with id
    // 30 empties the whole level. partlyRead is cleared because refused now covers the file as a
    // whole.
    if (const std::string fault = CheckLimits(); !fault.empty()) {
        Core::LogFault("Raft level %s : %s; it is not used\n", GetPath().c_str(), fault.c_str());
        items.clear();
        refused = true;
        partlyRead.clear();
    }
}

// Totals come last, so 61 points of which one has id -1 report that id, not the count.
std::string CWireData::CheckLimits() const {
    // Each item's own fault first: it names what the designer must change.
    size_t links = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const CWireItemData& item = *items[i];
        const std::string name = "item " + std::to_string(i);
        if (item.id < 0 || item.id >= kMaxIds)
            return name + " \"id\" is " + std::to_string(item.id) + ", not 0 to " + std::to_string(kMaxIds - 1);
        if (item.links.size() > size_t(kMaxLinksPerKnot))
            return name + " is tied " + std::to_string(item.links.size()) + " times, more than " +
                   std::to_string(kMaxLinksPerKnot);
        links += item.links.size();
    }
    if (items.size() > size_t(kMaxPoints))
        return std::to_string(items.size()) + " points, more than " + std::to_string(kMaxPoints);
    if (links > size_t(kMaxLinks)) return std::to_string(links) + " ties, more than " + std::to_string(kMaxLinks);
    return {};
}

// levelNumber is read on each call, so changing it on a level opened by number sends the next Save
// to another level's file; a level opened by a non-empty path ignores it.
std::string CWireData::GetPath() const {
    return m_path.empty() ? GetMinigameLevelPath(kRaftBuilderLevelPrefix, levelNumber) : m_path;
}

// Limits are not checked here: a caller must run CheckLimits first, or it can write a file that
// the next Read refuses. Each link becomes a child named by the id, so a tie to knot 0 is the
// entry "0".
bool CWireData::Save() const {
    CMinigameLevelFile file;
    for (const WireItemDataPtr& item : items) {
        MinigameLevelElement& element = file.AddRecord("Item");
        element.SetAttribute("id", item->id);
        element.SetAttribute("type", item->type);
        element.SetAttribute("posX", item->posX);
        element.SetAttribute("posY", item->posY);
        for (const int link : item->links) element.AddChild(std::to_string(link));
    }
    return file.Write(GetPath());
}
