#pragma once
// CLightCaveData: one light-cave level as its file holds it: where the beam starts and its
// first direction, where the end crystal stands and how it is turned, and the centres of the
// mirrors. The light-cave core reads it when it builds a level; the editor refills it and
// saves.
//
// File "Data//MinigameLevels//LightCave_<level>":
//   <Level startPointX="150" startPointY="150" startDirectionX="1" startDirectionY="0"
//          endPointX="300" endPointY="400" endDirection="0">
//       <Item posX="150" posY="0"/>          one per mirror, in order; any element name
//   </Level>
// Every value is an integer (read as the C library reads one) kept as a float; the end
// direction is in degrees.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

// One mirror: its centre in the puzzle's space.
struct CLightCaveItemData {
    int posX = 0;
    int posY = 0;
};

using LightCaveItemDataPtr = std::shared_ptr<CLightCaveItemData>;

class CLightCaveData {
public:
    // The most mirrors a level may have: one on each place of the editor's 20 by 10 grid.
    static constexpr int kMaxMirrors = 200;
    // The cave the beam runs in: places lie within 0..kCaveWidth by 0..kCaveHeight, a
    // direction's parts within -kCaveWidth..kCaveWidth, the crystal's turn within
    // -kMaxTurnDegrees..kMaxTurnDegrees.
    static constexpr int kCaveWidth = 1366;
    static constexpr int kCaveHeight = 768;
    static constexpr int kMaxTurnDegrees = 360;

    // Reads the level's file. A file that cannot be read, lacks one of the seven attributes of
    // "Level" or "posX"/"posY" on a mirror, or holds more than kMaxMirrors mirrors, is
    // reported and the built-in level used; so is a level whose values CheckValues refuses.
    explicit CLightCaveData(int level);

    // Whether every value lies within the cave: places, directions and the crystal's turn
    // within the bounds above, a start direction other than (0, 0), at most kMaxMirrors
    // mirrors. The reader refuses a level that breaks one, the editor will not save one.
    // Empty when all hold; otherwise the first fault, naming the field.
    std::string CheckValues() const;

    // The file this level reads.
    std::string GetPath() const;
    // Writes the record as the file above (every value truncated to an integer) through the
    // level file's writer. False (reported) when the file could not be written; the old file
    // then stays as it was.
    bool Save() const;

    int levelNumber;
    std::vector<LightCaveItemDataPtr> items;
    glm::vec2 startPoint{0.0f, 0.0f};
    glm::vec2 startDirection{0.0f, 0.0f};
    glm::vec2 endPoint{0.0f, 0.0f};
    float endDirection = 0.0f;
    // Whether the built-in level stands in place of the file (none, or one refused).
    bool builtIn = false;

private:
    bool Read();
    // Start (150, 150) towards +x, the crystal at (300, 400) unturned, mirrors at (450, 150),
    // (450, 550) and (300, 550): the beam reaches the crystal through all three.
    void UseDefault();
};

using LightCaveDataPtr = std::shared_ptr<CLightCaveData>;
