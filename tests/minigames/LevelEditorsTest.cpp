// What the five level editors of the castle, the light cave, move water, the raft builder and
// the glyphs share, as one table: the host makes them in editor mode; a shipped level opened
// and saved reads back as the same level, and saving again writes the same file; in a copy
// of the game folder a write that fails is reported, keeps the old file whole and draws the
// save button tinted red until a save works again; a file the reader refuses is shown red
// at opening and never written over, while a level without a file is made by its first save.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/LayerTestSupport.h"
#include "core/MinigameComponent.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "minigames/EditorButton.h"
#include "minigames/GameFolder.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/MinigameLevelFile.h"
#include "minigames/MinigameType.h"
#include "minigames/castle/CastleEditor.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "minigames/lightcave/LightCaveEditor.h"
#include "minigames/movewater/MoveWaterEditor.h"
#include "minigames/raftbuilder/RaftBuilderEditor.h"
#include "platform/GpuFixture.h"

namespace {

// One editor kind: how to read its level back as plain numbers (in an order the editor
// keeps), its save operation and button, and how a shipped level's text is spoilt one step
// past what its reader takes.
struct Kind {
    const char* name;
    int type;
    const char* prefix;
    std::function<std::vector<std::vector<int>>(int level)> read;
    std::function<bool(CMiniGameCore&)> save;
    std::function<std::shared_ptr<Core::CNode>(CMiniGameCore&)> saveButton;
    std::function<std::string(std::string)> spoil;
};

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}
// The text with `what` (which must be there) replaced by `with`.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

template <typename Editor>
std::function<bool(CMiniGameCore&)> SaveOf() {
    return [](CMiniGameCore& core) { return dynamic_cast<Editor&>(core).SaveLevel(); };
}
template <typename Editor>
std::function<std::shared_ptr<Core::CNode>(CMiniGameCore&)> ButtonOf() {
    return [](CMiniGameCore& core) { return dynamic_cast<Editor&>(core).GetSaveButton(); };
}

std::vector<std::vector<int>> ReadCastle(int level) {
    const CCastleData data(level);
    std::vector<std::vector<int>> rows = {{data.width, data.height}};
    std::vector<std::vector<int>> items;
    // The editor lists the items column by column.
    for (const auto& i : data.items) items.push_back({i->x, i->y, i->number, i->type});
    std::sort(items.begin(), items.end());
    rows.insert(rows.end(), items.begin(), items.end());
    for (const auto& c : data.clues) rows.push_back({c->relationAB, c->relationBC, c->a, c->b, c->c, c->x, c->y});
    return rows;
}

std::vector<std::vector<int>> ReadLightCave(int level) {
    const CLightCaveData data(level);
    std::vector<std::vector<int>> rows = {{int(data.startPoint.x), int(data.startPoint.y), int(data.startDirection.x),
                                           int(data.startDirection.y), int(data.endPoint.x), int(data.endPoint.y),
                                           int(data.endDirection)}};
    for (const auto& i : data.items) rows.push_back({i->posX, i->posY});
    return rows;
}

std::vector<std::vector<int>> ReadMoveWater(int level) {
    const CMoveWaterData data(level);
    std::vector<std::vector<int>> rows = {{data.w, data.h}};
    // One item per inner cell is what the board shows.
    for (size_t k = 0; k < size_t((data.w - 2) * (data.h - 2)); ++k) {
        const auto& i = *data.items[k];
        rows.push_back({i.t, i.m[0], i.m[1], i.m[2], i.m[3], i.m[4], i.m[5]});
    }
    return rows;
}

std::vector<std::vector<int>> ReadRaft(int level) {
    const CWireData data(level);
    std::vector<std::vector<int>> rows;
    // The editor writes the knots first.
    for (bool knots : {true, false})
        for (const auto& i : data.items) {
            if ((i->type != 0) != knots) continue;
            std::vector<int> row = {i->id, i->type, i->posX, i->posY};
            row.insert(row.end(), i->links.begin(), i->links.end());
            rows.push_back(row);
        }
    return rows;
}

std::vector<std::vector<int>> ReadGlyphs(int level) {
    const CGlyphsData data(level);
    return {{data.width, data.height}, data.cells};
}

const Kind kKinds[] = {
    {"castle", MGT_Castle, kCastleLevelPrefix, ReadCastle, SaveOf<CCastleEditor>(), ButtonOf<CCastleEditor>(),
     // 13 cards and more: the cards beside the castle hold 12.
     [](std::string text) {
         return Replace(
             text, "</Rules>",
             Repeat("<Rule tAB=\"4\" tBC=\"0\" iA=\"9\" iB=\"8\" iC=\"-1\" x=\"1200\" y=\"300\"/>", 12) + "</Rules>");
     }},
    {"light cave", MGT_LightCave, kLightCaveLevelPrefix, ReadLightCave, SaveOf<CLightCaveEditor>(),
     ButtonOf<CLightCaveEditor>(),
     // 201 mirrors and more: the cave has 200 places.
     [](std::string text) {
         return Replace(text, "</Level>", Repeat("<Item posX=\"400\" posY=\"400\"/>", 201) + "</Level>");
     }},
    {"move water", MGT_MoveWater, kMoveWaterLevelPrefix, ReadMoveWater, SaveOf<CMoveWaterEditor>(),
     ButtonOf<CMoveWaterEditor>(),
     // A board of 8 x 8: the puzzle plays 7 x 7.
     [](std::string text) { return Replace(text, "w=\"7\" h=\"7\"", "w=\"8\" h=\"8\""); }},
    {"raft", MGT_RaftBuilder, kRaftBuilderLevelPrefix, ReadRaft, SaveOf<CRaftBuilderEditor>(),
     ButtonOf<CRaftBuilderEditor>(),
     // A knot numbered 30: the ids run 0 to 29.
     [](std::string text) { return Replace(text, "<Item id=\"0\" type=\"1\"", "<Item id=\"30\" type=\"1\""); }},
    {"glyphs", MGT_Glyphs, kGlyphsLevelPrefix, ReadGlyphs, SaveOf<CGlyphsCore>(), ButtonOf<CGlyphsCore>(),
     // 21 columns: the play area shows 20.
     [](std::string text) { return Replace(text, "width=\"10\"", "width=\"21\""); }},
};

// A node drawn alone on the 64 x 64 test window, its own picture centred there (a reason shown
// beside it is not): the place is taken from a first draw.
class DrawnNode {
public:
    explicit DrawnNode(std::shared_ptr<Core::CNode> node) : node_(std::move(node)) {
        Draw();
        Core::BoundsRect bounds = Core::BoundsRect::Empty();
        node_->GetGeometry()->GetBounds(bounds);
        centre_ = {(bounds.minX + bounds.maxX) / 2.0f, (bounds.minY + bounds.maxY) / 2.0f};
    }
    // Mean red, green and blue of the middle 16 x 16 pixels, drawn now.
    glm::vec3 MeanColour() {
        Draw();
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(Core::ReadRenderPixels(24, 24, 16, 16, rgba));
        glm::vec3 sum(0.0f);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) sum += glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]);
        return rgba.empty() ? sum : sum / float(rgba.size() / 4);
    }

private:
    void Draw() {
        Core::SetProjectionTransform(
            glm::ortho(centre_.x - 32.0f, centre_.x + 32.0f, centre_.y + 32.0f, centre_.y - 32.0f, -100.0f, 100.0f) *
            glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(0, 0, 0, 255);
        node_->Render();
        Core::EndRender();
    }
    std::shared_ptr<Core::CNode> node_;
    glm::vec2 centre_{32.0f, 32.0f};
};

// Whether a save button drawn `colour` reads red where it was drawn `plain` (its own green):
// red well above green and blue, green well under the plain one's.
bool ReadsRed(const glm::vec3& colour, const glm::vec3& plain) {
    return colour.r > 1.8f * colour.g && colour.r > 1.8f * colour.b && colour.r > 120.0f && colour.g < plain.g * 0.6f;
}

class LevelEditors : public layertest::LayerFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(OpenTestDevice(64, 64)); }
    static void TearDownTestSuite() { Core::ShutdownRenderDevice(); }

    void SetUp() override {
        LayerFixture::SetUp();
        folder_.Open("editors",
                     {kMinigamesAtlasPath, kCastleAtlasPath, kLightCaveAtlasPath, kMoveWaterAtlasPath,
                      kRaftBuilderAtlasPath, "art/minigames/glyphs_atlas.xml"},
                     {.texts = true, .reloadImages = true});
    }
    void TearDown() override {
        folder_.Close();
        LayerFixture::TearDown();
    }

    // The host's editor for the kind and level, built (its messages swallowed).
    static MiniGameCorePtr OpenEditor(const Kind& kind, int level) {
        Core::SeedRand(5);
        MiniGameCorePtr core = CreateMinigameCore(kind.type, level, true);
        if (!core) return core;
        core->SetEditorMode();
        testing::internal::CaptureStdout();
        core->Init();
        testing::internal::GetCapturedStdout();
        return core;
    }
    // A shipped level copied into the folder.
    static void CopyShipped(const std::string& path) {
        std::filesystem::copy_file(std::filesystem::path(STONEROW_GAME_DIR) / path, path,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static std::string Text(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    minigametest::GameFolder folder_;
};

// While alive, no file may grow beyond 64 bytes (a limit that binds root too).
class TinyFileLimit {
public:
    TinyFileLimit() {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = 64;
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TinyFileLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_ = nullptr;
};

}  // namespace

TEST_F(LevelEditors, TheHostMakesTheEditorOfEachKind) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const MiniGameCorePtr editor = CreateMinigameCore(kind.type, 2, true);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetLevel(), 2);
        bool isEditor = false;
        switch (kind.type) {
            case MGT_Castle:
                isEditor = std::dynamic_pointer_cast<CCastleEditor>(editor) != nullptr;
                break;
            case MGT_LightCave:
                isEditor = std::dynamic_pointer_cast<CLightCaveEditor>(editor) != nullptr;
                break;
            case MGT_MoveWater:
                isEditor = std::dynamic_pointer_cast<CMoveWaterEditor>(editor) != nullptr;
                break;
            case MGT_RaftBuilder:
                isEditor = std::dynamic_pointer_cast<CRaftBuilderEditor>(editor) != nullptr;
                break;
            case MGT_Glyphs:
                isEditor = std::dynamic_pointer_cast<CGlyphsCore>(editor) != nullptr;
                break;  // plays and edits
        }
        EXPECT_TRUE(isEditor);
        EXPECT_EQ(std::dynamic_pointer_cast<CCastleEditor>(CreateMinigameCore(kind.type, 2, false)), nullptr)
            << "play makes the puzzle";
    }
}

TEST_F(LevelEditors, ASavedLevelReadsBackAsTheSameLevel) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = GetMinigameLevelPath(kind.prefix, 1);
        CopyShipped(path);
        const auto shipped = kind.read(1);
        MiniGameCorePtr editor = OpenEditor(kind, 1);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(kind.save(*editor));
        EXPECT_EQ(kind.read(1), shipped);
        const std::string first = Text(path);
        editor = OpenEditor(kind, 1);
        ASSERT_TRUE(kind.save(*editor));
        EXPECT_EQ(Text(path), first) << "a second save changed the file";
    }
}

TEST_F(LevelEditors, AFailedSaveIsReportedShownAndKeepsTheOldFile) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = GetMinigameLevelPath(kind.prefix, 2);
        CopyShipped(path);
        const std::string before = Text(path);
        MiniGameCorePtr editor = OpenEditor(kind, 2);
        ASSERT_NE(editor, nullptr);
        DrawnNode button(kind.saveButton(*editor));
        const glm::vec3 plain = button.MeanColour();
        ASSERT_GT(plain.g, 40.0f) << "the save button's middle is too dark to show a tint";
        std::string log;
        bool saved = true;
        {
            TinyFileLimit limit;
            testing::internal::CaptureStdout();
            saved = kind.save(*editor);
            log = testing::internal::GetCapturedStdout();
        }
        EXPECT_FALSE(saved);
        EXPECT_NE(log.find("Failed to write level file : " + path), std::string::npos) << log;
        EXPECT_TRUE(ShowsSaveFailure(kind.saveButton(*editor)));
        EXPECT_NE(SaveNoteText(kind.saveButton(*editor)).find(L"Not saved: the file could not be written"),
                  std::wstring::npos);
        const glm::vec3 failed = button.MeanColour();
        EXPECT_TRUE(ReadsRed(failed, plain))
            << "the failed save is not drawn red: " << failed.r << ", " << failed.g << ", " << failed.b;
        EXPECT_EQ(Text(path), before) << "the old file was touched";
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator("Data/MinigameLevels"))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{path.substr(path.rfind('/') + 1)}) << "a temporary file was left";
        // The next save that works clears the sign.
        EXPECT_TRUE(kind.save(*editor));
        EXPECT_FALSE(ShowsSaveFailure(kind.saveButton(*editor)));
        const glm::vec3 again = button.MeanColour();
        EXPECT_NEAR(again.g, plain.g, 1.0f) << "the tint stayed after a save that worked";
        EXPECT_NEAR(again.b, plain.b, 1.0f);
        std::filesystem::remove(path);
    }
}

TEST_F(LevelEditors, AFileTheReaderRefusesIsShownRedAndNeverWrittenOverWhileANewLevelIsMade) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const std::string path = GetMinigameLevelPath(kind.prefix, 1);
        CopyShipped(path);
        const std::string spoilt = kind.spoil(Text(path));
        std::ofstream(path) << spoilt;

        Core::SeedRand(5);
        MiniGameCorePtr editor = CreateMinigameCore(kind.type, 1, true);
        ASSERT_NE(editor, nullptr);
        editor->SetEditorMode();
        testing::internal::CaptureStdout();
        editor->Init();
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(path + " could not be read; the editor shows the built-in level and keeps the file"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(ShowsSaveFailure(kind.saveButton(*editor))) << "the refusal is not shown at opening";
        EXPECT_NE(SaveNoteText(kind.saveButton(*editor)).find(L"Not saved: the file could not be read"),
                  std::wstring::npos)
            << "the reason is not shown at opening";
        const glm::vec3 refusedColour = DrawnNode(kind.saveButton(*editor)).MeanColour();

        testing::internal::CaptureStdout();
        EXPECT_FALSE(kind.save(*editor));
        log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(path + " is not saved: the file could not be read when the editor opened"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(ShowsSaveFailure(kind.saveButton(*editor)));
        EXPECT_EQ(Text(path), spoilt) << "the designer's file was written over";

        // Without a file the level is new: the editor shows the built-in level and its first
        // save makes the file, which reads back as that level.
        std::filesystem::remove(path);
        editor = OpenEditor(kind, 1);
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(ShowsSaveFailure(kind.saveButton(*editor)));
        // Drawn, the refused file's save button was red.
        const glm::vec3 plainColour = DrawnNode(kind.saveButton(*editor)).MeanColour();
        EXPECT_TRUE(ReadsRed(refusedColour, plainColour)) << "the refusal is not drawn red";
        const auto builtIn = kind.read(1);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(kind.save(*editor));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(kind.read(1), builtIn);
        std::filesystem::remove(path);
    }
}

// A file its reader read only in part (an element left out) is shown, and never written over:
// the save button is red from the opening with the reason beside it, a save is refused, and
// the file keeps its bytes. Raft items and ties, and glyph cells past the grid, can be left
// out; the other editors' readers take a file whole or not at all.
TEST_F(LevelEditors, AFileReadOnlyInPartIsShownRedWithTheReasonAndNeverWrittenOver) {
    const std::string knot = "<Item id=\"0\" type=\"1\" posX=\"300\" posY=\"500\"/>";
    struct Case {
        const char* what;
        const Kind& kind;
        std::string text;
        size_t shown;        // points or cells the editor shows
        const char* reason;  // what was left out
    };
    const Kind& raft = kKinds[3];
    const Kind& glyphs = kKinds[4];
    const Case cases[] = {
        {"a raft buoy with a misspelt posY", raft,
         "<Level>" + knot + "<Item id=\"0\" type=\"0\" posX=\"450\" posy=\"200\"/></Level>", 1,
         "item 1 is left out: no attribute \"posY\" in \"Item\""},
        {"a raft knot without an id", raft, "<Level>" + knot + "<Item type=\"1\" posX=\"600\" posY=\"500\"/></Level>",
         1, "item 1 is left out: no attribute \"id\" in \"Item\""},
        {"a raft tie x1", raft,
         "<Level>" + knot + "<Item id=\"1\" type=\"1\" posX=\"600\" posY=\"500\"><0/><x1/></Item></Level>", 2,
         "item 1 has a tie that is no whole number, left out"},
        {"a glyph cell past the grid", glyphs, "<Level width=\"2\" height=\"1\"><1/><0/><1/></Level>", 2,
         "3 cells for a grid of 2; the cells past the grid are not shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = GetMinigameLevelPath(c.kind.prefix, 1);
        std::ofstream(path) << c.text;
        Core::SeedRand(5);
        MiniGameCorePtr editor = CreateMinigameCore(c.kind.type, 1, true);
        ASSERT_NE(editor, nullptr);
        editor->SetEditorMode();
        testing::internal::CaptureStdout();
        editor->Init();
        std::string log = testing::internal::GetCapturedStdout();
        if (c.kind.type == MGT_RaftBuilder) {
            const auto& raftEditor = dynamic_cast<CRaftBuilderEditor&>(*editor);
            EXPECT_EQ(raftEditor.GetKnots().size() + raftEditor.GetTargets().size(), c.shown) << "the rest is shown";
        } else {
            EXPECT_EQ(dynamic_cast<CGlyphsCore&>(*editor).GetWidth(), int(c.shown)) << "the grid is shown";
        }
        EXPECT_NE(log.find(path + " was read only in part (" + c.reason + "); the editor keeps the file as it is"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(ShowsSaveFailure(c.kind.saveButton(*editor))) << "the refusal is not shown at opening";
        const std::wstring note = SaveNoteText(c.kind.saveButton(*editor));
        EXPECT_EQ(note.rfind(L"Not saved: the file was read only in part", 0), 0u);
        EXPECT_NE(note.find(std::wstring(c.reason, c.reason + std::strlen(c.reason))), std::wstring::npos);
        const glm::vec3 refused = DrawnNode(c.kind.saveButton(*editor)).MeanColour();
        EXPECT_GT(refused.r, 1.8f * refused.g) << "the refusal is not drawn red";

        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.kind.save(*editor));
        log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(path + " is not saved: the file was read only in part"), std::string::npos) << log;
        EXPECT_EQ(Text(path), c.text) << "the designer's file was written over";
        std::filesystem::remove(path);
    }
}
