// The new-player dialog and the change-player screen on small layers of their own: the
// dialog's reset, limits, validity rule, cursor preview, first start and message order; the
// screen's order (newest first, ties by name), the add entry's place, deleting the last
// player, duplicates, the options a new player takes from the dialog, and the commands that
// wait for "SetList".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "../core/FontTestSupport.h"
#include "app/ProfileListOrder.h"
#include "app/Setting.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "frontend/ChangeUserLayerObject.h"
#include "frontend/FrontendFactories.h"
#include "frontend/NewUserLayerObject.h"
#include "media/TextDatabase.h"
#include "ui/Button.h"
#include "ui/ButtonTestSupport.h"
#include "ui/ChangeUserButton.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/ListBox.h"
#include "ui/RadioGroup.h"
#include "ui/Text.h"
#include "ui/TextBox.h"

namespace {

// Stands in for the change-player screen's script: it records what reaches the layer and
// answers "OnCloseNewDialog" "true" with "CloseNewDialog", as the game's script does.
class ScriptStandIn : public Core::CControl {
public:
    ScriptStandIn() : CControl("script") {}
    void ReceiveMessage(const Message& m) override {
        log.push_back(m.command + ":" + m.message);
        if (m.command == "OnCloseNewDialog" && m.message == "true") {
            // The player sentence must still name nobody: the menu is told after this.
            sentenceWhenClosed = Sentence();
            Core::GetLayer("changeuser_layer")->PostMessage(Message("CloseNewDialog", ""));
        }
    }
    static std::wstring Sentence() {
        auto button = Core::GetLayer("mainmenu_layer")->GetChildAs<Core::CChangeUserButton>("ChangeUserBtn");
        return button && button->GetCaption() ? button->GetCaption()->GetText() : L"?";
    }
    std::vector<std::string> log;
    std::wstring sentenceWhenClosed = L"unset";
};

std::string Rows(int rows) {
    std::string xml;
    for (int i = 0; i < rows; ++i)
        xml += R"(<Item name="row)" + std::to_string(i) + R"(" glow="bt_normal"><position x="0" y=")" +
               std::to_string(40 * i) + R"("/><Label name="text"/></Item>)";
    return xml;
}

std::string Box(const std::string& name, int x) {
    return R"(<CheckBox name=")" + name + R"("><position x=")" + std::to_string(x) +
           R"(" y="0"/><states back="bt_normal" check="bt_over"/></CheckBox>)";
}

class ProfileScreens : public fonttest::GpuFontTest {
protected:
    void SetUp() override {
        GpuFontTest::SetUp();
        uitest::ButtonImages::Get();
        Core::RegisterControlFactories();
        RegisterFrontendControlFactories();
        fonttest::WriteBitmapFont(dir_, "solid", fonttest::SolidAsciiFont());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::ofstream(dir_ + "/fonts.xml") << "<fileset basedir=\".\"><BitmapFonts>"
                                           << "<font name=\"Solid\" file=\"solid.xml\" preload=\"1\"/>"
                                           << "</BitmapFonts></fileset>";
        Core::InstallFontBackend();
        load_fonts(dir_ + "/fonts.xml");
        ASSERT_NE(get_font("Solid"), nullptr);
        Core::LoadTextList(std::string(STONEROW_GAME_DIR) + "/");
        ResetWorld();
        Setting& s = g_Setting();
        s.Hooks().SetCursorNodeVisible = [this](bool visible) { cursorShown_ = visible; };
        s.Hooks().SetCursorFrame = [this](const std::string& frame) { cursorFrame_ = frame; };
    }
    void TearDown() override {
        ResetWorld();
        Core::ClearFontRegistry();
        Core::SetFontBackend({});
        std::filesystem::current_path(old_);
        GpuFontTest::TearDown();
    }
    static void ResetWorld() {
        LayersController::ClearLayers();
        g_Transitions.clear();
        g_CurrentGroup = "splash_group";
        Core::ClearLayerRegistry();
        Setting& s = g_Setting();
        s.Profiles.clear();
        s.CurrentUserName.clear();
        s.Hooks() = SettingHooks{};
    }

    // The three layers; the dialog is built now, so the profiles must be set up before.
    void LoadScreens(int rows = 5) {
        const std::string radio = Box("OptionsCursor1", 0) + Box("OptionsCursor2", 50) + Box("OptionsCursor3", 100);
        const std::string layers =
            R"(<Layers>
        <Layer name="mainmenu_layer" group="main_menu_group"><Objects>
          <ChangeUserButton name="ChangeUserBtn"><Objects><Label name="NotYouText"/><Label name="NotYouTextOver"/></Objects></ChangeUserButton>
        </Objects></Layer>
        <Layer name="changeuser_layer" group="changeuser_group"><Objects>
          <ListBox name="UsersList"><position x="500" y="300"/><Items>)" +
            Rows(rows) + R"(</Items></ListBox>
          <Button name="DeleteBtn"><states normal="bt_normal"/></Button>
          <AddUserButton name="AddBtn"><position x="480" y="310"/></AddUserButton>
          <ChangeUserLayerObject name="changeuser_object"/>
        </Objects></Layer>
        <Layer name="newuser_layer" group="newuser_group"><Objects>
          <NewUserLayerObject name="newuser_object" back="button_test/bt_file.png">
            <position x="100" y="100"/>
            <Sprite name="InputBack"><texture id="bt_normal"/></Sprite>
            <CheckBox name="CursorCheck"><states back="bt_normal" check="bt_over"/></CheckBox>
            <CheckBox name="RelaxedCheck"><states back="bt_normal" check="bt_over"/></CheckBox>
            <RadioGroup name="CursorsRadio"><CheckBoxes>)" +
            radio + R"(</CheckBoxes></RadioGroup>
            <TextBox name="PlayerName"><params font="Solid"/></TextBox>
            <Button name="OkBtn"><position x="300" y="500"/><states normal="bt_normal"/></Button>
          </NewUserLayerObject>
        </Objects></Layer></Layers>)";
        std::ofstream(dir_ + "/layers.xml") << layers;
        ASSERT_TRUE(Core::LoadLayers(dir_ + "/layers.xml"));
        script_ = std::make_shared<ScriptStandIn>();
        Core::GetLayer("changeuser_layer")->AttachNode(script_);
        dialog_ = Core::GetLayer("newuser_layer")->GetChildAs<NewUserLayerObject>("newuser_object");
        ASSERT_NE(dialog_, nullptr);
        list_ = Core::GetLayer("changeuser_layer")->GetChildAs<Core::CListBox>("UsersList");
        ASSERT_NE(list_, nullptr);
    }
    static void Player(const std::wstring& name, uint64_t order) {
        g_Setting().Profiles[name].Name = name;
        SetProfileListOrder(g_Setting().Profiles[name], order);
    }
    void Dialog(const std::string& command, const std::string& text = "") {
        dialog_->ReceiveMessage(Message(command, text));
    }
    void Screen(const std::string& command) { Core::GetLayer("changeuser_layer")->PostMessage(Message(command, "")); }
    void Type(const std::string& text) {
        for (char c : text) Dialog("OnText", std::string(1, c));
    }
    std::vector<std::wstring> Items() const {
        std::vector<std::wstring> items;
        for (int i = 0; i < list_->GetItemCount(); ++i) items.push_back(list_->GetItem(i));
        return items;
    }
    bool OkValid() const {
        const auto& ok = dialog_->GetOkButton();
        return ok->GetEnable() && ok->GetOpacity() == 1.0f;
    }
    bool OkRefused() const {
        const auto& ok = dialog_->GetOkButton();
        return !ok->GetEnable() && ok->GetOpacity() == 0.5f;
    }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(script_->log.begin(), script_->log.end(), entry));
    }
    std::string Transition() const {
        if (g_Transitions.size() != 1) return std::to_string(g_Transitions.size()) + " transitions";
        return g_Transitions[0]->from + "->" + g_Transitions[0]->to + (g_Transitions[0]->popFrom ? " pop" : "");
    }

    std::string old_;
    std::shared_ptr<ScriptStandIn> script_;
    std::shared_ptr<NewUserLayerObject> dialog_;
    std::shared_ptr<Core::CListBox> list_;
    bool cursorShown_ = false;
    std::string cursorFrame_;
};

TEST_F(ProfileScreens, AtTheFirstStartTheDialogResetsAndCannotBeCancelled) {
    g_Setting().Profiles[L""].CustomCursor = false;
    g_Setting().Profiles[L""].CustomCursorName = "OptionsCursor3";
    LoadScreens();
    // Reset when built: the prompt in the box, both options on, the default cursor previewed.
    const auto& box = dialog_->GetNameBox();
    EXPECT_FALSE(dialog_->GetPrompt().empty());
    EXPECT_EQ(box->GetText(), dialog_->GetPrompt());
    EXPECT_TRUE(box->IsClearOnChar());
    EXPECT_TRUE(dialog_->GetCursorCheck()->IsChecked());
    EXPECT_TRUE(dialog_->GetRelaxedCheck()->IsChecked());
    EXPECT_EQ(dialog_->GetCursorsRadio()->GetCheckedName(), "OptionsCursor1");
    EXPECT_TRUE(g_Setting().User().CustomCursor);
    EXPECT_TRUE(cursorShown_);
    EXPECT_EQ(cursorFrame_, "OptionsCursor1");
    EXPECT_TRUE(OkRefused()) << "the prompt is no name";

    // Close and a press beside the dialog only undo the preview; nothing leaves.
    Dialog("CloseBtn");
    EXPECT_FALSE(g_Setting().User().CustomCursor);
    EXPECT_EQ(g_Setting().User().CustomCursorName, "OptionsCursor3");
    EXPECT_FALSE(cursorShown_);
    dialog_->MouseDown({1000, 900}, 0);
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_TRUE(script_->log.empty());
    // The prompt itself is refused by OK too.
    Dialog("OkBtn");
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_EQ(g_Setting().Profiles.size(), 1u);
}

TEST_F(ProfileScreens, TypingReplacesThePromptAndIsLimitedToTwelve) {
    LoadScreens();
    Type("J");
    EXPECT_EQ(dialog_->GetNameBox()->GetText(), L"J");
    EXPECT_TRUE(OkValid());
    Type("ohannes$12345");  // "$" is never taken; the 13th character is ignored
    EXPECT_EQ(dialog_->GetNameBox()->GetText(), L"Johannes1234");
    Dialog("OnKey", std::to_string(SDLK_BACKSPACE));
    EXPECT_EQ(dialog_->GetNameBox()->GetText(), L"Johannes123");
    Dialog("OnText", "\xC3\x85x");  // the first code point only
    EXPECT_EQ(dialog_->GetNameBox()->GetText(), L"Johannes123\u00C5");

    // Backspace, Delete or a cursor key while the prompt shows empties the box: a name is
    // never the prompt or part of it, and never longer than twelve.
    for (int key : {SDLK_BACKSPACE, SDLK_DELETE, SDLK_LEFT, SDLK_END}) {
        Dialog("ResetName");
        Dialog("OnKey", std::to_string(key));
        EXPECT_EQ(dialog_->GetNameBox()->GetText(), L"") << key;
        EXPECT_TRUE(OkRefused()) << key;
        Dialog("EnterClicked", "PlayerName");
        EXPECT_TRUE(g_Transitions.empty()) << key;
        Type("Ann of the quarry");
        EXPECT_EQ(dialog_->GetNameBox()->GetText(), L"Ann of the q") << key;
        EXPECT_TRUE(OkValid()) << key;
    }

    // Three spaces are no name; Enter is then refused as OK is.
    Dialog("ResetName");
    Type("   ");
    EXPECT_EQ(dialog_->GetNameBox()->GetText(), L"   ");
    EXPECT_TRUE(OkRefused());
    Dialog("EnterClicked", "PlayerName");
    EXPECT_TRUE(g_Transitions.empty());
}

TEST_F(ProfileScreens, TheCursorChoiceIsPreviewedAndTheOkButtonMoves) {
    LoadScreens();
    dialog_->GetCursorCheck()->SetChecked(false);
    Dialog("CursorCheck", "unchecked");
    EXPECT_FALSE(cursorShown_);
    EXPECT_FALSE(dialog_->GetCursorsRadio()->IsGroupEnabled());
    dialog_->GetCursorCheck()->SetChecked(true);
    Dialog("CursorCheck", "checked");
    EXPECT_TRUE(cursorShown_);
    EXPECT_TRUE(dialog_->GetCursorsRadio()->IsGroupEnabled());
    Dialog("CursorsRadio", "OptionsCursor2");
    EXPECT_EQ(g_Setting().User().CustomCursorName, "OptionsCursor2");
    EXPECT_EQ(cursorFrame_, "OptionsCursor2");

    Dialog("OkToCenter");
    EXPECT_EQ(dialog_->GetOkButton()->GetPosition(), glm::vec2(270.0f, 500.0f));
    Dialog("OkToStart");
    EXPECT_EQ(dialog_->GetOkButton()->GetPosition(), glm::vec2(300.0f, 500.0f));
}

// The first player: the dialog goes to the main menu (the change-player screen is not shown),
// the screen's controller makes the profile, and only then the menu names the player.
TEST_F(ProfileScreens, TheFirstPlayerIsMadeAndTheMenuNamesThemAfterwards) {
    LoadScreens();
    Screen("SetList");
    Type(" Ann ");
    dialog_->GetCursorsRadio()->Check("OptionsCursor3");  // a click on the third picture
    Dialog("CursorsRadio", "OptionsCursor3");
    Dialog("OkBtn");
    EXPECT_EQ(Transition(), "newuser_group->main_menu_group pop");
    EXPECT_EQ(script_->log, (std::vector<std::string>{"SetList:", "OnCloseNewDialog:true", "CloseNewDialog:"}));
    EXPECT_EQ(script_->sentenceWhenClosed, L"");
    EXPECT_EQ(g_Setting().CurrentUserName, L"Ann");
    EXPECT_NE(ScriptStandIn::Sentence().find(L"Ann"), std::wstring::npos) << "the menu does not name the player";
    const UserSetting& ann = g_Setting().Profiles.at(L"Ann");
    EXPECT_TRUE(ann.CustomCursor);
    EXPECT_EQ(ann.CustomCursorName, "OptionsCursor3");
    EXPECT_TRUE(ann.RelaxedMode);
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"Ann"}));
}

TEST_F(ProfileScreens, TheListShowsTheNewestFirstAndSelectsTheCurrentPlayerExactly) {
    Player(L"Old", 0);
    Player(L"Bea", 0);
    Player(L"ann", 3);
    Player(L"Ann", 2);
    Player(L"Cy", 5);
    g_Setting().CurrentUserName = L"ann";
    LoadScreens();
    Screen("FillListBox");  // before "SetList": nothing
    EXPECT_EQ(list_->GetItemCount(), 0);
    Screen("SetList");
    Screen("FillListBox");
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"Cy", L"ann", L"Ann", L"Bea", L"Old"}));
    EXPECT_EQ(list_->GetSelectedItem(), L"ann");
    // No dialog wanted (the first "FillListBox" came before "SetList").
    EXPECT_EQ(script_->log, (std::vector<std::string>{"FillListBox:", "SetList:", "FillListBox:"}));

    // Choose and Delete act on the one selected, not on its namesake in other capitals.
    list_->SetSelectedIndex(2);
    Screen("ApplyUser");
    EXPECT_EQ(g_Setting().CurrentUserName, L"Ann");
    Screen("DeleteItem");
    EXPECT_EQ(g_Setting().Profiles.count(L"Ann"), 0u);
    EXPECT_EQ(g_Setting().Profiles.count(L"ann"), 1u);
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"Cy", L"ann", L"Bea", L"Old"}));
}

struct AddPlace {
    int players;
    int rows;
    float below;  // units below the list box's y
};

class ProfileScreensAddPlace : public ProfileScreens, public ::testing::WithParamInterface<AddPlace> {};

TEST_P(ProfileScreensAddPlace, TheAddEntryFollowsTheLastNameShown) {
    const AddPlace c = GetParam();
    for (int i = 0; i < c.players; ++i) Player(L"P" + std::to_wstring(i), uint64_t(i + 1));
    LoadScreens(c.rows);
    Screen("SetList");
    Screen("FillListBoxFirst");
    auto add = Core::GetLayer("changeuser_layer")->GetChildAs<Core::CAddUserButton>("AddBtn");
    EXPECT_EQ(add->GetPosition(), glm::vec2(480.0f, 300.0f + c.below));
}

INSTANTIATE_TEST_SUITE_P(Lists, ProfileScreensAddPlace,
                         ::testing::Values(AddPlace{3, 5, 130.0f}, AddPlace{7, 5, 210.0f}, AddPlace{0, 5, 10.0f},
                                           AddPlace{7, 9, 290.0f}));

TEST_F(ProfileScreens, DeletingTheLastPlayerAsksForANewOne) {
    Player(L"Solo", 1);
    g_Setting().CurrentUserName = L"Solo";
    LoadScreens();
    Screen("SetList");
    Screen("FillListBox");
    auto remove = Core::GetLayer("changeuser_layer")->GetChildAs<Core::CButton>("DeleteBtn");
    EXPECT_TRUE(remove->GetEnable());
    Screen("DeleteItem");
    EXPECT_EQ(list_->GetItemCount(), 0);
    EXPECT_FALSE(remove->GetEnable());
    EXPECT_TRUE(g_Setting().IsNoUser());
    EXPECT_EQ(Count("ShowNewDialog:"), 1);
    // Shown again with nobody named, the screen asks for the dialog at once (the request
    // reaches the layer while "FillListBox" is being handled).
    script_->log.clear();
    Screen("FillListBox");
    EXPECT_EQ(script_->log, (std::vector<std::string>{"ShowNewDialog:", "FillListBox:"}));
}

// From the change-player screen: the dialog goes back to it; a name listed already (same
// case) is refused, one in other capitals is a new player with the dialog's options.
TEST_F(ProfileScreens, NewPlayersFromTheScreenAndDuplicates) {
    Player(L"Ann", 1);
    g_Setting().CurrentUserName = L"Ann";
    g_Setting().Profiles[L"Ann"].RelaxedMode = false;
    g_Setting().Profiles[L"Ann"].CustomCursorName = "OptionsCursor3";
    LoadScreens();
    push_layer("changeuser_layer");
    Screen("SetList");
    Screen("FillListBox");
    Dialog("ResetName");

    Type("Ann");
    Dialog("OkBtn");
    EXPECT_EQ(Transition(), "newuser_group->changeuser_group pop");
    EXPECT_EQ(Count("ShowExistsDialog:"), 1);
    EXPECT_EQ(g_Setting().Profiles.size(), 1u);
    EXPECT_EQ(g_Setting().CurrentUserName, L"Ann");

    g_Transitions.clear();
    Dialog("ResetName");
    Type("ANN");
    dialog_->GetCursorCheck()->SetChecked(false);
    dialog_->GetRelaxedCheck()->SetChecked(false);
    Dialog("CursorsRadio", "OptionsCursor2");
    Dialog("EnterClicked", "PlayerName");
    EXPECT_EQ(g_Setting().CurrentUserName, L"ANN");
    const UserSetting& fresh = g_Setting().Profiles.at(L"ANN");
    EXPECT_FALSE(fresh.CustomCursor);
    EXPECT_EQ(fresh.CustomCursorName, "OptionsCursor1");  // a new game's
    EXPECT_FALSE(fresh.RelaxedMode);
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"ANN", L"Ann"}));
    EXPECT_EQ(list_->GetSelectedItem(), L"ANN");
    // Its preview was undone in the profile it was shown on.
    EXPECT_EQ(g_Setting().Profiles.at(L"Ann").CustomCursorName, "OptionsCursor3");

    // Cancelled from the screen: back to it with "false"; a name of spaces reaching the screen
    // is refused like a duplicate.
    g_Transitions.clear();
    Dialog("ResetName");
    Dialog("CloseBtn");
    EXPECT_EQ(Transition(), "newuser_group->changeuser_group pop");
    EXPECT_EQ(script_->log.back(), "OnCloseNewDialog:false");
    const size_t players = g_Setting().Profiles.size();
    Type("  ");
    Dialog("OkBtn");  // the disabled OK button's message, as a script could send it
    EXPECT_EQ(Count("ShowExistsDialog:"), 2);
    EXPECT_EQ(g_Setting().Profiles.size(), players);
}

}  // namespace
