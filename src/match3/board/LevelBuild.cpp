// CMatchBoard's level build: the sprites the cells are drawn with, and the walk over a
// level's Tiled map that hands every tile to the layer script's "init_cell".

#include <algorithm>
#include <string>
#include <unordered_set>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "core/Texture.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "media/Emitter.h"
#include "media/TMXLoader.h"
#include "media/TiledMap.h"
#include "platform/os/Path.h"
#include "script/ScriptHost.h"
#include "ui/Text.h"

namespace Match {
namespace {

constexpr const char* kErrorLayer = "ErrorMessage";
constexpr int kGemKinds = 5;
constexpr int kChipStyles = 3;
constexpr int kChronicleRunes = 10;
constexpr int kRuneBorders = 9;
constexpr int kInitCellParams = 8;

// The top three bits of a tile id as Tiled stores it: mirrored horizontally, vertically, and over
// the diagonal. A stored 0x80000007 is tile 7 with only the horizontal flag.
constexpr std::uint32_t kFlipH = 0x80000000u;
constexpr std::uint32_t kFlipV = 0x40000000u;
constexpr std::uint32_t kFlipD = 0x20000000u;

// Two families of interchangeable decoration tiles.
constexpr std::uint32_t kVariantsA[] = {47, 49, 50, 51, 52, 53, 55};
constexpr std::uint32_t kVariantsB[] = {37, 38, 39, 40, 41, 56};

// Names reported once for the whole run: a missing atlas, frame or bad "init_cell".
bool FirstReport(const std::string& what) {
    // Atlas paths, "path:frame" pairs and "init_cell" share this one set; insert().second is true
    // only for a name not yet in it.
    static std::unordered_set<std::string> reported;
    return reported.insert(what).second;
}

// The atlas registered under `path`, registered and bound on first use; null (reported
// once) when it cannot be read.
Atlas* SpriteAtlas(const std::string& path) {
    if (!Core::IsAtlasLoaded(path)) {
        if (Os::PathExists(path)) load_atlas(path);
        if (!Core::IsAtlasLoaded(path)) {
            if (FirstReport(path)) Core::LogFault("Match board: sprite atlas %s is missing\n", path.c_str());
            return nullptr;
        }
    }
    Atlas* atlas = get_atlas(path);
    if (atlas && !atlas->texture) atlas->load();
    return atlas;
}

// A quad of the frame's size over the frame, or null (reported once) when the atlas or the
// frame is missing.
SpritePtr LevelBuildMakeSprite(const std::string& atlasPath, const std::string& frame) {
    Atlas* atlas = SpriteAtlas(atlasPath);
    if (!atlas) return nullptr;
    TexturePart* part = atlas->get_part(frame);
    if (!part) {
        if (FirstReport(atlasPath + ":" + frame))
            Core::LogFault("Match board: frame %s is missing in %s\n", frame.c_str(), atlasPath.c_str());
        return nullptr;
    }
    SpritePtr sprite(new Core::Geometry());
    Core::BuildQuadFromTexturePart(sprite.get(), *part);
    // Drawn from the level's first frame on: made with the build.
    if (Core::TextureSlot* slot = sprite->texture()) Core::NoteTextureNeeded(slot->texture);
    return sprite;
}

// Rotation and scale of a tile from Tiled's flip flags.
struct TileFlip {
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// A diagonal flip swaps the axes, which mirroring alone cannot express, so it becomes a quarter
// turn plus mirroring. With d and h the result is -90 degrees and both scales -1; mirroring both
// axes is a half turn, so the tile ends up turned by 90 degrees. Without d the flags map straight
// to negative scales.
TileFlip FlipOf(bool h, bool v, bool d) {
    if (!d) return {0.0f, h ? -1.0f : 1.0f, v ? -1.0f : 1.0f};
    if (h && v) return {90.0f, -1.0f, 1.0f};
    if (h) return {-90.0f, -1.0f, -1.0f};
    if (v) return {90.0f, -1.0f, -1.0f};
    return {90.0f, 1.0f, -1.0f};
}

void ShowDesignErrors(const std::wstring& errors) {
    auto layer = Core::GetLayer(kErrorLayer);
    auto caption = layer ? layer->GetChildAs<Core::CText>("captionLabel") : nullptr;
    auto text = layer ? layer->GetChildAs<Core::CText>("text") : nullptr;
    if (!caption || !text) {
        // Without the popup the level still starts; the errors go to the log.
        Core::LogFault("Match board: level design errors, but the layer %s or its texts are missing\n", kErrorLayer);
        return;
    }
    caption->SetText(L"Level design error:");
    text->SetText(errors);
    make_transition(kMatch3LayerName, kErrorLayer, false, false);
}

}  // namespace

// A sprite that cannot be made is stored as null rather than skipped, so positions keep their
// meaning: gem 3 stays at m_ChipSprites[2], and rune border 0 at index 0. The lists are emptied
// first, which lets this run again with other chip styles.
void CMatchBoard::LoadSprites() {
    for (int kind = 1; kind <= 5; ++kind) {
        auto& list = m_TileSprites[kind - 1];
        list.clear();
        const int variants = kind == 1 ? 2 : 1;
        for (int variant = 0; variant < variants; ++variant)
            list.push_back(LevelBuildMakeSprite(kCellsSheetPath, Parts::kCellTile(kind, variant)));
    }
    m_ChipSprites.clear();
    const UserSetting& user = g_Setting().User();
    for (int gem = 1; gem <= kGemKinds; ++gem) {
        // Entries count from 0 while gems count from 1. A missing entry gives 1, and a value
        // outside 1..3 is brought back to 1, so no frame of an unknown style is asked for.
        int style = user.ListEntry(IdList::UpgradeValues, gem - 1, 1);
        if (style < 1 || style > kChipStyles) style = 1;
        m_ChipSprites.push_back(LevelBuildMakeSprite(kChipsSheetPath, Parts::kChip(gem, style)));
    }
    m_ChronicleRuneSprites.clear();
    for (int n = 1; n <= kChronicleRunes; ++n)
        m_ChronicleRuneSprites.push_back(LevelBuildMakeSprite(kItemsAtlasPath, Parts::kChronicleRune(n)));
    m_RuneSprites.clear();
    for (int n = 0; n < kRuneBorders; ++n)
        m_RuneSprites.push_back(LevelBuildMakeSprite(kCellsSheetPath, Parts::kRuneBorder(n)));
}

// Replaces an id by a random member of its own family, for example 50 by one of the seven ids in
// kVariantsA. The draw can return the same id; true means that gid belongs to a family, not that
// it changed.
bool CMatchBoard::PickTileVariant(std::uint32_t& gid) {
    if (std::find(std::begin(kVariantsA), std::end(kVariantsA), gid) != std::end(kVariantsA)) {
        gid = kVariantsA[Core::Rand() % std::size(kVariantsA)];
        return true;
    }
    if (std::find(std::begin(kVariantsB), std::end(kVariantsB), gid) != std::end(kVariantsB)) {
        gid = kVariantsB[Core::Rand() % std::size(kVariantsB)];
        return true;
    }
    return false;
}

// The order matters: the cells come first, then the tiles fill them through the script, then the
// strategies' Init sees the filled board, and BVT_BoardReady is set after that. A null map or a
// loader without tile sets skips the tiles, but the remaining steps still run; with a null map the
// level time is 0.
void CMatchBoard::BuildLevel(const std::shared_ptr<TiledMap>& map) {
    CreateGridCells();
    const std::shared_ptr<TMXLoader> loader = map ? map->GetLoader() : nullptr;
    if (loader && !loader->GetTileSets().empty()) {
        int width = loader->GetWidth();
        int height = loader->GetHeight();
        if (width > kGridSize || height > kGridSize) {
            // The cell table holds 200 by 200 cells; tiles beyond it would have no cell.
            Core::LogPrint("Match board: the map of %dx%d cells is cut to %dx%d\n", width, height,
                           std::min(width, kGridSize), std::min(height, kGridSize));
            width = std::min(width, kGridSize);
            height = std::min(height, kGridSize);
        }
        SetMapSize(width, height);

        asIScriptFunction* initCell = nullptr;
        if (auto layer = Core::GetLayer(kMatch3LayerName)) initCell = layer->GetScriptFunction("init_cell");
        // The call below passes exactly eight arguments, so a script function with another count
        // is treated as absent; the level is then built without it.
        if (initCell && initCell->GetParamCount() != kInitCellParams) {
            if (FirstReport("init_cell"))
                Core::LogPrint("Match board: init_cell of %s does not take the eight cell arguments\n",
                               kMatch3LayerName);
            initCell = nullptr;
        }

        TileSetData* current = loader->GetTileSetForGid(1);
        for (TileLayerData& layer : loader->GetLayers()) {
            const int rows = std::min<int>(height, static_cast<int>(layer.rows.size()));
            for (int y = 0; y < rows; ++y) {
                auto& row = layer.rows[y];
                const int columns = std::min<int>(width, static_cast<int>(row.size()));
                for (int x = 0; x < columns; ++x) {
                    const std::uint32_t stored = row[x];
                    std::uint32_t gid = stored & kTileIdMask;
                    // Strategies read the layers later and expect plain tile ids.
                    row[x] = gid;
                    // The variant is drawn after the row was written, so the layer keeps the map's
                    // own id while the properties and geometry below belong to the drawn one. Its
                    // geometry is made here because init_cell is handed the geometry of the new
                    // id.
                    if (PickTileVariant(gid)) map->CreateTileGeometry(gid);
                    const TileFlip flip = FlipOf(stored & kFlipH, stored & kFlipV, stored & kFlipD);
                    if (gid != 0 && current && !current->ContainsGid(gid)) current = loader->GetTileSetForGid(gid);

                    TiledProperties* tileProperties = nullptr;
                    if (current) {
                        auto found = current->tileProperties.find(gid);
                        if (found != current->tileProperties.end()) tileProperties = &found->second;
                    }
                    // Stays -1 for a tile that asks for no random chip, or when the board has no
                    // match rule; the script receives it either way.
                    int gem = -1;
                    if (tileProperties && m_MatchRule) {
                        const std::string* chipType = tileProperties->Find("chip_type");
                        // The neighbours left and above already hold the gems the script gave
                        // them, so the rule can keep ready-made lines rare.
                        if (chipType && *chipType == "random_chip") gem = m_MatchRule->NewGemAt(*this, x, y);
                    }
                    // Tested only here, so that the flip flags are stripped from the layers even
                    // when there is no script function.
                    if (gid == 0 || !initCell) continue;
                    // A tile without properties gets an empty map, never null.
                    TiledProperties none;
                    // The cell cannot be null: x and y are below 200 after the clamping, and the
                    // table was just built. The empty map `none` dies with this iteration, so the
                    // script must not keep a reference to it.
                    Core::CallScriptFunction(
                        initCell,
                        {Core::ScriptArg::Object(GetGridCell(x, y)), Core::ScriptArg::Object(map->GetTileGeometry(gid)),
                         Core::ScriptArg::Object(&layer.properties),
                         Core::ScriptArg::Object(tileProperties ? tileProperties : &none), Core::ScriptArg::Int(gem),
                         Core::ScriptArg::Float(flip.rotation), Core::ScriptArg::Float(flip.scaleX),
                         Core::ScriptArg::Float(flip.scaleY)});
                }
            }
        }
    }

    GetGameField().levelTime = map ? map->GetTimer() : 0.0f;
    if (map) SetOffset(map->GetStartingPoint().x, map->GetStartingPoint().y);
    // The size is read on each round and the strategy is copied out of the list, so an Init that
    // appends strategies does not upset the loop; the new ones get their Init too.
    for (std::size_t i = 0; i < m_Strategies.size(); ++i) {
        auto strategy = m_Strategies[i];
        strategy->Init(*this, map);
    }
    SetBoardValue(BVT_BoardReady, 0, 0.0f, {0, 0});
    if (!levelDesignErrorText.empty()) ShowDesignErrors(levelDesignErrorText);

    // Makes a looping emitter that starts invisible at opacity 0. When "Cell1" cannot be created
    // the result is empty, and SetHintParticles is given that empty pointer.
    auto makeHint = [this] {
        auto hint = CEmitter::Create("Cell1");
        if (!hint) return hint;
        hint->SetOpacity(0.0f);
        hint->SetLooped(true);
        hint->SetPaused(false);
        hint->SetPositionMode(false);
        m_HintNode->attach_node(hint);
        return hint;
    };
    auto hintA = makeHint();
    auto hintB = makeHint();
    SetHintParticles(hintA, hintB);

    // Sent last, when the strategies and the hints are in place.
    if (auto tutorials = Core::GetLayer(kTutorialsLayerName)) tutorials->PostMessage(Message("StartMatch3", ""));
}

}  // namespace Match
