// The text box: the mask rules in their order, the maximum length against clear-on-char, the
// editing keys, the change and Enter messages, focus that lasts while the pointer stays over
// the box, the cursor for the three alignments, and disabling.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "../core/FontTestSupport.h"
#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/LayersController.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "platform/gpu/Gpu.h"
#include "ui/ControlFactory.h"
#include "ui/Text.h"
#include "ui/TextBox.h"

namespace {

using Core::CTextBox;
using uitest::Xml;
using MessageList = std::vector<std::pair<std::string, std::string>>;

// A bitmap font "Solid" (glyphs 8 wide), and a layer that records the posted messages.
class TextBoxTest : public fonttest::GpuFontTest {
protected:
    void SetUp() override {
        GpuFontTest::SetUp();
        uitest::ButtonImages::Get();
        Core::RegisterControlFactories();
        fonttest::WriteBitmapFont(dir_, "solid", fonttest::SolidAsciiFont());
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::ofstream(dir_ + "/fonts.xml") << "<fileset basedir=\".\"><BitmapFonts>"
                                           << "<font name=\"Solid\" file=\"solid.xml\" preload=\"1\"/>"
                                           << "</BitmapFonts></fileset>";
        Core::InstallFontBackend();
        load_fonts(dir_ + "/fonts.xml");
        ASSERT_NE(get_font("Solid"), nullptr);
        recorder_ = std::make_shared<uitest::MessageRecorder>();
        g_LayerStack.push_back(recorder_);
    }
    void TearDown() override {
        g_LayerStack.clear();
        Core::ClearFontRegistry();
        Core::SetFontBackend({});
        std::filesystem::current_path(oldDir_);
        GpuFontTest::TearDown();
    }
    // A box at (200, 100) with the 40 x 20 back image "bt_normal"; `params` adds attributes.
    std::shared_ptr<CTextBox> Box(const std::string& params = "", bool font = true) {
        Xml xml(R"(<TextBox name="name"><position x="200" y="100"/><params back="bt_normal" )" +
                std::string(font ? R"(font="Solid" )" : "") + params + "/></TextBox>");
        auto box = std::dynamic_pointer_cast<CTextBox>(Core::CreateControl("TextBox", xml.root()));
        recorder_->messages.clear();
        return box;
    }
    MessageList Messages() const {
        MessageList list;
        for (const auto& m : recorder_->messages) list.emplace_back(m.command, m.message);
        return list;
    }
    static void Type(const std::shared_ptr<CTextBox>& box, const std::wstring& text) {
        for (wchar_t c : text) box->OnChar(c);
    }

    std::shared_ptr<uitest::MessageRecorder> recorder_;
    std::filesystem::path oldDir_;
};

TEST_F(TextBoxTest, TheMaskRulesInTheirOrder) {
    struct Case {
        const char* mask;
        std::wstring allowed;
        std::wstring refused;
    };
    const Case cases[] = {
        {"", L"a5-% ", L""},    {"*x", L"a5-%", L""}, {"#", L"0579", L"a-x "},
        {"#$", L"5aZ", L"- _"}, {"$-", L"aZ", L"-5"},  // "$" decides alone: the hyphen does not count
        {"#ab", L"7ab", L"cx"},                        // digits, then the listed characters
        {"xy", L"xy", L"zX5"},
    };
    for (const Case& c : cases) {
        auto box = Box(std::string("mask=\"") + c.mask + "\"");
        for (wchar_t ch : c.allowed) EXPECT_TRUE(box->MaskAllows(ch)) << c.mask << " " << char(ch);
        for (wchar_t ch : c.refused) EXPECT_FALSE(box->MaskAllows(ch)) << c.mask << " " << char(ch);
    }
    // Code points far above 255 get a defined answer (C's isdigit/isalpha are undefined there).
    auto letters = Box(R"(mask="#$")");
    EXPECT_FALSE(letters->MaskAllows(static_cast<wchar_t>(0x1F600)));
    EXPECT_FALSE(letters->MaskAllows(static_cast<wchar_t>(0x10FFFF)));
}

TEST_F(TextBoxTest, TypingFollowsTheMaskTheExcludedCharsAndTheLength) {
    auto box = Box(R"(mask="$" emask="q" maxlength="3" alwaysfocus="true")");
    Type(box, L"a1qbcd");
    EXPECT_EQ(box->GetText(), L"abc");
    EXPECT_EQ(Messages(), (MessageList(3, {"name", "changed"})));  // one per accepted character
    EXPECT_EQ(box->GetCursorIndex(), 3);

    // Clear-on-char: the first character replaces the full text, past the maximum length.
    auto replace = Box(R"(text="xyz" maxlength="3" clearonchar="true" alwaysfocus="true")");
    EXPECT_EQ(replace->GetText(), L"xyz");
    Type(replace, L"k");
    EXPECT_EQ(replace->GetText(), L"k");
    EXPECT_EQ(replace->GetCursorIndex(), 1);
    Type(replace, L"lmn");
    EXPECT_EQ(replace->GetText(), L"klm");

    // A cursor key first cancels it, and the character goes in at the cursor.
    auto cancel = Box(R"(text="xyz" clearonchar="true" alwaysfocus="true")");
    cancel->OnKey(SDLK_RIGHT);
    Type(cancel, L"k");
    EXPECT_EQ(cancel->GetText(), L"xkyz");

    // Without a font nothing can be typed, and SetText yields nothing.
    auto fontless = Box(R"(alwaysfocus="true")", false);
    Type(fontless, L"abc");
    fontless->SetText(L"abc");
    EXPECT_EQ(fontless->GetText(), L"");
}

TEST_F(TextBoxTest, EditingKeysMoveTheCursorAndDeleteWithMessagesOnlyForChanges) {
    auto box = Box(R"(alwaysfocus="true")");
    box->SetText(L"abcd");
    EXPECT_EQ(box->GetCursorIndex(), 4);
    recorder_->messages.clear();
    box->OnKey(127);  // Delete at the end: nothing
    box->OnKey(SDLK_HOME);
    box->OnKey(8);  // Backspace at 0: nothing
    EXPECT_TRUE(Messages().empty());
    struct Step {
        int key;
        std::wstring text;
        int cursor;
    };
    const Step steps[] = {
        {SDLK_RIGHT, L"abcd", 1}, {SDLK_RIGHT, L"abcd", 2}, {8, L"acd", 1},        {127, L"ad", 1},
        {SDLK_END, L"ad", 2},     {SDLK_RIGHT, L"ad", 2},   {SDLK_LEFT, L"ad", 1}, {SDLK_LEFT, L"ad", 0},
        {SDLK_LEFT, L"ad", 0},    {SDLK_UP, L"ad", 0},
    };
    for (const Step& s : steps) {
        box->OnKey(s.key);
        EXPECT_EQ(box->GetText(), s.text) << s.key;
        EXPECT_EQ(box->GetCursorIndex(), s.cursor) << s.key;
    }
    EXPECT_EQ(Messages().size(), 2u);  // the two deletions
    Type(box, L"x");
    EXPECT_EQ(box->GetText(), L"xad");
    // Enter announces the box, even with its text unchanged.
    recorder_->messages.clear();
    box->OnKey(13);
    EXPECT_EQ(Messages(), (MessageList{{"EnterClicked", "name"}}));
    EXPECT_EQ(box->GetText(), L"xad");
}

TEST_F(TextBoxTest, BuildingPostsOnceAndTakesTheFocusWhichLastsWhileThePointerIsOver) {
    Xml xml(R"(<TextBox name="player"><position x="200" y="100"/><params back="bt_normal" font="Solid"/></TextBox>)");
    recorder_->messages.clear();
    auto box = std::dynamic_pointer_cast<CTextBox>(Core::CreateControl("TextBox", xml.root()));
    ASSERT_TRUE(box);
    EXPECT_EQ(Messages(), (MessageList{{"player", "changed"}}));
    EXPECT_TRUE(box->IsFocused());
    EXPECT_EQ(box->GetCursorIndex(), 0);

    // The pointer is not over the box: the focus goes at the next update, typing does nothing.
    box->Update(0.01f);
    EXPECT_FALSE(box->IsFocused());
    EXPECT_FALSE(box->GetCursor()->IsVisible());
    Type(box, L"a");
    box->OnKey(13);
    EXPECT_EQ(box->GetText(), L"");
    EXPECT_EQ(Messages().size(), 1u);

    // A click on the box gives it back; it stays while the pointer stays.
    EXPECT_FALSE(box->MouseMove({200, 100}));
    EXPECT_TRUE(box->MouseDown({200, 100}, 0));
    EXPECT_FALSE(box->MouseDown({500, 500}, 0));
    box->MouseUp({500, 500}, 0);  // the release need not be over the box
    EXPECT_TRUE(box->IsFocused());
    box->Update(0.01f);
    Type(box, L"a");
    EXPECT_EQ(box->GetText(), L"a");
    box->MouseMove({500, 500});
    box->Update(0.01f);
    EXPECT_FALSE(box->IsFocused());

    // Always-focus keeps it.
    auto always = Box(R"(alwaysfocus="true")");
    always->MouseMove({500, 500});
    always->Update(0.01f);
    EXPECT_TRUE(always->IsFocused());
    // "SetCustomMessage" changes the change message.
    always->ReceiveMessage(Message("SetCustomMessage", "typed"));
    Type(always, L"z");
    EXPECT_EQ(Messages(), (MessageList{{"name", "typed"}}));
}

TEST_F(TextBoxTest, TheCursorSitsAfterTheCharactersBeforeItForEachAlignment) {
    auto font = get_font("Solid");
    const float whole = font->GetTextWidth(L"abc");
    const float before = font->GetTextWidth(L"a");
    struct Case {
        const char* align;
        float x;
        int labelAlign;
    };
    const Case cases[] = {
        {"TA_Left", before, Core::AlignLeft},
        {"TA_Right", before - whole, Core::AlignRight},
        {"TA_Center", before - whole * 0.5f, Core::AlignCenter},
        {"", before - whole * 0.5f, Core::AlignCenter},
    };
    for (const Case& c : cases) {
        auto box = Box(std::string("alwaysfocus=\"true\" align=\"") + c.align + "\"");
        EXPECT_EQ(box->GetLabel()->GetHorizontalAlign(), c.labelAlign) << c.align;
        box->SetText(L"abc");
        EXPECT_FLOAT_EQ(box->GetCursorPosition().x, whole * (c.labelAlign == Core::AlignLeft    ? 1.0f
                                                             : c.labelAlign == Core::AlignRight ? 0.0f
                                                                                                : 0.5f))
            << c.align;
        box->OnKey(SDLK_HOME);
        box->OnKey(SDLK_RIGHT);
        EXPECT_FLOAT_EQ(box->GetCursorPosition().x, c.x) << c.align;
        EXPECT_FLOAT_EQ(box->GetCursor()->GetPosition().x, std::floor(c.x)) << c.align;
    }
}

// Building, filling and typing into the box measure no text: the font's page is first read
// (for its kerning) when the box is drawn (or updated on the screen) or its cursor is read, and
// the cursor is then where the text puts it.
TEST_F(TextBoxTest, TheTextIsMeasuredWhenTheBoxIsDrawnOrItsCursorRead) {
    Texture* page = get_font("Solid")->GetTexture()->texture;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Gpu::IsDeferred(page->gpu));
    auto box = Box(R"(alwaysfocus="true" align="TA_Left")");
    box->SetText(L"abc");
    Type(box, L"d");
    box->OnKey(SDLK_LEFT);
    EXPECT_TRUE(Gpu::IsDeferred(page->gpu));

    ASSERT_TRUE(Core::BeginRender(nullptr));
    box->Render();
    Core::EndRender();
    EXPECT_FALSE(Gpu::IsDeferred(page->gpu));
    const float x = get_font("Solid")->GetTextWidth(L"abc");
    EXPECT_FLOAT_EQ(box->GetCursor()->GetPosition().x, std::floor(x));
    EXPECT_FLOAT_EQ(box->GetCursorPosition().x, x);
}

TEST_F(TextBoxTest, ADisabledBoxIsDimmedAndIgnoresInput) {
    auto box = Box(R"(alwaysfocus="true")");
    box->ReceiveMessage(Message("Disable", ""));
    EXPECT_FLOAT_EQ(box->GetOpacity(), 0.5f);
    Type(box, L"a");
    box->OnKey(13);
    EXPECT_FALSE(box->MouseDown({200, 100}, 0));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(box->GetText(), L"");
    box->ReceiveMessage(Message("Enable", ""));
    EXPECT_FLOAT_EQ(box->GetOpacity(), 1.0f);
    Type(box, L"a");
    EXPECT_EQ(box->GetText(), L"a");
    // The base commands are not the box's.
    box->ReceiveMessage(Message("hide", ""));
    EXPECT_TRUE(box->IsVisible());
}

}  // namespace
