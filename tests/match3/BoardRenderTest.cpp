// The board's drawing, read back from the window: the five passes put chips over the ground of
// the cells below them and the cells' pictures over every chip, a cell that is not visible
// shows only its pictures and borders, a highlighted ground is drawn a second time, board
// alpha 0 hides the board but not its back node, the base tiles alternate like a
// checkerboard, and an opening obstacle's picture cross-fades or blinks in place. The sprites come from flat-colour
// fixture atlases under the sheets' names.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "TempFolder.h"
#include "core/Atlas.h"
#include "core/Node.h"
#include "core/TextureRegistry.h"
#include "match3/AtlasTestSupport.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "platform/GpuFixture.h"

namespace boardrender {
namespace {

struct Part {
    std::string name;
    int size;
    std::uint8_t r, g, b;
};

// Writes one atlas: the parts side by side in one row, each a flat colour.
void WriteAtlas(const std::string& xmlPath, const std::vector<Part>& parts) {
    int width = 0, height = 0;
    for (const Part& p : parts) width += p.size, height = std::max(height, p.size);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    std::string xml;
    int x = 0;
    for (const Part& p : parts) {
        for (int py = 0; py < p.size; ++py)
            for (int px = 0; px < p.size; ++px) {
                std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(py) * width + x + px) * 4];
                pixel[0] = p.r, pixel[1] = p.g, pixel[2] = p.b, pixel[3] = 255;
            }
        xml += "<sprite n=\"" + p.name + "\" x=\"" + std::to_string(x) + "\" y=\"0\" w=\"" + std::to_string(p.size) +
               "\" h=\"" + std::to_string(p.size) + "\"/>";
        x += p.size;
    }
    const std::filesystem::path path(xmlPath);
    std::filesystem::create_directories(path.parent_path());
    const std::string image = path.stem().string() + ".png";
    ASSERT_NE(stbi_write_png((path.parent_path() / image).c_str(), width, height, 4, rgba.data(), width * 4), 0);
    std::ofstream(path) << "<TextureAtlas imagePath=\"" << image << "\" width=\"" << width << "\" height=\"" << height
                        << "\">" << xml << "</TextureAtlas>";
}

constexpr std::uint8_t kTileA[] = {200, 0, 0};     // tile_1_0
constexpr std::uint8_t kTileB[] = {0, 200, 0};     // tile_1_1
constexpr std::uint8_t kGrass[] = {0, 0, 200};     // tile_3_0
constexpr std::uint8_t kChip[] = {250, 250, 250};  // chip_1_1
constexpr std::uint8_t kPicture[] = {255, 0, 255};
constexpr std::uint8_t kEdge[] = {255, 255, 0};

// One window and one set of fixture atlases for the whole suite: atlases stay registered for
// the run, so their textures must outlive every test.
class BoardRenderTest : public GpuTest {
protected:
    static constexpr int kWindow = 256;

    static void SetUpTestSuite() {
        oldDir_ = std::filesystem::current_path();
        dir_ = TestPaths::MakeTempFolder("board_render");
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        std::vector<Part> cells = {{"tile_1_0", 84, 200, 0, 0},     {"tile_1_1", 84, 0, 200, 0},
                                   {"tile_2_0", 84, 90, 60, 30},    {"tile_3_0", 84, 0, 0, 200},
                                   {"tile_4_0", 84, 220, 200, 120}, {"tile_5_0", 84, 120, 80, 40},
                                   {"pic", 76, 255, 0, 255},        {"edge", 76, 255, 255, 0}};
        for (int i = 0; i < 9; ++i) cells.push_back({"rune_" + std::to_string(i), 84, 90, 90, 90});
        WriteAtlas("art/match3/board/cells_sheet.xml", cells);
        std::vector<Part> chips;
        for (int gem = 1; gem <= 5; ++gem)
            for (int style = 1; style <= 3; ++style)
                chips.push_back({"chip_" + std::to_string(gem) + "_" + std::to_string(style), 76, 250, 250, 250});
        WriteAtlas("art/match3/board/chips_sheet.xml", chips);
        std::vector<Part> runes;
        for (int n = 1; n <= 10; ++n) runes.push_back({"CR-" + std::to_string(n) + ".png", 76, 255, 128, 0});
        WriteAtlas("art/ui/items/items_atlas.xml", runes);
        deviceOpen_ = OpenTestDevice(kWindow, kWindow);
        if (!deviceOpen_) return;
        for (const char* xml :
             {"art/match3/board/cells_sheet.xml", "art/match3/board/chips_sheet.xml", "art/ui/items/items_atlas.xml"})
            UseFixtureAtlas(xml);
    }
    // Registers the atlas written at `xml` with its picture loaded from the file written beside
    // it. Another test of the process may have registered the same paths with pictures of its
    // own (made in memory): the picture registered under the image's name is dropped first, so
    // the file is the one drawn.
    static void UseFixtureAtlas(const std::string& xml) {
        free_texture(xml.substr(0, xml.size() - 4) + ".png");
        atlastest::UseAtlas(xml);
        if (Atlas* atlas = get_atlas(xml)) {
            atlas->texture = nullptr;
            atlas->load();
        }
    }
    static void TearDownTestSuite() {
        if (deviceOpen_) Core::ShutdownRenderDevice();
        std::filesystem::current_path(oldDir_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void SetUp() override {
        ASSERT_TRUE(deviceOpen_);
        Core::SetProjectionTransform(glm::ortho(0.0f, float(kWindow), float(kWindow), 0.0f, -100.0f, 100.0f) *
                                     glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
        Match::CreateGridCells();
        board = std::make_unique<Match::CMatchBoard>();
        board->SetMapSize(3, 3);
        board->SetViewWindow(0, 0, 2, 2);
        // Cell (x, y) is centred at (40 + 76 x, 40 + 76 y).
        board->SetOffset(40.0f, 40.0f);
        Atlas* atlas = get_atlas("art/match3/board/cells_sheet.xml");
        ASSERT_NE(atlas, nullptr);
        picture.reset(new Core::Geometry());
        Core::BuildQuadFromTexturePart(picture.get(), *atlas->get_part("pic"));
        edge.reset(new Core::Geometry());
        Core::BuildQuadFromTexturePart(edge.get(), *atlas->get_part("edge"));
    }
    void TearDown() override {
        board.reset();
        Match::ClearGameField();
    }

    // A play cell: base tile, optional ground and gem, transforms made as the level script
    // makes them.
    Match::Cell* Play(int x, int y, int tileType, int chip) {
        Match::Cell* cell = board->GetCell(x, y);
        cell->tileType = tileType;
        cell->chipType = chip;
        cell->updateTileTransform();
        cell->updateChipTransform();
        return cell;
    }
    void Draw() {
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(0, 0, 0, 255);
        board->Render();
        Core::EndRender();
    }
    static std::vector<std::uint8_t> Rgb(const std::uint8_t (&c)[3]) { return {c[0], c[1], c[2]}; }
    std::vector<std::uint8_t> At(int x, int y) {
        auto p = Pixel(x, y);
        p.resize(3);
        return p;
    }
    static int Centre(int cell) { return 40 + 76 * cell; }

    std::unique_ptr<Match::CMatchBoard> board;
    Match::SpritePtr picture, edge;
    static inline std::filesystem::path oldDir_, dir_;
    static inline bool deviceOpen_ = false;
};

TEST_F(BoardRenderTest, BaseTilesAlternateLikeACheckerboard) {
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) Play(x, y, Match::TT_Normal_2, 0);
    Draw();
    EXPECT_EQ(At(Centre(0), Centre(0)), Rgb(kTileB));  // x + y even: variant 1
    EXPECT_EQ(At(Centre(1), Centre(1)), Rgb(kTileB));  // diagonal neighbours alike
    EXPECT_EQ(At(Centre(1), Centre(0)), Rgb(kTileA));  // horizontal neighbours differ
    EXPECT_EQ(At(Centre(0), Centre(1)), Rgb(kTileA));
}

TEST_F(BoardRenderTest, AChipIsDrawnOverTheGroundOfTheCellBelow) {
    Match::Cell* falling = Play(1, 0, Match::TT_Normal_2, 1);
    Play(1, 1, Match::TT_Grass, 0);
    // The chip hangs 50 pixels into the cell below, whose grass is drawn after the row above.
    falling->chipOffset = {0.0f, 50.0f};
    falling->updateChipTransform();
    Draw();
    EXPECT_EQ(At(Centre(1), Centre(1) - 5), Rgb(kChip));
    EXPECT_EQ(At(Centre(1), Centre(1) + 30), Rgb(kGrass));
}

TEST_F(BoardRenderTest, APictureIsDrawnOverTheChipsOfLaterRows) {
    // The picture of (1, 0), three cells tall about its centre, reaches over (1, 1)'s chip.
    Match::Cell* top = Play(1, 0, Match::TT_Normal_2, 0);
    top->setCellGeometry(picture.get(), -1, 0.0f, {1.0f, 3.0f});
    Play(1, 1, Match::TT_Normal_2, 1);
    Draw();
    EXPECT_EQ(At(Centre(1), Centre(1)), Rgb(kPicture));
}

TEST_F(BoardRenderTest, AHiddenCellShowsOnlyItsPictureAndBorders) {
    Match::Cell* cell = Play(1, 1, Match::TT_Grass, 1);
    cell->setBorderGeometry(edge.get(), -1, 0.0f, {1.0f, 1.0f});
    cell->setCellGeometry(picture.get(), -1, 0.0f, {0.5f, 0.5f});
    cell->visible = false;
    Draw();
    EXPECT_EQ(At(Centre(1), Centre(1)), Rgb(kPicture));
    EXPECT_EQ(At(Centre(1) + 30, Centre(1) + 30), Rgb(kEdge));
    // The ground tile's rim beyond the cell (84 against 76 pixels) is not drawn either.
    EXPECT_EQ(At(Centre(1) + 40, Centre(1)), (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST_F(BoardRenderTest, AHighlightedGroundIsDrawnASecondTimeAndTheSpriteIsRestored) {
    Play(0, 0, Match::TT_Normal_2, 0);
    Match::Cell* lit = Play(2, 0, Match::TT_Normal_2, 0);  // the same base-tile variant
    lit->highlighted = true;
    Draw();
    const auto plain = At(Centre(0), Centre(0));
    const auto bright = At(Centre(2), Centre(0));
    EXPECT_EQ(plain, Rgb(kTileB));
    // Drawn again at half opacity with the texture's colour added: brighter green.
    EXPECT_GT(bright[1], plain[1]);
    for (int variant : {0, 1}) EXPECT_EQ(board->GetTileSprite(1, variant)->GetBlendMode(), Core::BlendAlpha);
}

TEST_F(BoardRenderTest, BoardAlphaZeroHidesTheBoardButNotTheBackNode) {
    Play(0, 0, Match::TT_Normal_2, 1);
    auto back = Core::CreateNode();
    Core::Geometry* backQuad = new Core::Geometry();
    Core::BuildQuadFromTexturePart(backQuad, *get_atlas("art/match3/board/cells_sheet.xml")->get_part("edge"));
    back->SetGeometry(backQuad);
    back->SetPosition({150.0f, 150.0f});
    board->GetBackNode()->attach_node(back);
    auto top = Core::CreateNode();
    Core::Geometry* topQuad = new Core::Geometry();
    Core::BuildQuadFromTexturePart(topQuad, *get_atlas("art/match3/board/cells_sheet.xml")->get_part("pic"));
    top->SetGeometry(topQuad);
    top->SetPosition({100.0f, 0.0f});  // board space: over cell (1, 0) and (2, 0)
    board->GetTopNode()->attach_node(top);

    board->SetAlpha(0.0f);
    Draw();
    EXPECT_EQ(At(Centre(0), Centre(0)), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(At(Centre(1) + 30, Centre(0)), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(At(200, 200), Rgb(kEdge));

    board->SetAlpha(1.0f);
    Draw();
    EXPECT_EQ(At(Centre(0), Centre(0)), Rgb(kChip));
    EXPECT_EQ(At(Centre(1) + 30, Centre(0)), Rgb(kPicture));
}

// The own picture of (1, 1) is shared with (0, 1), which is drawn just before it: the old
// picture of a transition is still drawn on its own cell.
TEST_F(BoardRenderTest, ACrossFadeShowsTheOldPictureThenTheNewOneOnItsOwnCell) {
    Match::Cell* before = Play(0, 1, Match::TT_Normal_2, 0);
    before->setCellGeometry(picture.get(), -1, 0.0f, {1.0f, 1.0f});
    Match::Cell* cell = Play(1, 1, Match::TT_Normal_2, 0);
    cell->setCellGeometry(picture.get(), -1, 0.0f, {1.0f, 1.0f});
    Match::SpritePtr cleared(new Core::Geometry());
    cleared->CopyFrom(*edge);
    glm::vec2 uvMin, uvMax;
    bool rotated = false;
    edge->GetUvRect(uvMin, uvMax, rotated);
    cleared->SetUvRect(uvMin, uvMax, rotated);
    cleared->Transform(cell->ownLayer->transform, 1.0f);
    cell->geometryTransition = std::make_unique<Match::CellGeometryTransition>();
    cell->geometryTransition->oldGeometry = picture.get();
    cell->geometryTransition->newGeometry = cleared.get();
    struct Case {
        bool phase;
        float progress;
        std::vector<std::uint8_t> colour;
    };
    // First phase: the old picture, the new one over it at alpha = progress; second phase: the
    // old one fading under the new one.
    const std::vector<Case> cases = {
        {false, 0.0f, Rgb(kPicture)}, {false, 0.25f, {255, 64, 191}}, {true, 0.5f, Rgb(kEdge)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        cell->geometryTransition->phase = c.phase;
        cell->geometryTransition->progress = c.progress;
        Draw();
        const auto p = At(Centre(1), Centre(1));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.colour[i], 2) << i;
    }
    cell->geometryTransition.reset();
}

TEST_F(BoardRenderTest, ABlinkPulsesTheOldPictureBetween80And100Percent) {
    Match::Cell* cell = Play(1, 1, Match::TT_Normal_1, 0);
    cell->setCellGeometry(picture.get(), -1, 0.0f, {1.0f, 1.0f});
    cell->geometryTransition = std::make_unique<Match::CellGeometryTransition>();
    cell->geometryTransition->oldGeometry = picture.get();
    cell->geometryTransition->looping = true;
    struct Case {
        bool phase;
        float progress;
        int red;  // magenta at the blink's alpha over black
    };
    for (const Case& c : std::vector<Case>{{false, 0.0f, 204}, {false, 1.0f, 255}, {true, 0.5f, 230}}) {
        cell->geometryTransition->phase = c.phase;
        cell->geometryTransition->progress = c.progress;
        Draw();
        const auto p = At(Centre(1), Centre(1));
        EXPECT_NEAR(p[0], c.red, 2) << c.phase << " " << c.progress;
        EXPECT_NEAR(p[2], c.red, 2);
    }
    cell->geometryTransition.reset();
}

}  // namespace

}  // namespace boardrender
