// gamedata_builder <source.xml> <gamedata.bin>
// Reads the readable game database source and writes the binary game database with the
// game's own writer (GameDatabase::Write). Quest ids are the quests' positions in the source.
// Any missing required attribute, unknown number or unreadable file stops the build.

#include <rapidxml.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/DataStream.h"
#include "app/GameDatabase.h"
#include "core/WideString.h"
#include "platform/os/Path.h"

namespace {

using Node = rapidxml::xml_node<>;

std::string Text(Node* n, const char* name, bool required = true) {
    auto* a = n->first_attribute(name);
    if (!a) {
        if (required) throw std::runtime_error(std::string("<") + n->name() + "> lacks \"" + name + "\"");
        return {};
    }
    return std::string(a->value(), a->value_size());
}

int32_t Int(Node* n, const char* name, bool required = true) {
    const std::string s = Text(n, name, required);
    if (s.empty()) {
        if (required) throw std::runtime_error(std::string("<") + n->name() + "> \"" + name + "\" is empty");
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < INT32_MIN || v > INT32_MAX)
        throw std::runtime_error(std::string("<") + n->name() + "> \"" + name + "\" is not a number: " + s);
    return static_cast<int32_t>(v);
}

float Float(Node* n, const char* name) {
    const std::string s = Text(n, name);
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (*end || s.empty())
        throw std::runtime_error(std::string("<") + n->name() + "> \"" + name + "\" is not a number");
    return v;
}

bool Flag(Node* n, const char* name) { return Int(n, name, false) != 0; }

std::wstring Wide(const std::string& s) { return Core::Utf8ToWide(s); }

template <typename F>
void Each(Node* root, const char* section, const char* element, F f) {
    Node* s = root->first_node(section);
    if (!s) return;
    for (Node* n = s->first_node(element); n; n = n->next_sibling(element)) f(n);
}

UpgradeTriple Triple(Node* n) { return UpgradeTriple{Flag(n, "flag"), Int(n, "a", false), Int(n, "b", false)}; }

void Build(Node* root, GameDatabase& db) {
    Each(root, "Dialogs", "Dialog", [&](Node* d) {
        DialogEntry e;
        e.Id = Wide(Text(d, "id"));
        for (Node* l = d->first_node("Line"); l; l = l->next_sibling("Line"))
            e.Lines.push_back(
                DialogLine{Wide(Text(l, "commands", false)), Wide(Text(l, "speaker")), Wide(Text(l, "text"))});
        db.Dialogs[e.Id] = e;
    });
    Each(root, "FlyPaths", "Path", [&](Node* p) {
        FlyPath path;
        path.Name = Text(p, "name");
        for (Node* pt = p->first_node("Point"); pt; pt = pt->next_sibling("Point"))
            path.Points.push_back(FlyPoint{Float(pt, "x"), Float(pt, "y")});
        if (path.Points.size() < 2) throw std::runtime_error("fly path " + path.Name + " needs two points");
        db.FlyPaths[path.Name] = path;
    });
    Each(root, "Items", "Item", [&](Node* i) {
        db.Items.push_back(ItemInfo{Text(i, "name"), Text(i, "second", false), Int(i, "number")});
    });
    Each(root, "PowerUps", "PowerUp", [&](Node* p) {
        PowerUpInfo info;
        info.Flag1 = Flag(p, "flag1");
        info.Value1 = Int(p, "value1", false);
        info.Value2 = Int(p, "value2", false);
        info.Name = Text(p, "name");
        info.TextKey = Text(p, "textKey");
        if (info.TextKey.rfind("PowerUp", 0) != 0) throw std::runtime_error("power-up text keys begin with PowerUp");
        info.Type = Int(p, "type");
        info.Flag2 = Flag(p, "flag2");
        info.Third = Text(p, "third", false);
        info.IconName = Text(p, "icon");
        db.PowerUps.push_back(info);
    });
    Each(root, "ClickRecords", "Click", [&](Node* c) {
        // "speed" is decimal; the database keeps the float's bits in the record's 32-bit field.
        ClickRecord r{Text(c, "names"),  Int(c, "height"),       Int(c, "width"),
                      Float(c, "speed"), Text(c, "key"),         Flag(c, "reverse"),
                      Flag(c, "flag"),   Text(c, "text", false), Int(c, "split", false)};
        db.ClickRecords[r.Key] = r;
    });
    Each(root, "ItemGroups", "Group", [&](Node* g) {
        db.ItemGroups.push_back(ItemGroup{Text(g, "key"), Text(g, "members")});
    });
    Each(root, "Quests", "Quest", [&](Node* q) {
        QuestRecord r;
        r.DescriptionTextId = Text(q, "description");
        r.GroupId = Int(q, "group");
        r.QuestId = static_cast<int32_t>(db.QuestRecords.size());
        r.QuestGiverId = Text(q, "giver");
        r.TitleTextId = Text(q, "title");
        for (Node* i = q->first_node("Require"); i; i = i->next_sibling("Require"))
            r.RequiredItems.push_back(QuestRequiredItem{Text(i, "item"), Int(i, "count")});
        r.Reward = Int(q, "reward", false);
        db.QuestRecords.push_back(r);
    });
    Each(root, "Resources", "Resource", [&](Node* r) {
        db.ResourceInfos.push_back(ResourceInfo{Text(r, "name"), Int(r, "type"), Text(r, "second", false)});
    });
    Each(root, "Tributes", "Tribute", [&](Node* t) {
        TributeRecord r;
        r.Number = Int(t, "number");
        for (Node* i = t->first_node("Require"); i; i = i->next_sibling("Require"))
            r.RequiredItems.push_back(TributeRequiredItem{Int(i, "count"), Text(i, "item")});
        db.Tributes.push_back(r);
    });
    Each(root, "Upgrades", "Upgrade", [&](Node* u) {
        UpgradeRecord r;
        r.Number = Int(u, "number");
        r.BonusLevel = Int(u, "bonusLevel", false);
        r.BonusId = Text(u, "bonusId", false);
        r.Name = Text(u, "name");
        r.Index = Int(u, "index");
        if (Node* place = u->first_node("PlaceExtent"))
            r.PlaceExtent = UpgradeTriple{Flag(place, "flag"), Int(place, "left", false), Int(place, "right", false)};
        r.Costs = {Int(u, "gold"), Int(u, "wood"), Int(u, "rock")};
        for (Node* t = u->first_node("Triple"); t; t = t->next_sibling("Triple")) r.Triples.push_back(Triple(t));
        db.Upgrades.push_back(r);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gamedata_builder <source.xml> <gamedata.bin>\n");
        return 2;
    }
    std::string text;
    if (!Os::ReadWholeFile(argv[1], text)) {
        std::fprintf(stderr, "cannot open file %s\n", argv[1]);
        return 1;
    }
    text.push_back('\0');
    GameDatabase db;
    try {
        rapidxml::xml_document<> doc;
        doc.parse<0>(text.data());
        Node* root = doc.first_node("GameData");
        if (!root) throw std::runtime_error("no <GameData> root");
        Build(root, db);
    } catch (const rapidxml::parse_error& e) {
        std::fprintf(stderr, "%s: Error parsing xml : %s\n", argv[1], e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    Core::CDataOutputStream out;
    if (!out.Open(std::string(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    db.Write(out, Setting::ProfileMap{}, std::wstring());
    out.Close();
    if (out.Failed()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
