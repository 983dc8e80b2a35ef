/*
 * Exposes the match-3 board to AngelScript: enums, level data, cells, the board and its layer
 * object, plus a few global functions. RegisterMatchScriptInterface is the entry point and runs
 * the helpers in turn; a helper for a class registers the type first and then its members. Small
 * free functions adapt C++ calls to the signatures scripts see, taking the object as their first
 * parameter. The order of registration matters, because a declaration can name only types the
 * engine already knows.
 */
#include "match3/board/MatchScriptInterface.h"

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/powerups/PowerUpButtonClick.h"
#include "match3/panels/PanelsScriptInterface.h"
#include "match3/strategies/GlowCursorStrategy.h"
#include "media/TMXLoader.h"
#include "script/ScriptBinding.h"
#include "ui/Control.h"

namespace Match {
namespace {

using Core::CheckScriptRegistration;

// One row of an enum table. The compiler checks the enumerator but not the text beside it, so a
// misspelt name still builds and shows up only in the scripts that use it.
struct EnumValue {
    const char* name;
    int value;
};

// Registers an enum type and then its values. N is deduced from the array, so a table can grow
// without a separate count: kStates gives N = 6. If the type is refused, no value is tried, since
// each would name an enum the engine does not have. The result for a single value is not tested,
// so the loop goes on to the next.
template <std::size_t N>
void RegisterEnum(asIScriptEngine* engine, const char* name, const EnumValue (&values)[N]) {
    if (CheckScriptRegistration(engine->RegisterEnum(name), name, "enum") < 0) return;
    for (const EnumValue& v : values)
        CheckScriptRegistration(engine->RegisterEnumValue(name, v.name, v.value), v.name, name);
}

// Exposes a member by its byte offset. The engine reads and writes the memory there directly, so
// the declared script type has to match the C++ member in size and layout; the compiler cannot
// check this, as the declaration is only text.
void Property(asIScriptEngine* engine, const char* type, const char* declaration, int offset) {
    CheckScriptRegistration(engine->RegisterObjectProperty(type, declaration, offset), declaration, type);
}

void RegisterGameField(asIScriptEngine* engine) {
    Core::RegisterUncountedType(engine, "GameField");
    Property(engine, "GameField", "int runeStonesInLevel", asOFFSET(GameField, runeStonesInLevel));
    Property(engine, "GameField", "int treasureChestKeysAvailable", asOFFSET(GameField, treasureChestKeysAvailable));
    // The engine keeps this address, not a copy, so the object behind GetGameField() has to stay
    // in place for as long as scripts may run.
    CheckScriptRegistration(engine->RegisterGlobalProperty("GameField gameField", &GetGameField()),
                            "GameField gameField");
}

void RegisterEnums(asIScriptEngine* engine) {
    // The bomb compares tile types by size, for example tileType > TT_Normal_1, so the numeric
    // order of the C++ enum matters as well as the names. Scripts get the same numbers.
    static constexpr EnumValue kTileTypes[] = {
        {"TT_None", TT_None},   {"TT_Normal_1", TT_Normal_1}, {"TT_Normal_2", TT_Normal_2}, {"TT_Ground", TT_Ground},
        {"TT_Grass", TT_Grass}, {"TT_Sand", TT_Sand},         {"TT_Crate", TT_Crate}};
    // Cell.cellType reaches scripts as a plain int and these names give its values; an enumerator
    // added in C++ stays nameless in scripts until it gets a row here.
    static constexpr EnumValue kCellTypes[] = {{"CT_Empty", CT_Empty},
                                               {"CT_Normal", CT_Normal},
                                               {"CT_Obstacle", CT_Obstacle},
                                               {"CT_ResourceVein", CT_ResourceVein},
                                               {"CT_TreasureChest", CT_TreasureChest},
                                               {"CT_Border", CT_Border},
                                               {"CT_Embelishment", CT_Embelishment},
                                               {"CT_DrawTileAboveCell", CT_DrawTileAboveCell},
                                               {"CT_Rune", CT_Rune},
                                               {"CT_Crate", CT_Crate}};
    static constexpr EnumValue kChipAttributes[] = {{"CA_Normal", CA_Normal},
                                                    {"CA_DontMove", CA_DontMove},
                                                    {"CA_Key", CA_Key},
                                                    {"CA_SpecialChecked", CA_SpecialChecked},
                                                    {"CA_DontDelete", CA_DontDelete},
                                                    {"CA_GlowingPiece5", CA_GlowingPiece5},
                                                    {"CA_GlowingPiece6", CA_GlowingPiece6},
                                                    {"CA_GlowingPiece7", CA_GlowingPiece7},
                                                    {"CA_GlowingPieceX", CA_GlowingPieceX},
                                                    {"CA_OB_OpenOnRepair", CA_OB_OpenOnRepair},
                                                    {"CA_TC_Start", CA_TC_Start},
                                                    {"CA_OB_Accessible", CA_OB_Accessible}};
    // Scripts name only these board values; the others pass as plain numbers.
    static constexpr EnumValue kBoardValues[] = {{"BVT_TileGet", BVT_TileGet},
                                                 {"BVT_UnlockObstacle", BVT_UnlockObstacle},
                                                 {"BVT_UnlockTreasureChest", BVT_UnlockTreasureChest},
                                                 {"BVT_FlyStart", BVT_FlyStart},
                                                 {"BVT_TreasureChestMinigameClosed", BVT_TreasureChestMinigameClosed},
                                                 {"BVT_BlockTreasureChestPopup", BVT_BlockTreasureChestPopup},
                                                 {"BVT_MoveField", BVT_MoveField},
                                                 {"BVT_FlyStartWithoutScale", BVT_FlyStartWithoutScale},
                                                 {"BVT_UnlockPowerUp", BVT_UnlockPowerUp},
                                                 {"BVT_AllRunesCollected", BVT_AllRunesCollected},
                                                 {"BVT_ObstacleEyeButtonPress", BVT_ObstacleEyeButtonPress},
                                                 {"BVT_RefreshBoardPos", BVT_RefreshBoardPos},
                                                 {"BVT_BlinkObstacle", BVT_BlinkObstacle},
                                                 {"BVT_Tutorial22Closed", BVT_Tutorial22Closed},
                                                 {"BVT_EyeBallPressed", BVT_EyeBallPressed},
                                                 {"BVT_SetLockPickerActive", BVT_SetLockPickerActive},
                                                 {"BVT_MoveItemToUnlockOB", BVT_MoveItemToUnlockOB},
                                                 {"BVT_StartLevelIntroAnim", BVT_StartLevelIntroAnim},
                                                 {"BVT_InitTimer", BVT_InitTimer}};
    static constexpr EnumValue kStates[] = {{"GBS_Normal", GBS_Normal},       {"GBS_HidingUI", GBS_HidingUI},
                                            {"GBS_Invisible", GBS_Invisible}, {"GBS_ShowingUI", GBS_ShowingUI},
                                            {"GBS_Failed", GBS_Failed},       {"GBS_Win", GBS_Win}};
    static constexpr EnumValue kPauses[] = {{"BPT_None", BPT_None},
                                            {"BPT_Actions", BPT_Actions},
                                            {"BPT_Strategys", BPT_Strategys},
                                            {"BPT_Input", BPT_Input},
                                            {"BPT_Interface", BPT_Interface},
                                            {"BPT_Match", BPT_Match},
                                            {"BPT_StrategysInterface", BPT_StrategysInterface},
                                            {"BPT_All", BPT_All}};
    RegisterEnum(engine, "TileType", kTileTypes);
    RegisterEnum(engine, "CellType", kCellTypes);
    RegisterEnum(engine, "ChipAttribute", kChipAttributes);
    RegisterEnum(engine, "BoardValueType", kBoardValues);
    // setState, getState, setPause and getPause of MatchBoard use this name and the next as types,
    // so both must be registered before RegisterMatchBoard, and renaming one means changing those
    // declarations too.
    RegisterEnum(engine, "GameBoardState", kStates);
    RegisterEnum(engine, "BoardPauseType", kPauses);
}

// "propertyIs": whether the map holds `name` with exactly `value`, in one lookup and one
// call, without copying the value out. "init_cell" asks it of every tile of a level where
// haveProperty, getPropertyValue and a string comparison took three calls and a copy.
// Looking never adds the name.
bool PropertyIs(TiledProperties& properties, const std::string& name, const std::string& value) {
    // A null result means the name is absent, which gives false whatever the value asked for, even
    // an empty one. The comparison is exact: where "ChestType" holds "Item", asking for "Item"
    // gives true and asking for "item" gives false.
    const std::string* found = properties.Find(name);
    return found && *found == value;
}

void RegisterTiledProperties(asIScriptEngine* engine) {
    constexpr const char* T = "TiledProperties";
    Core::RegisterUncountedType(engine, T);
    Core::RegisterPlainMethod<TiledProperties, &TiledProperties::haveProperty>(engine, T,
                                                                               "bool haveProperty(const string &in)");
    Core::RegisterPlainMethod<TiledProperties, &TiledProperties::getPropertyValue>(
        engine, T, "string getPropertyValue(const string &in)");
    // A free function serves as a method here: its first parameter receives the object, so the
    // script declaration lists only the two strings.
    Core::RegisterPlainMethod<TiledProperties, &PropertyIs>(engine, T,
                                                            "bool propertyIs(const string &in, const string &in)");
}

void RegisterCell(asIScriptEngine* engine) {
    constexpr const char* C = "Cell";
    Core::RegisterUncountedType(engine, C);
    Core::RegisterPlainMethod<Cell, &Cell::render>(engine, C, "void render()");
    Core::RegisterPlainMethod<Cell, &Cell::setTileTransformData>(
        engine, C, "void setTileTransformData(float rotation, vec2 scale)");
    Core::RegisterPlainMethod<Cell, &Cell::setCellGeometry>(
        engine, C, "void setCellGeometry(Geometry@, int areaindex, float rotation, vec2 scale)");
    Core::RegisterPlainMethod<Cell, &Cell::setBorderGeometry>(
        engine, C, "void setBorderGeometry(Geometry@, int areaindex, float rotation, vec2 scale)");
    Core::RegisterPlainMethod<Cell, &Cell::setBorderEmbelishmentGeometry>(
        engine, C, "void setBorderEmbelishmentGeometry(Geometry@, int areaindex, float rotation, vec2 scale)");
    Core::RegisterPlainMethod<Cell, &Cell::updateTileTransform>(engine, C, "void updateTileTransform()");
    Core::RegisterPlainMethod<Cell, &Cell::updateChipTransform>(engine, C, "void updateChipTransform()");
    Core::RegisterPlainMethod<Cell, &Cell::updateCellTransform>(engine, C, "void updateCellTransform()");
    Core::RegisterPlainMethod<Cell, &Cell::addTileAttr>(engine, C, "void addTileAttr(int attr)");
    // The properties from here on are raw members: a script's write runs no C++ code, so no
    // transform is recomputed at that moment. The three update...Transform methods above are
    // separate calls.
    Property(engine, C, "vec2 chipOffset", asOFFSET(Cell, chipOffset));
    Property(engine, C, "vec2 cellOffset", asOFFSET(Cell, cellOffset));
    // Declared int and not by the enum names, as is tileType, so the engine checks no range and a
    // script can store a number that has no name.
    Property(engine, C, "int cellType", asOFFSET(Cell, cellType));
    Property(engine, C, "int tileType", asOFFSET(Cell, tileType));
    Property(engine, C, "int chipType", asOFFSET(Cell, chipType));
    Property(engine, C, "int areaIndex", asOFFSET(Cell, areaIndex));
    Property(engine, C, "int obstacleid", asOFFSET(Cell, obstacleid));
    Property(engine, C, "int hiddenItem", asOFFSET(Cell, hiddenItem));
    Property(engine, C, "float chipAlpha", asOFFSET(Cell, chipAlpha));
    Property(engine, C, "vec2 chipScale", asOFFSET(Cell, chipScale));
    Property(engine, C, "bool locked", asOFFSET(Cell, locked));
    Property(engine, C, "bool enabled", asOFFSET(Cell, enabled));
    Property(engine, C, "bool visible", asOFFSET(Cell, visible));
    Property(engine, C, "ivec2 boardPos", asOFFSET(Cell, boardPos));
    // This and hideCursorGlow are global functions, not methods of Cell. The declaration names
    // Cell@, so it has to follow the registration of that type.
    Core::RegisterGenericFunction<&createGlowingPiece>(engine, "void createGlowingPiece(Cell@ cell,  int size)");
    Core::RegisterGenericFunction<&hideCursorGlow>(engine, "void hideCursorGlow()");
}

// Returns a raw pointer, which owns nothing: the result is good only while the cell itself exists.
Cell* BoardCellOnMouse(CMatchBoard& board) { return board.GetCellOnMouse(); }
// Restarts the idle timer of the board's match strategy. With no strategy set there is no timer to
// restart, and the call does nothing.
void BoardResetHintCounter(CMatchBoard& board) {
    if (auto rule = board.GetMatchStrategy()) rule->ResetIdleTimer();
}
void BoardSetPause(CMatchBoard& board, BoardPauseType pause) { board.SetPause(pause); }
void BoardSetState(CMatchBoard& board, GameBoardState state) { board.SetState(state); }
GameBoardState BoardGetState(CMatchBoard& board) { return board.GetState(); }
BoardPauseType BoardGetPause(CMatchBoard& board) { return board.GetPause(); }
// Hands the board's result back, so a script can go on working with the action it has just added.
ActionPtr BoardAddAction(CMatchBoard& board, ActionPtr action) { return board.AddAction(action); }
ActionPtr BoardAddParallelAction(CMatchBoard& board, ActionPtr action) { return board.AddParallelAction(action); }

void RegisterMatchBoard(asIScriptEngine* engine) {
    constexpr const char* B = "MatchBoard";
    // The board is held by shared_ptr, so declarations pass it by its plain name where Cell takes
    // an @ handle. The two shared types in this interface add their methods through
    // RegisterGuardedMethod, the uncounted ones through RegisterPlainMethod; a new method should
    // follow its type.
    Core::RegisterSharedPtrType<CMatchBoard>(engine, B);
    Core::RegisterGuardedMethod<CMatchBoard, &BoardCellOnMouse>(engine, B, "Cell@ getCellOnMouse()");
    // The C++ callers test this result for null before using it, and a script has to do the same
    // with its handle.
    Core::RegisterGuardedMethod<CMatchBoard, &CMatchBoard::GetCell>(engine, B, "Cell@ getCell(int x, int y)");
    Core::RegisterGuardedMethod<CMatchBoard, &CMatchBoard::Refresh>(engine, B, "void refresh(int refreshtype)");
    // The type is an int and not BoardValueType, so that values without a script name can be sent
    // as well. BVT_PowerUpStrikeEnd, which CBomb::Finish sends, is one of those: it has no row in
    // kBoardValues.
    Core::RegisterGuardedMethod<CMatchBoard, &CMatchBoard::SetBoardValue>(
        engine, B, "void setBoardValue(int type, int id, float value, const ivec2 &in)");
    Core::RegisterGuardedMethod<CMatchBoard, &BoardAddAction>(engine, B, "Action addAction(Action action)");
    // Scripts bind to this exact spelling, which differs from the C++ name, so changing it breaks
    // the scripts that call it.
    Core::RegisterGuardedMethod<CMatchBoard, &BoardAddParallelAction>(engine, B,
                                                                      "Action addParalelAction(Action action)");
    Core::RegisterGuardedMethod<CMatchBoard, &BoardSetPause>(engine, B, "void setPause(BoardPauseType pause)");
    Core::RegisterGuardedMethod<CMatchBoard, &BoardSetState>(engine, B, "void setState(GameBoardState state)");
    Core::RegisterGuardedMethod<CMatchBoard, &BoardGetState>(engine, B, "GameBoardState getState()");
    Core::RegisterGuardedMethod<CMatchBoard, &BoardGetPause>(engine, B, "BoardPauseType getPause()");
    Core::RegisterGuardedMethod<CMatchBoard, &CMatchBoard::GetMapSize>(engine, B, "ivec2 getMapSize()");
    // Where board pixels land on the layout: zoomed offset + position x scale (the item tip).
    Core::RegisterGuardedMethod<CMatchBoard, &CMatchBoard::GetZoomedOffset>(engine, B, "vec2 getZoomedOffset()");
    // A worked case for x: a zoomed offset of 100, a board position of 64 and a scale of 0.5 give
    // 100 + 64 x 0.5 = 132.
    Core::RegisterGuardedMethod<CMatchBoard, &CMatchBoard::GetScale>(engine, B, "vec2 getScale()");
    Core::RegisterGuardedMethod<CMatchBoard, &BoardResetHintCounter>(engine, B, "void ResetHintCounter()");
    Core::RegisterGuardedMethod<CMatchBoard, &CMatchBoard::ShowHintParticles>(
        engine, B, "void ShowHintParticles(float ax, float ay, float bx, float by)");
    Core::RegisterGuardedMethod<CMatchBoard, &CMatchBoard::HideHintParticles>(engine, B, "void HideHintParticles()");
}

// Returns the shared_ptr by value, so whoever keeps the result also keeps the board alive, even
// after the layer object has let go of it.
std::shared_ptr<CMatchBoard> LayerObjectBoard(MatchLayerObject& object) { return object.GetBoard(); }
// Whether a board handle is empty: the layer object holds none before the first level and
// after "uninit_map", while its layers may still be updating (the fade back to the village).
bool BoardIsNull(std::shared_ptr<CMatchBoard> board) { return board == nullptr; }

void RegisterMatchLayerObject(asIScriptEngine* engine) {
    constexpr const char* M = "MatchLayerObject";
    Core::RegisterSharedPtrType<MatchLayerObject>(engine, M);
    Core::RegisterGuardedMethod<MatchLayerObject, &LayerObjectBoard>(engine, M, "MatchBoard get_board()");
    Core::RegisterGuardedMethod<MatchLayerObject, &MatchLayerObject::ReceiveMessage>(
        engine, M, "void receive_message(const Message &in)");
    Core::RegisterHandleCast<Core::CControl, MatchLayerObject>(engine, "Control", M);
    // The test is a global function that only compares the pointer, so asking it about an empty
    // handle calls nothing on the board. Scripts should ask before they use what get_board()
    // returned.
    Core::RegisterGenericFunction<&BoardIsNull>(engine, "bool checkNull(MatchBoard obj)");
}

std::shared_ptr<Core::CNode> ScriptCreateOBItemIcon(const std::string& itemName) { return createOBItemIcon(itemName); }

void RegisterMatchFunctions(asIScriptEngine* engine) {
    Core::RegisterGenericFunction<&ScriptCreateOBItemIcon>(engine, "Node createOBItemIcon(string itemName)");
    // The interim road to the power-ups: the debug layer's keys click a ready button.
    Core::RegisterGenericFunction<&PowerUpButtonClick>(engine, "bool clickPowerUpButton(int type, bool ready)");
}

}  // namespace

// Cells come before the board, whose getCell returns Cell@, and the board before the layer object,
// whose get_board returns MatchBoard. Types that the declarations use but these steps do not add,
// such as string, vec2, Geometry and Message, must already be known to the engine. Run it once per
// engine, since AngelScript refuses a type name that is already taken.
void RegisterMatchScriptInterface(asIScriptEngine* engine) {
    RegisterGameField(engine);
    RegisterEnums(engine);
    RegisterTiledProperties(engine);
    RegisterCell(engine);
    RegisterObstacleUnlockingData(engine);
    RegisterMatchBoard(engine);
    RegisterMatchLayerObject(engine);
    RegisterMatchFunctions(engine);
    RegisterMatchPanelsScriptInterface(engine);
}

}  // namespace Match
