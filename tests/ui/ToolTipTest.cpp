// The tooltip and its renderer: the hover delay that runs only while active, the show and hide
// messages, the placement modes, the framed panel's height, the check box's tooltip, and the
// renderer's drawing order.

#include <memory>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "../core/FontTestSupport.h"
#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace {

using Core::CToolTip;
using uitest::ButtonFixture;
using uitest::ButtonImages;
using uitest::Xml;
using MessageList = std::vector<std::pair<std::string, std::string>>;

// Target x 0..100, y 0..100; a 40 x 20 back image and an arrow from the texture list.
std::string TipXml(const std::string& states = R"(align="TTP_Auto")", const std::string& more = "") {
    // The states argument is spliced into the states element as raw attribute text, so it must
    // hold whole name="value" pairs, while more lands between that element and the closing tag.
    // The static position (700, 30) matters only for TTP_Static; the other placement modes tested
    // here start from the pointer.
    return R"(<ToolTip name="tip"><static_position x="700" y="30"/><states back="bt_normal" arrow="bt_over"
    rectLeft="0" rectTop="0" rectRight="100" rectBottom="100" anchorX="0" anchorY="-30" )" +
           states + "/>" + more + "</ToolTip>";
}

class ToolTipTest : public ButtonFixture {
protected:
    // The factories must be registered before a test body runs, because Make looks its control up
    // by type name through Core::CreateControl.
    void SetUp() override {
        ButtonFixture::SetUp();
        uitest::EnsureWhiteHole();
        Core::RegisterControlFactories();
    }
    // The result is null when creation fails or the control is not a T, so tests assert on it
    // before using anything that could be absent. The Xml object dies on return; the control has
    // to have taken what it needs from it while being created.
    template <class T = CToolTip>
    static std::shared_ptr<T> Make(const std::string& type, const std::string& text) {
        Xml xml(text);
        return std::dynamic_pointer_cast<T>(Core::CreateControl(type, xml.root()));
    }
    static std::shared_ptr<CToolTip> Tip(const std::string& text = TipXml()) { return Make("ToolTip", text); }
    // Reads through the panel without a check, so it must not be used on a tip loaded without a
    // states element, whose panel is null.
    float PanelOpacity(const std::shared_ptr<CToolTip>& tip) { return tip->GetPanel()->GetOpacity(); }
};

// The times used here bracket the hover delay: 0.03 s is too short and 0.06 s is enough. The fade
// then runs at 5 per second, so 0.1 s gives 0.5 and a full fade takes 0.2 s in either direction.
TEST_F(ToolTipTest, ShowsAfterTheDelayThenFadesInAndHidesAtOnceOnLeaving) {
    auto tip = Tip();
    ASSERT_TRUE(tip && tip->GetPanel());
    EXPECT_EQ(tip->GetPanel()->GetParent(), nullptr);
    EXPECT_FLOAT_EQ(PanelOpacity(tip), 0.0f);
    EXPECT_EQ(tip->GetBackImage()->GetPosition(), glm::vec2(0, -30));  // at the anchor

    EXPECT_FALSE(tip->MouseMove({50, 60}));  // never consumed
    EXPECT_TRUE(tip->IsHovered());
    tip->Update(0.03f);
    EXPECT_TRUE(Clicks().empty());
    // The update in which the delay ends places the panel and posts "show", nothing more.
    tip->Update(0.03f);
    // Each recorded pair is a message name and its text. The tip's own name is the message for
    // showing, and "show" is the text used until a custom one is set.
    EXPECT_EQ(Clicks(), (MessageList{{"tip", "show"}}));
    EXPECT_EQ(tip->GetPanel()->GetPosition(), glm::vec2(50, 60));
    EXPECT_FLOAT_EQ(PanelOpacity(tip), 0.0f);
    // The fade starts counting here, not in the update that posted the message: 0.1 s gives 0.5.
    // The next 0.15 s would reach 1.25 and is held at 1.
    tip->Update(0.1f);
    EXPECT_FLOAT_EQ(PanelOpacity(tip), 0.5f);
    tip->Update(0.15f);
    EXPECT_FLOAT_EQ(PanelOpacity(tip), 1.0f);
    // A fade value of -1 means that no fade is running any more.
    EXPECT_EQ(tip->GetFade(), -1.0f);

    // x = 150 is outside the 0..100 target, so this move ends the hover. The hide message goes out
    // inside MouseMove, before any Update, with "_hide" added to the name and the same text as the
    // show message.
    tip->MouseMove({150, 60});
    EXPECT_EQ(Clicks(), (MessageList{{"tip", "show"}, {"tip_hide", "show"}}));  // at once
    // Fading out starts from full opacity: 1 - 0.05 / 0.2 = 0.75.
    tip->Update(0.05f);
    EXPECT_FLOAT_EQ(PanelOpacity(tip), 0.75f);
    tip->Update(0.2f);
    EXPECT_FLOAT_EQ(PanelOpacity(tip), 0.0f);
}

// Leaving during the delay still posts the hide message although no show message came before it,
// so a listener must accept a hide without a show.
TEST_F(ToolTipTest, APanelLeftBeforeItShowedNeverFlashes) {
    auto tip = Tip();
    tip->MouseMove({50, 50});
    tip->Update(0.02f);
    tip->MouseMove({500, 50});
    EXPECT_EQ(Clicks(), (MessageList{{"tip_hide", "show"}}));
    // Three steps of 0.07 s make 0.21 s, longer than a whole fade. A fade-out that began at full
    // opacity instead of the panel's current 0 would be seen in the first steps.
    for (float opacity : {0.0f, 0.0f, 0.0f}) {
        tip->Update(0.07f);
        EXPECT_FLOAT_EQ(PanelOpacity(tip), opacity);
    }
    EXPECT_EQ(Clicks().size(), 1u);  // no show
}

// The pointer enters while the tip is disabled and does not move again before "Enable", so the
// hover itself must be remembered while inactive; only the delay stands still.
TEST_F(ToolTipTest, TheDelayCountsOnlyWhileActiveAndCustomTextsGoWithBothMessages) {
    auto tip = Tip();
    tip->ReceiveMessage(Message("SetCustomMessage", "volumes"));
    tip->ReceiveMessage(Message("Disable", ""));
    EXPECT_FALSE(tip->IsActive());
    tip->MouseMove({50, 50});
    tip->Update(1.0f);
    EXPECT_TRUE(Clicks().empty());
    tip->ReceiveMessage(Message("Enable", ""));
    // If the 1 s spent disabled had counted, this update would post at once. Instead the delay
    // starts from nothing: 0.04 s is too short, and 0.02 s more makes 0.06 s, which is enough.
    tip->Update(0.04f);
    EXPECT_TRUE(Clicks().empty());
    tip->Update(0.02f);
    tip->MouseMove({500, 50});
    EXPECT_EQ(Clicks(), (MessageList{{"tip", "volumes"}, {"tip_hide", "volumes"}}));
    // The base commands are not the tooltip's.
    tip->ReceiveMessage(Message("hide", ""));
    EXPECT_TRUE(tip->IsVisible());
}

TEST_F(ToolTipTest, PlacementModesByNameAndWhereTheyPutThePanel) {
    const std::pair<const char*, Core::ToolTipPlacement> names[] = {
        {"TTP_Auto", Core::TTP_Auto},
        {"TTP_AutoFoolowMouse", Core::TTP_AutoFoolowMouse},
        {"TTP_RightUpCorner", Core::TTP_RightUpCorner},
        {"TTP_RightUpCornerFollowMouse", Core::TTP_RightUpCornerFollowMouse},
        {"TTP_RightBottomCorner", Core::TTP_RightBottomCorner},
        {"TTP_RightBottomCornerFollowMouse", Core::TTP_RightBottomCornerFollowMouse},
        {"TTP_AutoXAboveY", Core::TTP_AutoXAboveY},
        {"TTP_Static", Core::TTP_Static},
        {"ttp_static", Core::TTP_AutoFoolowMouse},
        {"TTP_AutoFollowMouse", Core::TTP_AutoFoolowMouse},
    };
    // Matching is exact in letter case: "ttp_static" does not give TTP_Static but ends up in the
    // mode that follows the mouse. The enumerator's odd spelling is part of the accepted name, so
    // it has to stay as it is in data and code alike.
    for (const auto& [name, mode] : names) EXPECT_EQ(Core::ParseToolTipPlacement(name), mode) << name;

    struct Case {
        const char* align;
        glm::vec2 shownAt;    // pointer (20, 50), then the delay ends
        glm::vec2 afterMove;  // the pointer moves to (80, 90) inside the target
    };
    // TTP_Auto keeps the place where the pointer was when the delay ended, the following modes
    // take each new pointer position, and TTP_Static uses static_position and ignores the pointer.
    // An unknown name behaves like TTP_AutoFoolowMouse.
    const Case cases[] = {
        {"TTP_Auto", {20, 50}, {20, 50}},
        {"TTP_AutoFoolowMouse", {20, 50}, {80, 90}},
        {"TTP_RightBottomCornerFollowMouse", {20, 50}, {80, 90}},
        {"TTP_Static", {700, 30}, {700, 30}},
        {"misspelt", {20, 50}, {80, 90}},
    };
    for (const Case& c : cases) {
        // All cases share the fixture's recorder. Without clearing it, the count of one message at
        // the end of the loop would fail from the second case on.
        recorder_->messages.clear();
        auto tip = Tip(TipXml(std::string("align=\"") + c.align + "\""));
        tip->MouseMove({20, 50});
        tip->Update(0.06f);
        EXPECT_EQ(tip->GetPanel()->GetPosition(), c.shownAt) << c.align;
        // (80, 90) is still inside the target, so the hover goes on and no hide message is due; a
        // following panel moves within MouseMove itself, without waiting for an Update.
        tip->MouseMove({80, 90});
        EXPECT_EQ(tip->GetPanel()->GetPosition(), c.afterMove) << c.align;
        EXPECT_EQ(Clicks().size(), 1u) << c.align << ": following moves the panel silently";
    }
}

TEST_F(ToolTipTest, APanelThatWouldLeaveTheScreenIsMovedWhollyOntoIt) {
    // The 40 x 20 back is centred 30 units above the panel's place, the 40 x 20 arrow on it.
    struct Case {
        glm::ivec2 pointer;
        const char* target;
        glm::vec2 shownAt;
    };
    // At (5, 20) the images would span x -15..25 and y -20..30, so the panel moves by (15, 20) to
    // (20, 40). At (1915, 1075) they would reach x 1935 and y 1085, so it moves by (-15, -5) to
    // (1900, 1070). The third panel fits and stays at the pointer.
    const Case cases[] = {
        {{5, 20}, R"(rectLeft="0" rectTop="0" rectRight="100" rectBottom="100")", {20, 40}},
        {{1915, 1075}, R"(rectLeft="1800" rectTop="1000" rectRight="1920" rectBottom="1080")", {1900, 1070}},
        {{500, 500}, R"(rectLeft="400" rectTop="400" rectRight="600" rectBottom="600")", {500, 500}},
    };
    for (const Case& c : cases) {
        // Each target rectangle contains its pointer, since otherwise the hover would never start
        // and the panel would not be placed.
        auto tip =
            Make("ToolTip", std::string(R"(<ToolTip name="tip"><states back="bt_normal" arrow="bt_over" )") + c.target +
                                R"( anchorX="0" anchorY="-30" align="TTP_AutoFoolowMouse"/></ToolTip>)");
        tip->MouseMove(c.pointer);
        tip->Update(0.06f);
        EXPECT_EQ(tip->GetPanel()->GetPosition(), c.shownAt) << c.pointer.x;
        // The bounds take in the panel's images, not just its origin, which is why they can be
        // compared with the 1920 x 1080 screen.
        const Core::BoundsRect bounds = tip->GetPanel()->GetBounds();
        EXPECT_TRUE(bounds.minX >= 0 && bounds.minY >= 0 && bounds.maxX <= 1920 && bounds.maxY <= 1080) << c.pointer.x;
    }
}

TEST_F(ToolTipTest, WithoutStatesOrARectangleItLoadsAndNeverShows) {
    auto bare = Tip(R"(<ToolTip name="bare"><message command="x"/></ToolTip>)");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetPanel(), nullptr);
    // With no panel, each of these entry points has to cope with the null pointer; the test would
    // crash here if one of them used it unchecked.
    bare->MouseMove({0, 0});
    bare->Update(1.0f);
    bare->Render();
    EXPECT_FALSE(bare->MouseDown({0, 0}, 0));
    // The default rectangle (-3333 on every side) is empty.
    auto norect = Tip(R"(<ToolTip name="norect"><states back="bt_normal"/></ToolTip>)");
    ASSERT_TRUE(norect && norect->GetPanel());
    // (0, 0) and (-3000, -3000) would catch a default rectangle that had become a zero point or an
    // area reaching into negative coordinates.
    for (glm::ivec2 p : {glm::ivec2{0, 0}, glm::ivec2{-3000, -3000}, glm::ivec2{500, 500}}) {
        norect->MouseMove(p);
        EXPECT_FALSE(norect->IsHovered());
    }
    norect->Update(1.0f);
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(ToolTipTest, AFramedPanelLaysItsPiecesAroundTheAnchorAndLeavesMissingOnesOut) {
    // Parts of the test atlas: centre n.png and borders o.png / d.png, each 30 x 10.
    const std::string atlas = ButtonImages::Get().atlasPath;
    // bottom names the bottom border part and h is raw attribute text for the states element,
    // possibly empty. The atlas element names the atlas in which the parts are looked up.
    auto framed = [&](const std::string& bottom, const std::string& h) {
        return Tip(R"(<ToolTip name="f"><states back="n.png" leftBorder="o.png" rightBorder="o.png" topBorder="d.png"
      bottomBorder=")" +
                   bottom + R"(" anchorX="5" anchorY="2" )" + h + R"(/><atlas name=")" + atlas + R"("/></ToolTip>)");
    };
    // Without a label the content is 200 high, whatever H says (H fixes a label's frame).
    auto tip = framed("d.png", R"(H="31")");
    ASSERT_TRUE(tip && tip->IsFramed());
    // The back image comes first and has no name, so it is reached through GetBackImage, while the
    // borders are found by name.
    EXPECT_EQ(uitest::ChildNames(tip->GetPanel()),
              (std::vector<std::string>{"", "leftBorder", "rightBorder", "topBorder", "bottomBorder"}));
    EXPECT_FLOAT_EQ(tip->GetFrameHeight(), 200.0f);
    // y0 = anchor y x h / left part height = 2 x 200 / 10.
    const auto& panel = tip->GetPanel();
    const auto left = panel->GetChild("leftBorder");
    const auto right = panel->GetChild("rightBorder");
    // The centre part is 30 wide, so the side borders stand 15 to either side of the anchor: 5 -
    // 15 = -10 and 5 + 15 = 20.
    EXPECT_EQ(left->GetPosition(), glm::vec2(-10.0f, 40.0f));
    EXPECT_EQ(right->GetPosition(), glm::vec2(20.0f, 40.0f));
    EXPECT_FLOAT_EQ(left->GetScale().y, 20.4f);  // (h + 4) / 10
    EXPECT_FLOAT_EQ(left->GetScale().x, 1.0f);
    // The pivots lie on the outer edges of the side parts at half their height, so stretching in y
    // grows each border equally up and down from y0.
    EXPECT_EQ(left->GetPivot(), glm::vec2(0.0f, 5.0f));
    EXPECT_EQ(right->GetPivot(), glm::vec2(30.0f, 5.0f));
    EXPECT_FLOAT_EQ(tip->GetBackImage()->GetScale().y, 25.0f);  // h / (10 - 2)
    EXPECT_EQ(tip->GetBackImage()->GetPosition(), glm::vec2(5.0f, 40.0f));
    // The top and bottom borders sit half the content height from y0: 40 - 100 = -60 and 40 + 100
    // = 140. The top part's pivot is at the middle of its lower edge.
    EXPECT_EQ(panel->GetChild("topBorder")->GetPosition(), glm::vec2(5.0f, -60.0f));
    EXPECT_EQ(panel->GetChild("bottomBorder")->GetPosition(), glm::vec2(5.0f, 140.0f));
    EXPECT_EQ(panel->GetChild("topBorder")->GetPivot(), glm::vec2(15.0f, 10.0f));

    // A missing part is left out.
    auto partial = framed("missing.png", "");
    ASSERT_TRUE(partial && partial->IsFramed());
    EXPECT_FLOAT_EQ(partial->GetFrameHeight(), 200.0f);
    EXPECT_EQ(partial->GetPanel()->GetChild("bottomBorder"), nullptr);
    // Back image, left, right and top border make four; the absent part neither stops the panel
    // from being framed nor changes its height.
    EXPECT_EQ(partial->GetPanel()->GetChildren().size(), 4u);
}

TEST_F(ToolTipTest, ACheckBoxTooltipAnswersToTheBoxAndWaitsItsFullDelay) {
    auto box = Make<Core::CCheckBox>("CheckBox", R"(<CheckBox name="box"><position x="100" y="100"/>
    <states back="bt_normal" check="bt_down"/>
    <ToolTip name="boxtip"><states back="bt_normal" arrow="bt_over"/></ToolTip></CheckBox>)");
    ASSERT_TRUE(box && box->GetToolTip());
    EXPECT_EQ(box->GetChildren().back(), box->GetToolTip());
    auto tip = box->GetToolTip();
    // The back image is centred on the box at (100, 100) and covers x 80..120 and y 90..110, so
    // the later move to (100, 150) leaves it. The tip has no rectangle of its own and takes its
    // hover from the box.
    box->MouseMove({100, 100});  // over the box's 40 x 20 back image, no rectangle given
    EXPECT_TRUE(tip->IsHovered());
    // The tip is also a child of the box. Were it updated both as a child and by the box, this
    // 0.03 s would count as 0.06 s and the message would come one frame early.
    box->Update(0.03f);
    EXPECT_TRUE(Clicks().empty()) << "the box's tooltip must update once per frame";
    box->Update(0.03f);
    EXPECT_EQ(Clicks(), (MessageList{{"boxtip", "show"}}));
    box->MouseMove({100, 150});
    EXPECT_FALSE(tip->IsHovered());
    EXPECT_EQ(Clicks().back(), (std::pair<std::string, std::string>{"boxtip_hide", "show"}));
}

// Records the order in which nodes are drawn.
class DrawProbe : public Core::CNode {
public:
    // The log is held by reference, so it must outlive the probe. The drawing test declares its
    // log before the renderer and the tips, which therefore are destroyed first.
    DrawProbe(std::string name, std::vector<std::string>& log) : CNode(name), log_(log) {}
    // Only the name is logged and the base Render is not called, so children of a probe would not
    // be drawn.
    void Render() override { log_.push_back(GetName()); }

private:
    std::vector<std::string>& log_;
};

TEST_F(ToolTipTest, TheRendererDrawsItsChildrenThenTheRegisteredPanelsInOrder) {
    std::vector<std::string> log;
    auto renderer = Make<Core::CToolTipRenderer>("ToolTipRenderer", R"(<ToolTipRenderer name="r"/>)");
    ASSERT_TRUE(renderer);
    renderer->attach_node(std::make_shared<DrawProbe>("child", log));
    // Panels without images, so that only the probes draw.
    const std::string plain = R"(<ToolTip name="t"><states/></ToolTip>)";
    auto first = Tip(plain);
    auto second = Tip(plain);
    auto alone = Tip(plain);
    for (const auto& [tip, name] :
         {std::pair{first, "first"}, std::pair{second, "second"}, std::pair{alone, "alone"}}) {
        tip->GetPanel()->attach_node(std::make_shared<DrawProbe>(name, log));
        // A new tip's panel has opacity 0; raising it by hand replaces the hover, the delay and
        // the fade.
        tip->GetPanel()->SetOpacity(1.0f);
    }
    // Registered in the opposite order to their creation, so that the expected log proves that
    // registration order decides.
    renderer->AddToolTip(second);
    renderer->AddToolTip(first);
    // AddToolTip also sets the tip's link back to the renderer, and that link is what makes the
    // tip leave its panel alone in Render.
    EXPECT_EQ(first->GetRenderer(), renderer.get());

    // A registered tooltip leaves its panel to the renderer; one on its own draws it itself.
    first->Render();
    alone->Render();
    EXPECT_EQ(log, (std::vector<std::string>{"alone"}));
    log.clear();
    renderer->Render();
    EXPECT_EQ(log, (std::vector<std::string>{"child", "second", "first"}));

    log.clear();
    // Both sides of the link are undone: the renderer drops the tip from its list and the tip's
    // own pointer is cleared. Afterwards "second" is logged by its own Render call, not by the
    // renderer's.
    renderer->RemoveToolTip(second);
    second->SetRenderer(nullptr);
    renderer->Render();
    second->Render();
    EXPECT_EQ(log, (std::vector<std::string>{"child", "first", "second"}));
}

// A framed panel measures its label: a bitmap font 30 units high.
class FramedToolTipTextTest : public fonttest::GpuFontTest {
protected:
    // The order matters: the font file is written into dir_, the working directory moves there
    // because the font list uses relative names, and the backend is in place before the list is
    // loaded with its preloaded font.
    void SetUp() override {
        GpuFontTest::SetUp();
        Core::RegisterControlFactories();
        fonttest::BitmapFontSpec tall = fonttest::SolidAsciiFont();
        tall.fontHeight = 30;
        fonttest::WriteBitmapFont(dir_, "tall", tall);
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::ofstream(dir_ + "/fonts.xml") << "<fileset basedir=\".\"><BitmapFonts>"
                                           << "<font name=\"Tall\" file=\"tall.xml\" preload=\"1\"/>"
                                           << "</BitmapFonts></fileset>";
        Core::InstallFontBackend();
        load_fonts(dir_ + "/fonts.xml");
        // A fatal failure here makes the test framework skip the test body, but TearDown still
        // runs.
        ASSERT_NE(get_font("Tall"), nullptr);
    }
    // The font registry, the backend and the working directory belong to the whole process, so
    // each is put back; otherwise later tests would see this font or resolve relative paths in
    // dir_.
    void TearDown() override {
        Core::ClearFontRegistry();
        Core::SetFontBackend({});
        std::filesystem::current_path(oldDir_);
        GpuFontTest::TearDown();
    }
    // h is raw attribute text, either empty or an H="..." pair. The child label named "Label" is
    // the one the frame measures.
    static std::shared_ptr<CToolTip> Framed(const std::string& h) {
        Xml xml(R"(<ToolTip name="f"><states back="n.png" leftBorder="o.png" rightBorder="o.png" topBorder="d.png"
      bottomBorder="d.png" )" +
                h + R"(/><atlas name=")" + ButtonImages::Get().atlasPath +
                R"("/><Objects><Label name="Label"><position x="40" y="7"/><font id="Tall"/><text id="AB"/></Label>
      </Objects></ToolTip>)");
        return std::dynamic_pointer_cast<CToolTip>(Core::CreateControl("ToolTip", xml.root()));
    }
    std::filesystem::path oldDir_;
};

TEST_F(FramedToolTipTextTest, TheFrameFollowsTheLabelsHeightUnlessHFixesIt) {
    auto tip = Framed("");
    ASSERT_TRUE(tip && tip->GetLabel());
    EXPECT_FLOAT_EQ(tip->GetFrameHeight(), 44.0f);                // 30 + 13 = 43, made even
    EXPECT_EQ(tip->GetLabel()->GetPosition(), glm::vec2(40, 7));  // measured at (0, 0), put back
    // Changing the text must measure the label again and lay out the frame in the same call, as no
    // Update follows. The back image's scale is then 76 / 8 = 9.5.
    tip->SetText(L"A\nB");
    EXPECT_FLOAT_EQ(tip->GetFrameHeight(), 76.0f);  // two rows and their spacing: 62 + 13, even
    EXPECT_FLOAT_EQ(tip->GetBackImage()->GetScale().y, 76.0f / 8.0f);

    auto fixed = Framed(R"(H="50")");
    EXPECT_FLOAT_EQ(fixed->GetFrameHeight(), 50.0f);
    // Three rows of 30 already need 90, yet a given H keeps the frame at 50: the text may be
    // taller than its frame.
    fixed->SetText(L"A\nB\nC");
    EXPECT_FLOAT_EQ(fixed->GetFrameHeight(), 50.0f);
}

}  // namespace
