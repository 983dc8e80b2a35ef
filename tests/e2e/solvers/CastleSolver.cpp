#include "e2e/solvers/CastleSolver.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <set>

#include "e2e/solvers/OpenPuzzle.h"
#include "minigames/castle/CastleCore.h"
#include "minigames/castle/CastleData.h"
#include "minigames/castle/CastleRule.h"
#include "minigames/castle/CastleSlot.h"

namespace solvers {

namespace {

// The board's twelve places, column by column and each column top to bottom: the order in
// which the puzzle looks an item up, so the first of two equal numbers is the one found.
constexpr glm::ivec2 kPlaces[] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2},
                                  {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}};
constexpr int kPlaceCount = int(std::size(kPlaces));
constexpr glm::ivec2 kNowhere{-1, -1};

int PlaceOf(int column, int row) {
    for (int i = 0; i < kPlaceCount; ++i)
        if (kPlaces[i] == glm::ivec2(column, row)) return i;
    return -1;
}

bool IsCharacter(int number) { return number < 8; }

// The first place, in place order, whose item has the number.
glm::ivec2 CellOf(const std::vector<int>& numberAt, int number) {
    for (int i = 0; i < kPlaceCount; ++i)
        if (numberAt[std::size_t(i)] == number) return kPlaces[i];
    return kNowhere;
}

bool ClueHolds(const CCastleRuleData& clue, const std::vector<int>& numberAt) {
    // The puzzle's own judgement of a clue.
    return CastleClueHolds(clue.relationAB, clue.relationBC, CellOf(numberAt, clue.a), CellOf(numberAt, clue.b),
                           clue.c >= 0, clue.c >= 0 ? CellOf(numberAt, clue.c) : kNowhere);
}

struct Item {
    int number;
    int start;  // its place at the start
};

class Search {
public:
    explicit Search(const CCastleData& level) : level_(level) {}

    CastleSolution Solve() {
        CastleSolution solution;
        kinds_.assign(kPlaceCount, 2);
        start_.assign(kPlaceCount, -1);
        for (const auto& record : level_.items) {
            const int place = PlaceOf(record->x, record->y);
            if (place < 0 || start_[std::size_t(place)] != -1) {
                solution.why = "the items do not stand one to a place";
                return solution;
            }
            kinds_[std::size_t(place)] = record->type;
            start_[std::size_t(place)] = int(items_.size());
            items_.push_back({record->number, place});
        }
        if (int(items_.size()) != kPlaceCount) {
            solution.why = "a place is empty";
            return solution;
        }
        // The items the clues name go first, the most named first; the others only fill up.
        std::set<int> named;
        for (const auto& clue : level_.clues) {
            named.insert(clue->a);
            named.insert(clue->b);
            if (clue->c >= 0) named.insert(clue->c);
        }
        for (std::size_t i = 0; i < items_.size(); ++i)
            (named.count(items_[i].number) ? order_ : rest_).push_back(int(i));
        std::stable_sort(order_.begin(), order_.end(), [&](int x, int y) { return Mentions(x) > Mentions(y); });
        placeOf_.assign(items_.size(), -1);
        itemAt_.assign(kPlaceCount, -1);
        if (!Assign(0)) {
            solution.why = "no arrangement makes every clue hold";
            return solution;
        }
        solution.arrangement = Numbers(itemAt_);
        if (!CastleWon(level_, solution.arrangement)) {
            solution.why = "the arrangement found does not win";
            return solution;
        }
        if (!PlanSwaps(solution)) return solution;
        solution.solved = true;
        return solution;
    }

private:
    int Mentions(int item) const {
        int count = 0;
        const int n = items_[std::size_t(item)].number;
        for (const auto& clue : level_.clues) count += (clue->a == n) + (clue->b == n) + (clue->c == n);
        return count;
    }

    // An item may end where it started, or in any place whose kind takes it.
    bool MayStand(int item, int place) const {
        if (items_[std::size_t(item)].start == place) return true;
        const int kind = kinds_[std::size_t(place)];
        return IsCharacter(items_[std::size_t(item)].number) ? kind != 0 : kind != 1;
    }

    std::vector<int> Numbers(const std::vector<int>& itemAt) const {
        std::vector<int> numbers(kPlaceCount, -1);
        for (int i = 0; i < kPlaceCount; ++i)
            if (itemAt[std::size_t(i)] >= 0)
                numbers[std::size_t(i)] = items_[std::size_t(itemAt[std::size_t(i)])].number;
        return numbers;
    }

    // Every clue whose items are all placed holds (unplaced named numbers are not judged yet;
    // a number on no item stands nowhere).
    bool CluesHoldSoFar() const {
        const std::vector<int> numbers = Numbers(itemAt_);
        for (const auto& clue : level_.clues) {
            bool complete = true;
            for (int n : {clue->a, clue->b, clue->c}) {
                if (n == clue->c && clue->c < 0) continue;
                for (std::size_t i = 0; i < items_.size(); ++i)
                    if (items_[i].number == n && placeOf_[i] < 0) complete = false;
            }
            if (complete && !ClueHolds(*clue, numbers)) return false;
        }
        return true;
    }

    bool Assign(std::size_t k) {
        if (k == order_.size()) return FillTheRest();
        const int item = order_[k];
        // Its own place first: fewer swaps.
        std::vector<int> places{items_[std::size_t(item)].start};
        for (int p = 0; p < kPlaceCount; ++p)
            if (p != places[0]) places.push_back(p);
        for (int place : places) {
            if (itemAt_[std::size_t(place)] >= 0 || !MayStand(item, place)) continue;
            itemAt_[std::size_t(place)] = item;
            placeOf_[std::size_t(item)] = place;
            if (CluesHoldSoFar() && Assign(k + 1)) return true;
            itemAt_[std::size_t(place)] = -1;
            placeOf_[std::size_t(item)] = -1;
        }
        return false;
    }

    // The items no clue names take the free places: their own when free and allowed, then
    // the places that take characters only or objects only, then the rest.
    bool FillTheRest() {
        const std::vector<int> savedAt = itemAt_, savedOf = placeOf_;
        for (int item : rest_) {
            const int own = items_[std::size_t(item)].start;
            if (itemAt_[std::size_t(own)] < 0) {
                itemAt_[std::size_t(own)] = item;
                placeOf_[std::size_t(item)] = own;
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (int place = 0; place < kPlaceCount; ++place) {
                if (itemAt_[std::size_t(place)] >= 0) continue;
                const bool strict = kinds_[std::size_t(place)] == 0 || kinds_[std::size_t(place)] == 1;
                if ((pass == 0) != strict) continue;
                for (int item : rest_) {
                    if (placeOf_[std::size_t(item)] >= 0 || !MayStand(item, place)) continue;
                    itemAt_[std::size_t(place)] = item;
                    placeOf_[std::size_t(item)] = place;
                    break;
                }
            }
        }
        for (int place = 0; place < kPlaceCount; ++place) {
            if (itemAt_[std::size_t(place)] < 0) {
                itemAt_ = savedAt;
                placeOf_ = savedOf;
                return false;
            }
        }
        return true;
    }

    // The puzzle's swap test: the picked item must be let into the target's place and the
    // target's item into the picked one's.
    bool SwapAllowed(const std::vector<int>& at, int picked, int target) const {
        auto takes = [&](int place, int item) {
            const int kind = kinds_[std::size_t(place)];
            return IsCharacter(items_[std::size_t(item)].number) ? kind != 0 : kind != 1;
        };
        return takes(target, at[std::size_t(picked)]) && takes(picked, at[std::size_t(target)]);
    }

    bool PlanSwaps(CastleSolution& solution) const {
        std::vector<int> at = start_;
        auto swap = [&](int p, int q) {
            std::swap(at[std::size_t(p)], at[std::size_t(q)]);
            solution.swaps.push_back({kPlaces[p], kPlaces[q]});
        };
        auto placeOfItem = [&](int item) { return int(std::find(at.begin(), at.end(), item) - at.begin()); };
        for (int guard = 0; at != itemAt_ && guard < 4 * kPlaceCount; ++guard) {
            bool moved = false;
            // A swap that puts the wanted item straight into its place.
            for (int place = 0; place < kPlaceCount && !moved; ++place) {
                if (at[std::size_t(place)] == itemAt_[std::size_t(place)]) continue;
                const int from = placeOfItem(itemAt_[std::size_t(place)]);
                if (SwapAllowed(at, place, from)) {
                    swap(place, from);
                    moved = true;
                }
            }
            // Else the wanted item steps aside to a place from which it may go on.
            for (int place = 0; place < kPlaceCount && !moved; ++place) {
                if (at[std::size_t(place)] == itemAt_[std::size_t(place)]) continue;
                const int from = placeOfItem(itemAt_[std::size_t(place)]);
                for (int via = 0; via < kPlaceCount && !moved; ++via) {
                    if (via == place || via == from || !SwapAllowed(at, from, via)) continue;
                    std::vector<int> after = at;
                    std::swap(after[std::size_t(from)], after[std::size_t(via)]);
                    if (!SwapAllowed(after, place, via)) continue;
                    swap(from, via);
                    swap(place, via);
                    moved = true;
                }
            }
            if (!moved) break;
        }
        if (at != itemAt_) {
            solution.why = "no allowed swaps lead to the arrangement";
            return false;
        }
        return true;
    }

    const CCastleData& level_;
    std::vector<Item> items_;
    std::vector<int> kinds_, start_;
    std::vector<int> order_, rest_;
    std::vector<int> placeOf_, itemAt_;
};

}  // namespace

CastleSolution SolveCastle(const CCastleData& level) { return Search(level).Solve(); }

bool CastleWon(const CCastleData& level, const std::vector<int>& numberAt) {
    for (const auto& clue : level.clues)
        if (!ClueHolds(*clue, numberAt)) return false;
    return true;
}

bool ReplayCastle(E2E::GameSession& game, const CastleSolution& solution) {
    const auto core = OpenPuzzleCore<CCastleCore>();
    if (!core || !solution.solved) return false;
    for (const CastleSwap& swap : solution.swaps) {
        if (HostWon()) break;
        const auto picked = core->GetSlot(swap.picked.x, swap.picked.y);
        const auto target = core->GetSlot(swap.target.x, swap.target.y);
        if (!picked || !target) return false;
        ClickAndWait(game, PuzzleToScreen(picked->position), 0.0f);
        // The swap moves both items for 0.2 s; the clues are judged when it ends.
        ClickAndWait(game, PuzzleToScreen(target->position), 0.4f);
    }
    game.Run(0.5f);
    return HostWon();
}

}  // namespace solvers
