// The village visits of a road through the game, as figures: what the player held on arriving,
// what was bought or sent, what stayed on offer out of reach, what was left on leaving and the
// puzzles solved in the level before. The auto-player writes them (visits.txt beside its
// figures, one line a visit); the road's model in tests/app reads the ones kept from its runs.
// `PacingProblems` is the pacing both hold the road to; `PacingLines` its figures per visit.
#pragma once

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace road {

using Price = std::array<int, 3>;  // gold, wood, rock

inline int Total(const Price& p) { return p[0] + p[1] + p[2]; }

struct Purchase {
    std::string name;  // an upgrade's name, "tribute-<index>" or "quest-<id>" (what a quest took)
    Price price{};
    // On offer, it also asks for something besides resources that the player lacks on leaving
    // (a tribute's chronicle rune, the last tribute's village rebuilt): resources alone do not
    // have it, though the player may save for it.
    bool heldBack = false;
};

struct Visit {
    int number = 0;  // 1 before the first level, n + 1 after level n
    Price arrived{};
    int runes = 0;                  // chronicle runes held on leaving
    int questGold = 0;              // gold the quests turned in paid
    std::vector<Purchase> bought;   // in the order bought or sent
    std::vector<Purchase> wanting;  // on offer on leaving, out of reach
    Price left{};
    std::map<std::string, int> puzzles;  // solved in the level before, by kind
    Price obstacles{};                   // paid to open obstacles in the level before
};

inline std::string FormatPrice(const Price& p) {
    return std::to_string(p[0]) + "/" + std::to_string(p[1]) + "/" + std::to_string(p[2]);
}

inline bool ParsePrice(const std::string& text, Price& p) {
    char a = 0, b = 0;
    std::istringstream in(text);
    return static_cast<bool>(in >> p[0] >> a >> p[1] >> b >> p[2]) && a == '/' && b == '/';
}

// "visit 2 | arrived 104/41/51 | quest-gold 12 | bought Well:6/2/6 tribute-4:8/0/6 |
//  wanting Garden:14/7/9 | left 20/5/3 runes 1 | obstacles 0/30/0 | puzzles MGT_Glyphs:1", on one
// line.
inline std::string Format(const Visit& v) {
    auto list = [](const std::vector<Purchase>& items) {
        std::string s;
        for (const Purchase& p : items) s += " " + p.name + ":" + FormatPrice(p.price);
        return s;
    };
    std::string line = "visit " + std::to_string(v.number) + " | arrived " + FormatPrice(v.arrived) + " | quest-gold " +
                       std::to_string(v.questGold) + " | bought" + list(v.bought) + " | wanting" + list(v.wanting) +
                       " | left " + FormatPrice(v.left) + " runes " + std::to_string(v.runes) + " | obstacles " +
                       FormatPrice(v.obstacles) + " | puzzles";
    for (const auto& [kind, count] : v.puzzles) line += " " + kind + ":" + std::to_string(count);
    return line;
}

inline bool Parse(const std::string& line, Visit& v) {
    v = Visit{};
    std::istringstream in(line);
    std::string section;
    bool any = false;
    while (std::getline(in, section, '|')) {
        std::istringstream words(section);
        std::string key, word;
        words >> key;
        if (key == "visit") {
            any = static_cast<bool>(words >> v.number);
        } else if (key == "arrived") {
            if (!(words >> word) || !ParsePrice(word, v.arrived)) return false;
        } else if (key == "quest-gold") {
            words >> v.questGold;
        } else if (key == "left") {
            if (!(words >> word) || !ParsePrice(word, v.left) || !(words >> word >> v.runes)) return false;
        } else if (key == "obstacles") {
            if (!(words >> word) || !ParsePrice(word, v.obstacles)) return false;
        } else if (key == "bought" || key == "wanting" || key == "puzzles") {
            while (words >> word) {
                const size_t colon = word.rfind(':');
                if (colon == std::string::npos) return false;
                const std::string name = word.substr(0, colon), value = word.substr(colon + 1);
                if (key == "puzzles") {
                    v.puzzles[name] = std::stoi(value);
                    continue;
                }
                Purchase p{name, {}};
                if (!ParsePrice(value, p.price)) return false;
                (key == "bought" ? v.bought : v.wanting).push_back(p);
            }
        }
    }
    return any;
}

// The visits of a file of such lines (lines that do not parse are left out); empty when the
// file cannot be read.
inline std::vector<Visit> ReadVisits(const std::string& path) {
    std::vector<Visit> visits;
    std::ifstream in(path);
    std::string line;
    Visit v;
    while (std::getline(in, line))
        if (Parse(line, v)) visits.push_back(v);
    return visits;
}

// The resources a road gathered in each level (the level n between visit n and visit n + 1: what
// the player held on arriving less what was left on leaving the visit before, what the
// level's obstacles took, and the quests' gold on coming back). Index 0 is the first level.
inline std::vector<Price> GatheredByLevel(const std::vector<Visit>& visits) {
    std::vector<Price> gathered;
    for (size_t i = 0; i + 1 < visits.size(); ++i) {
        Price g{};
        for (size_t k = 0; k < 3; ++k) g[k] = visits[i + 1].arrived[k] - visits[i].left[k] + visits[i + 1].obstacles[k];
        g[0] += visits[i + 1].questGold;
        gathered.push_back(g);
    }
    return gathered;
}

// One level's gathering on a road, on average: everything the road gathered (`GatheredByLevel`,
// the quests' gold with it) over its levels. 0 without a level.
inline int AverageGathering(const std::vector<Visit>& visits) {
    const std::vector<Price> gathered = GatheredByLevel(visits);
    int total = 0;
    for (const Price& g : gathered) total += Total(g);
    return gathered.empty() ? 0 : total / static_cast<int>(gathered.size());
}

// The dearest thing on offer on leaving a visit (by its whole price; a tribute waiting for its
// rune or for the village rebuilt counts, since saving for it is the point), or null when
// nothing is on offer.
inline const Purchase* Dearest(const Visit& v) {
    const Purchase* dearest = nullptr;
    for (const Purchase& p : v.wanting)
        if (!dearest || Total(p.price) > Total(dearest->price)) dearest = &p;
    return dearest;
}

// What is left on leaving a visit beyond the price of the dearest thing on offer, each resource
// beyond that thing's price in it, summed over the three; everything left when nothing is on
// offer.
inline int LeftBeyondTheDearest(const Visit& v) {
    const Purchase* dearest = Dearest(v);
    int beyond = 0;
    for (size_t k = 0; k < 3; ++k) beyond += std::max(0, v.left[k] - (dearest ? dearest->price[k] : 0));
    return beyond;
}

// The hoard rule of one visit: what is left beyond the price of the dearest thing still on
// offer stays below one level's average gathering (`average`): the player saves for what is on
// offer, not past it. Empty when the visit keeps to it or nothing is on offer (the road's end).
inline std::vector<std::string> HoardProblems(const Visit& v, int average) {
    const Purchase* dearest = Dearest(v);
    const int beyond = LeftBeyondTheDearest(v);
    if (!dearest || beyond < average) return {};
    return {"visit " + std::to_string(v.number) + ": left with " + FormatPrice(v.left) + ", " + std::to_string(beyond) +
            " beyond " + dearest->name + " (" + FormatPrice(dearest->price) +
            "), the dearest thing on offer; one level gathers " + std::to_string(average) + " on average"};
}

// A figure, not a rule: each resource left on leaving a visit beyond what the two cheapest things
// still on offer that ask for it ask of it together (the one's price in it, when only one asks
// for it); a resource that nothing on offer asks for, beyond the whole price of the two cheapest
// things on offer. "Cheapest" for a resource is by what a thing asks of that resource. Empty
// when nothing is on offer. The lumps of one resource drawn at random make the two roads'
// gathering of a resource differ by hundreds, so no fixed price list keeps both under it.
inline std::vector<std::string> SurplusLines(const Visit& v) {
    static const char* const kKinds[] = {"gold", "wood", "rock"};
    std::vector<std::string> problems;
    std::vector<int> totals;
    for (const Purchase& p : v.wanting)
        if (Total(p.price) > 0) totals.push_back(Total(p.price));
    std::sort(totals.begin(), totals.end());
    const int overall = std::accumulate(totals.begin(), totals.begin() + std::min<size_t>(totals.size(), 2), 0);
    for (size_t k = 0; k < 3; ++k) {
        std::vector<int> asks;
        for (const Purchase& p : v.wanting)
            if (p.price[k] > 0) asks.push_back(p.price[k]);
        std::sort(asks.begin(), asks.end());
        const int bar =
            asks.empty() ? overall : std::accumulate(asks.begin(), asks.begin() + std::min<size_t>(asks.size(), 2), 0);
        if (totals.empty() || v.left[k] == 0 || v.left[k] < bar) continue;
        problems.push_back(
            "visit " + std::to_string(v.number) + ": left with " + std::to_string(v.left[k]) + " " + kKinds[k] +
            (asks.empty() ? ", which nothing on offer asks for, and the two cheapest things on offer cost "
                          : ", and the two cheapest things on offer that ask for it ask ") +
            std::to_string(bar) + (asks.empty() ? " together" : " of it together"));
    }
    return problems;
}

// The pacing's figures, a line per visit after level 1 that leaves something on offer (what is
// left beyond the dearest thing on offer, against one level's average gathering) and a last
// line with what the road gathered and spent.
inline std::vector<std::string> PacingLines(const std::vector<Visit>& visits) {
    std::vector<std::string> lines;
    const int average = AverageGathering(visits);
    for (const Visit& v : visits)
        if (const Purchase* dearest = Dearest(v); dearest && v.number >= 2)
            lines.push_back("visit " + std::to_string(v.number) + ": left " + FormatPrice(v.left) + ", " +
                            std::to_string(LeftBeyondTheDearest(v)) + " beyond " + dearest->name + " (" +
                            FormatPrice(dearest->price) + "); one level gathers " + std::to_string(average) +
                            " on average");
    int gathered = 0;
    for (const Price& g : GatheredByLevel(visits)) gathered += Total(g);
    if (!visits.empty() && gathered > 0) {
        const int spent = gathered - Total(visits.back().left);
        lines.push_back("gathered " + std::to_string(gathered) + ", spent " + std::to_string(spent) + " (" +
                        std::to_string(spent * 100 / gathered) + " %)");
    }
    return lines;
}

// What the pacing asks of a road, as a list of faults (empty when it holds):
// - at every visit after a level, at least one thing bought or sent (a quest turned in does
//   not count);
// - on leaving a visit, something still on offer (nothing left to offer only at the last);
// - on leaving every visit after level 1, no hoard (`HoardProblems`, against the road's own
//   average gathering);
// - by the end at least 80 % of what the road gathered spent;
// - every upgrade built (`upgradesBuilt` of `upgrades`) and the last tribute sent: nothing on
//   offer on leaving the last visit.
inline std::vector<std::string> PacingProblems(const std::vector<Visit>& visits, int upgradesBuilt, int upgrades) {
    std::vector<std::string> problems;
    const int average = AverageGathering(visits);
    for (size_t i = 0; i < visits.size(); ++i) {
        const Visit& v = visits[i];
        const bool last = i + 1 == visits.size();
        const std::string at = "visit " + std::to_string(v.number) + ": ";
        const bool boughtOrSent = std::any_of(v.bought.begin(), v.bought.end(),
                                              [](const Purchase& p) { return !p.name.starts_with("quest-"); });
        if (v.number >= 2 && !boughtOrSent) problems.push_back(at + "nothing bought or sent");
        if (v.wanting.empty() && !last) problems.push_back(at + "nothing left on offer before the end");
        if (v.wanting.size() > 0 && last)
            problems.push_back(at + "the road ends with " + v.wanting.front().name + " and " +
                               std::to_string(v.wanting.size() - 1) + " more still on offer");
        if (v.number >= 2)
            for (const std::string& problem : HoardProblems(v, average)) problems.push_back(problem);
    }
    if (!visits.empty()) {
        int gathered = 0;
        for (const Price& g : GatheredByLevel(visits)) gathered += Total(g);
        const int left = Total(visits.back().left);
        if (left * 5 > gathered)
            problems.push_back("the road gathered " + std::to_string(gathered) + " and ends with " +
                               std::to_string(left) + " left: less than 80 % spent");
    }
    if (upgradesBuilt < upgrades)
        problems.push_back(std::to_string(upgradesBuilt) + " of " + std::to_string(upgrades) +
                           " upgrades built by the end");
    return problems;
}

}  // namespace road
