#pragma once
// A level built for a test the way the game builds one: a new "match3_object" reads a square
// map of one plain tile through "init_map" (its log kept off the test's output), and its board
// shows the whole map at scale 1 from the origin. The object is attached to "match3_layer"
// when that layer is loaded.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/LayerList.h"
#include "core/Message.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "media/TiledTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace leveltest {

// Null when the control factory does not know the object (the match factories unregistered).
inline std::shared_ptr<Match::MatchLayerObject> BuildSquareLevel(const std::string& mapName, int size) {
    uitest::Xml xml(R"(<MatchLayerObject name="match3_object"/>)");
    auto object =
        std::dynamic_pointer_cast<Match::MatchLayerObject>(Core::CreateControl("MatchLayerObject", xml.root()));
    if (!object) return nullptr;
    if (auto layer = Core::GetLayer("match3_layer")) layer->AttachNode(object);
    const std::vector<std::uint32_t> tiles(static_cast<std::size_t>(size * size), 1);
    const std::string path = tiledtest::WriteMap(
        mapName,
        tiledtest::Map(size, size, tiledtest::Tileset(1) + tiledtest::Layer("Main-0", tiledtest::Zlib(tiles))));
    testing::internal::CaptureStdout();
    object->ReceiveMessage(Message("init_map", path));
    testing::internal::GetCapturedStdout();
    if (auto board = object->GetBoard()) {
        board->SetOffset(0.0f, 0.0f);
        board->SetScale(1.0f, 1.0f);
        board->SetViewWindow(0, 0, size - 1, size - 1);
    }
    return object;
}

}  // namespace leveltest
