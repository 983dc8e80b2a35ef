/*
 * Loads a castle level into item and clue records, checks it, and puts a built-in level in its
 * place when reading or a check fails. The constructor goes through Read, CheckFitsBoard,
 * CheckValues and CheckNotSolved in that order, and the first failure ends the sequence. A check
 * returns an empty string when it finds nothing and otherwise the text for the log. The board
 * set-up relies on this, since it indexes its grid by the items' cells without testing them. Save
 * writes the same attributes that Read expects.
 */
#include "minigames/castle/CastleData.h"

#include <initializer_list>
#include <set>
#include <utility>

#include "core/Log.h"
#include "core/StringUtils.h"
#include "minigames/MinigameLevelFile.h"
#include "minigames/castle/CastleRule.h"
#include "minigames/castle/CastleSlot.h"

namespace {

// Reads the attributes into the fields, in order; false at the first missing one (the
// file reports it).
bool ReadFields(const CMinigameLevelFile& file, const MinigameLevelElement& element,
                std::initializer_list<std::pair<const char*, int*>> fields) {
    // Fields before the missing one have already been overwritten, so after a false the record is
    // partly filled and the caller has to drop it.
    for (const auto& [key, field] : fields)
        if (!file.GetInt(element, key, *field)) return false;
    return true;
}

// Appends an element of that name with the attributes in their order.
void WriteFields(MinigameLevelElement& parent, const char* name,
                 std::initializer_list<std::pair<const char*, int>> fields) {
    MinigameLevelElement& element = parent.AddChild(name);
    for (const auto& [key, value] : fields) element.SetAttribute(key, value);
}

}  // namespace

bool CCastleItemData::ReadXml(const CMinigameLevelFile& file, const MinigameLevelElement& element) {
    // The keys must match those in WriteXml, or a saved level could not be read back.
    return ReadFields(file, element, {{"type", &type}, {"number", &number}, {"x", &x}, {"y", &y}});
}

void CCastleItemData::WriteXml(MinigameLevelElement& parent) const {
    WriteFields(parent, "Item", {{"type", type}, {"number", number}, {"x", x}, {"y", y}});
}

bool CCastleRuleData::ReadXml(const CMinigameLevelFile& file, const MinigameLevelElement& element) {
    // This flag is state of play and has no attribute in the file, so it is set here and not by
    // ReadFields.
    satisfied = false;
    return ReadFields(
        file, element,
        {{"tAB", &relationAB}, {"tBC", &relationBC}, {"iA", &a}, {"iB", &b}, {"iC", &c}, {"x", &x}, {"y", &y}});
}

void CCastleRuleData::WriteXml(MinigameLevelElement& parent) const {
    WriteFields(parent, "Rule",
                {{"tAB", relationAB}, {"tBC", relationBC}, {"iA", a}, {"iB", b}, {"iC", c}, {"x", x}, {"y", y}});
}

CCastleData::CCastleData(int level) : level(level) {
    // A failed Read may leave a size and some records behind. UseDefault overwrites the size and
    // clears both lists, so nothing of the broken level remains.
    if (!Read()) {
        UseDefault();
        return;
    }
    // The board has twelve fixed places; a level that does not fill them one by one would
    // leave the puzzle with places it cannot use or items it cannot show.
    if (const std::string fault = CheckFitsBoard(); !fault.empty()) {
        Core::LogFault("Castle level %s does not fit the board (%s); the built-in level is used\n", GetPath().c_str(),
                       fault.c_str());
        UseDefault();
        return;
    }
    std::string fault = CheckValues();
    // Runs only on values CheckValues has passed, so the relations and item numbers handed to
    // CastleClueHolds are in range.
    if (fault.empty()) fault = CheckNotSolved();
    if (!fault.empty()) {
        Core::LogFault("Castle level %s : %s; the built-in level is used\n", GetPath().c_str(), fault.c_str());
        UseDefault();
    }
}

std::string CCastleData::CheckNotSolved() const {
    // Looks the item up in the records, because no slots exist yet at this point. A number that no
    // item has gives kCastleNoCell.
    auto cellOf = [this](int number) {
        for (const CastleItemDataPtr& item : items)
            if (item->number == number) return glm::ivec2(item->x, item->y);
        return kCastleNoCell;
    };
    for (const CastleRuleDataPtr& clue : clues) {
        const bool hasC = clue->c >= 0;
        // One clue that does not hold is enough to leave the player something to do, so the search
        // ends there with no fault. An empty clue list would run through to the fault below, but
        // CheckValues has refused it before.
        if (!CastleClueHolds(clue->relationAB, clue->relationBC, cellOf(clue->a), cellOf(clue->b), hasC,
                             hasC ? cellOf(clue->c) : kCastleNoCell))
            return {};
    }
    return "every clue holds as the items stand: the level would open solved";
}

std::string CCastleData::CheckValues() const {
    auto outside = [](const std::string& field, int value, int low, int high) -> std::string {
        if (value >= low && value <= high) return {};
        return field + " is " + ToString<int>(value, -1) + ", not " + ToString<int>(low, -1) + " to " +
               ToString<int>(high, -1);
    };
    // Without a clue every arrangement holds: the level would open solved.
    if (clues.empty()) return "no clue: the level would open solved";
    if (int(clues.size()) > kMaxClues)
        return ToString<int>(int(clues.size()), -1) + " clues, more than the " + ToString<int>(kMaxClues, -1) +
               " cards beside the castle";
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string name = "item " + ToString<int>(int(i), -1);
        for (const std::string& fault : {outside(name + " \"type\"", items[i]->type, 0, kMaxItemType),
                                         outside(name + " \"number\"", items[i]->number, 0, kMaxItemNumber)})
            if (!fault.empty()) return fault;
    }
    for (size_t i = 0; i < clues.size(); ++i) {
        const CCastleRuleData& clue = *clues[i];
        const std::string name = "clue " + ToString<int>(int(i), -1);
        const int lastRelation = kCastleRelationCount - 1;
        // The lower limit for "tBC" depends on the third item: with iC = -1 a tBC of -1 passes,
        // with iC = 5 the range starts at 0 and -1 is a fault. All the texts are built first and
        // the first one that is not empty is returned, so the order here decides which fault is
        // reported.
        for (const std::string& fault : {outside(name + " \"tAB\"", clue.relationAB, 0, lastRelation),
                                         outside(name + " \"tBC\"", clue.relationBC, clue.c < 0 ? -1 : 0, lastRelation),
                                         outside(name + " \"iA\"", clue.a, 0, kMaxItemNumber),
                                         outside(name + " \"iB\"", clue.b, 0, kMaxItemNumber),
                                         outside(name + " \"iC\"", clue.c, -1, kMaxItemNumber),
                                         outside(name + " \"x\"", clue.x, -kMaxCardOffset, kMaxCardOffset),
                                         outside(name + " \"y\"", clue.y, -kMaxCardOffset, kMaxCardOffset)})
            if (!fault.empty()) return fault;
        if (const std::string twice = CheckClueItems(clue.a, clue.b, clue.c); !twice.empty()) return name + " " + twice;
    }
    return {};
}

std::string CCastleData::CheckClueItems(int a, int b, int c) {
    // One item stands in one place: a clue that relates it to itself can never hold.
    const int twice = a == b || a == c ? a : (c >= 0 && b == c ? b : -1);
    if (twice < 0) return {};
    return "names item " + ToString<int>(twice, -1) + " twice";
}

std::string CCastleData::GetPath() const { return GetMinigameLevelPath(kCastleLevelPrefix, level); }

bool CCastleData::Read() {
    CMinigameLevelFile file;
    const std::string path = GetPath();
    if (!file.Read(path)) return false;
    // The size is only read here; CheckFitsBoard compares it with the castle's.
    if (!file.GetInt(file.GetRoot(), "w", width) || !file.GetInt(file.GetRoot(), "h", height)) return false;
    const MinigameLevelElement* itemList = nullptr;
    const MinigameLevelElement* ruleList = nullptr;
    for (const MinigameLevelElement& child : file.GetChildren()) {
        // The lists are found by name, so their order in the file is free. The first of each name
        // counts and later ones are ignored.
        if (!itemList && child.name == "Items") itemList = &child;
        if (!ruleList && child.name == "Rules") ruleList = &child;
    }
    if (!itemList || !ruleList) {
        // Names one list only: when both are absent, it is "Items".
        Core::LogFault("Error parsing xml : no \"%s\" element \n", itemList ? "Rules" : "Items");
        Core::LogFault("Could not read %s\n", path.c_str());
        return false;
    }
    // Counts beyond what the board shows are refused before anything is built from them.
    if (itemList->children.size() > size_t(kCastleSlotCount) || ruleList->children.size() > size_t(kMaxClues)) {
        Core::LogFault(
            "Castle level %s holds %zu items and %zu clues, more than the board's %d places and %d cards; "
            "the built-in level is used\n",
            path.c_str(), itemList->children.size(), ruleList->children.size(), kCastleSlotCount, kMaxClues);
        return false;
    }
    for (const MinigameLevelElement& element : itemList->children) {
        auto item = std::make_shared<CCastleItemData>();
        if (!item->ReadXml(file, element)) return false;
        items.push_back(std::move(item));
    }
    for (const MinigameLevelElement& element : ruleList->children) {
        auto clue = std::make_shared<CCastleRuleData>();
        if (!clue->ReadXml(file, element)) return false;
        clues.push_back(std::move(clue));
    }
    return true;
}

std::string CCastleData::CheckFitsBoard() const {
    // The places fill a 3 by 5 grid; the puzzle builds its grid from the size, so a size
    // beyond it would only cost memory and time (a grid of millions of empty cells).
    if (width != kCastleMinWidth || height != kCastleMinHeight)
        return "a board of " + ToString<int>(width, -1) + " x " + ToString<int>(height, -1) + " is not the castle's " +
               ToString<int>(kCastleMinWidth, -1) + " x " + ToString<int>(kCastleMinHeight, -1);
    std::set<std::pair<int, int>> taken;
    for (const CastleItemDataPtr& item : items) {
        const std::string cell = "(" + ToString<int>(item->x, -1) + ", " + ToString<int>(item->y, -1) + ")";
        // Being inside the 3 by 5 grid is not enough, because some of its cells have no place.
        // PlaceBoard would follow an empty slot pointer there.
        if (!IsCastleSlotCell(item->x, item->y))
            return "item " + ToString<int>(item->number, -1) + " stands on " + cell;
        if (!taken.insert({item->x, item->y}).second) return "two items stand on " + cell;
    }
    // Every cell in the set is a place and none occurs twice, so a full count means every place is
    // filled; eleven items on twelve places end here.
    if (int(taken.size()) != kCastleSlotCount) return "a place is left empty";
    return {};
}

void CCastleData::UseDefault() {
    builtIn = true;
    width = kCastleMinWidth;
    height = kCastleMinHeight;
    items.clear();
    clues.clear();
    // Numbers follow the table, 0 to 11 for the twelve places, and every item gets type 2.
    int number = 0;
    // kCastleSlotPlaces lists the places in reading order.
    for (const CastleSlotPlace& place : kCastleSlotPlaces)
        items.push_back(std::make_shared<CCastleItemData>(CCastleItemData{2, number++, place.column, place.row}));
    // The only clue relates items 9 and 8 by relation 4. Its c is -1, so there is no third item
    // and the sentence leaves out the second relation. The constructor does not run its checks on
    // this level, so a change here must keep to their rules by hand.
    clues.push_back(std::make_shared<CCastleRuleData>(CCastleRuleData{4, 0, 9, 8, -1, false, 1200, 300}));
}

// Writes the records as they stand, without running the checks; a level that breaks them is
// replaced by the built-in one when it is next loaded.
bool CCastleData::Save() const {
    CMinigameLevelFile file;
    file.GetRoot().SetAttribute("w", width);
    file.GetRoot().SetAttribute("h", height);
    MinigameLevelElement& itemList = file.AddRecord("Items");
    for (const CastleItemDataPtr& item : items) item->WriteXml(itemList);
    MinigameLevelElement& ruleList = file.AddRecord("Rules");
    for (const CastleRuleDataPtr& clue : clues) clue->WriteXml(ruleList);
    return file.Write(GetPath());
}
