#pragma once
// What the obstacle strategy's files share (BoardObstaclesStrategy.cpp: its life and the
// board's hooks; BoardObstaclesStrategyView.cpp: how obstacles show before they open;
// BoardObstaclesStrategyUnlock.cpp: paying and opening): names, sizes and small helpers.
// Only those files include it.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/Constants.h"
#include "app/DebugMode.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Atlas.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/Spline.h"
#include "core/StringUtils.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/powerups/Zoom.h"
#include "match3/panels/MatchPanels.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/TMXLoader.h"
#include "media/TiledMap.h"
#include "minigames/MinigameType.h"
#include "platform/os/Path.h"
#include "script/ScriptHost.h"
#include "ui/Control.h"

namespace Match::obstacleparts {

inline constexpr const char* kPopupPicture = "art/match3/ui/ob_backgrounds/ob_pop_{0}.jpg";
inline constexpr const char* kFixedSheet = "art/match3/board/obstacles_sheet_{0}_fixed.xml";
inline constexpr const char* kItemIconName = "OBItem";
inline constexpr float kPi = 3.1415927f;
inline constexpr int kNoMinigame = 8;

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

inline bool NeedsItem(const ObstacleUnlockingData& data) {
    return data.required == "Item" || data.required == "Item+Resource";
}

inline bool OpensOnRepair(const Cell& cell) {
    return cell.tileAttributes.count(CA_OB_OpenOnRepair) && cell.borderLayers.empty() && cell.tileType > 0;
}

inline glm::vec2 CellPixels(int x, int y) { return {float(x * kCellWidth), float(y * kCellHeight)}; }

// The sprite of the match interface atlas's frame, pivot at its centre.
inline std::shared_ptr<Core::CNode> UiSprite(const std::string& frame) {
    auto node = Core::CreateNode();
    SetAtlasFrame(kMatch3UiAtlasPath, frame, *node);
    return node;
}

// Moves the node's pivot and its position by the same amount, so it stays where it was.
inline void MovePivot(Core::CNode& node, const glm::vec2& pivot) {
    const glm::vec2 shift = pivot - node.GetPivot();
    node.SetPivot(pivot);
    node.SetPosition(node.GetPosition() + shift);
}

inline ActionPtr Rotate(const std::shared_ptr<Core::CNode>& icon, float from, float to, float t) {
    return DoRotate(icon, t, DoLine(from, to), true);
}
inline ActionPtr Fade(const std::shared_ptr<Core::CNode>& node, float from, float to, float t) {
    return DoOpacity(node, t, DoLine(from, to), false);
}

}  // namespace Match::obstacleparts
