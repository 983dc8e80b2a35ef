// The credits on small layers of their own in fixed steps: the pictures drawn once at the
// first frame, the slide show's changes and wrap, the scroll, one end by time or by a release
// (never two), the end in the village with stand-in layers, and the credits with too few
// pictures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "frontend/CreditsLayerObject.h"
#include "frontend/FrontendFactories.h"
#include "ui/ButtonTestSupport.h"
#include "ui/ControlFactory.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

constexpr float kStep = 1.0f / 32.0f;
constexpr float kSlack = 2.5f * kStep;

std::string Pictures(int count) {
    std::string xml;
    for (int i = 0; i < count; ++i)
        xml += "<Sprite name=\"pic" + std::to_string(i) + "\"><texture id=\"bt_normal\"/></Sprite>";
    return xml;
}

// The credits, a stand-in for the options screen and, for the end in the village, a
// stand-in "village_ui" (group "village") that records what it is told.
std::string CreditsLayers(int pictures, const std::string& attributes = R"(showtime="12")") {
    return R"(<Layers>
      <Layer name="options_layer" group="options_group"><Objects/></Layer>
      <Layer name="village_ui" group="village"><Objects/></Layer>
      <Layer name="credits_layer" group="credits_group"><Objects>
        <CreditsLayerObject name="credits_object" textheight="600" )" +
           attributes + R"(>
          <ImagesReal><Label name="not_a_picture"/>)" +
           Pictures(pictures) + R"(</ImagesReal>
          <Label name="credits_text"><position x="1300" y="1100"/>
            <Objects><Sprite name="logo"><texture id="bt_over"/></Sprite></Objects>
          </Label>
        </CreditsLayerObject>
      </Objects></Layer></Layers>)";
}

class Recorder : public Core::CControl {
public:
    Recorder() : CControl("recorder") {}
    void ReceiveMessage(const Message& m) override { log.push_back(m.command + ":" + m.message); }
    std::vector<std::string> log;
};

class CreditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::ButtonImages::Get();
        Core::RegisterControlFactories();
        RegisterFrontendControlFactories();
        Reset();
        dir_ = TestPaths::MakeTempFolder("credits");
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        Reset();
        std::filesystem::remove_all(dir_);
    }
    static void Reset() {
        LayersController::ClearLayers();
        g_Transitions.clear();
        Core::ClearLayerRegistry();
    }
    void Load(const std::string& layers) {
        const std::string path = (dir_ / "layers.xml").string();
        std::ofstream(path) << layers;
        ASSERT_TRUE(Core::LoadLayers(path));
        credits_ = Core::GetLayer("credits_layer")->GetChildAs<CreditsLayerObject>("credits_object");
        ASSERT_NE(credits_, nullptr);
        village_ = std::make_shared<Recorder>();
        Core::GetLayer("village_ui")->AttachNode(village_);
    }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - kStep / 2; t += kStep) credits_->Update(kStep);
    }
    // The picture at full opacity (-1 when none or several).
    int Shown() const {
        int shown = -1;
        const auto& images = credits_->GetImages();
        for (size_t i = 0; i < images.size(); ++i) {
            if (images[i]->GetOpacity() == 1.0f) {
                if (shown >= 0) return -1;
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }
    static std::string Transitions() {
        std::string all;
        for (const auto& t : g_Transitions)
            all += t->from + "->" + t->to + (t->popFrom ? " pop " : " ") + std::to_string(t->duration) + ";";
        return all;
    }

    std::filesystem::path dir_;
    std::shared_ptr<CreditsLayerObject> credits_;
    std::shared_ptr<Recorder> village_;
};

// Times that are not numbers, negative or far too long are held to what the credits can show,
// each reported by its name and value.
TEST_F(CreditsTest, TimesOutOfRangeAreBoundedAndNamed) {
    testing::internal::CaptureStdout();
    Load(CreditsLayers(3, R"(showtime="nan" imageshowtime="-4" transitiontime="1e9")"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(credits_->GetShowTime(), 12.0f);
    EXPECT_FLOAT_EQ(credits_->GetImageTime(), 3.0f);
    EXPECT_FLOAT_EQ(credits_->GetTransitionTime(), 10.0f);
    EXPECT_NE(log.find("Bad showtime \"nan\" in the credits, 12 s used"), std::string::npos) << log;
    EXPECT_NE(log.find("Bad imageshowtime \"-4\" in the credits, 3 s used"), std::string::npos) << log;
    EXPECT_NE(log.find("Bad transitiontime \"1e9\" in the credits, 10 s used"), std::string::npos) << log;
}

TEST_F(CreditsTest, BuiltOverABlackBackdropWithEveryPictureDrawnOnceAtTheFirstFrame) {
    Load(CreditsLayers(3, R"(showtime="20" imageshowtime="4" transitiontime="0.5")"));
    EXPECT_EQ(credits_->GetGeometry(), nullptr);
    EXPECT_FLOAT_EQ(credits_->GetShowTime(), 20.0f);
    EXPECT_FLOAT_EQ(credits_->GetImageTime(), 4.0f);
    EXPECT_FLOAT_EQ(credits_->GetTransitionTime(), 0.5f);
    EXPECT_FLOAT_EQ(credits_->GetTextHeight(), 600.0f);
    // The backdrop first, full-screen black and opaque; then the pictures from the first
    // "Sprite" on, in file order; then the label with its own children.
    const auto& children = credits_->GetChildren();
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[0], credits_->GetBackdrop());
    EXPECT_EQ(credits_->GetBackdrop()->GetScale(), glm::vec2(30.0f, 17.0f));
    EXPECT_EQ(credits_->GetBackdrop()->GetGeometry()->GetColor(), 0xFF000000u);
    ASSERT_EQ(credits_->GetImages().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(credits_->GetImages()[i]->GetName(), "pic" + std::to_string(i));
        EXPECT_EQ(children[1 + i], credits_->GetImages()[i]);
        EXPECT_FLOAT_EQ(credits_->GetImages()[i]->GetOpacity(), 0.0101f);
    }
    ASSERT_NE(credits_->GetLabel(), nullptr);
    EXPECT_EQ(children[4], credits_->GetLabel());
    EXPECT_NE(credits_->GetLabel()->GetChild("logo"), nullptr);
    EXPECT_EQ(credits_->GetLabelStart(), glm::vec2(1300.0f, 1100.0f));
    EXPECT_TRUE(credits_->IsIdle());

    // The first update, even of a disabled object, hides all but the first; nothing runs.
    credits_->SetEnable(false);
    credits_->Update(kStep);
    EXPECT_FLOAT_EQ(credits_->GetImages()[0]->GetOpacity(), 0.0101f);
    EXPECT_FLOAT_EQ(credits_->GetImages()[1]->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(credits_->GetImages()[2]->GetOpacity(), 0.0f);
    // A release while idle does nothing.
    credits_->MouseUp({10, 10}, 1);
    EXPECT_TRUE(g_Transitions.empty());
}

TEST_F(CreditsTest, ARestartBeforeTheFirstUpdateShowsThePicturesOnceMore) {
    Load(CreditsLayers(3));
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    EXPECT_FALSE(credits_->IsIdle());
    EXPECT_FLOAT_EQ(credits_->GetImages()[0]->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(credits_->GetImages()[1]->GetOpacity(), 0.0101f);
    credits_->Update(kStep);
    EXPECT_FLOAT_EQ(credits_->GetImages()[1]->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(credits_->GetImages()[2]->GetOpacity(), 0.0f);

    // After an update a restart hides them at once.
    Run(4.0f);
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    EXPECT_EQ(Shown(), 0);
    EXPECT_FLOAT_EQ(credits_->GetImages()[1]->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(credits_->GetImages()[2]->GetOpacity(), 0.0f);
}

TEST_F(CreditsTest, ThePicturesChangeEveryImageTimeAndWrapAfterTheLast) {
    Load(CreditsLayers(3, R"(showtime="30" imageshowtime="3" transitiontime="1")"));
    credits_->Update(kStep);
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    // Picture k is held for 3 s, then cross-fades over 1 s into the next, the first after the last.
    std::vector<int> shown;
    float now = 0.0f;
    for (float t : {2.9f, 4.1f, 5.9f, 7.1f, 8.9f, 10.1f, 13.1f}) {
        Run(t - now);
        now = t;
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 2, 2, 0, 1}));
    // In the middle of a change both pictures are half shown.
    Run(15.5f - now);
    EXPECT_NEAR(credits_->GetImages()[1]->GetOpacity(), 0.5f, 0.05f);
    EXPECT_NEAR(credits_->GetImages()[2]->GetOpacity(), 0.5f, 0.05f);
    EXPECT_EQ(credits_->GetImageIndex(), 2);
}

TEST_F(CreditsTest, TheTextScrollsAndTheEndFadesToTheOptionsOnce) {
    Load(CreditsLayers(2));
    credits_->Update(kStep);
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    const auto label = credits_->GetLabel();
    EXPECT_EQ(label->GetPosition(), glm::vec2(1300.0f, 1100.0f));
    Run(6.0f);
    EXPECT_NEAR(label->GetPosition().y, 1100.0f - 300.0f, 2.0f);  // linear
    EXPECT_FLOAT_EQ(label->GetPosition().x, 1300.0f);
    EXPECT_TRUE(g_Transitions.empty());
    Run(6.0f - kStep);
    EXPECT_TRUE(g_Transitions.empty()) << "ended before the show time";
    Run(kSlack + kStep);
    EXPECT_EQ(Transitions(), "credits_group->options_group pop 1.000000;");
    EXPECT_TRUE(credits_->IsIdle());
    EXPECT_FLOAT_EQ(label->GetPosition().y, 500.0f);
    // Afterwards: no second end by a release, and the pictures stop changing once the change
    // that began with the end has run out.
    Run(1.0f);
    const int shown = Shown();
    EXPECT_EQ(shown, 0);
    credits_->MouseUp({0, 0}, 3);
    Run(10.0f);
    EXPECT_EQ(g_Transitions.size(), 1u);
    EXPECT_EQ(Shown(), shown);
    EXPECT_TRUE(village_->log.empty());
}

TEST_F(CreditsTest, AReleaseEndsThemAtOnceAndTheScrollEndsNothingMore) {
    Load(CreditsLayers(2));
    credits_->Update(kStep);
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    Run(2.0f);
    credits_->MouseUp({100, 200}, 1);
    EXPECT_EQ(Transitions(), "credits_group->options_group pop 1.000000;");
    EXPECT_TRUE(credits_->IsIdle());
    EXPECT_FLOAT_EQ(credits_->GetCountdown(), -1.0f);
    credits_->MouseUp({100, 200}, 1);
    // The scroll runs out during the fade but starts no second end.
    const float y = credits_->GetLabel()->GetPosition().y;
    Run(12.0f);
    EXPECT_EQ(g_Transitions.size(), 1u);
    EXPECT_LT(credits_->GetLabel()->GetPosition().y, y);
}

TEST_F(CreditsTest, AfterToUpgradeScreenTheEndGoesToTheVillageOnce) {
    Load(CreditsLayers(2));
    credits_->Update(kStep);
    credits_->ReceiveMessage(Message("ToUpgradeScreen", ""));
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    EXPECT_TRUE(credits_->IsToVillage());
    Run(12.0f + kSlack);
    EXPECT_EQ(Transitions(), "credits_group->village pop 1.000000;");
    EXPECT_EQ(village_->log, std::vector<std::string>{"AfterOutro:"});
    EXPECT_FALSE(credits_->IsToVillage());

    // The next credits end in the options again.
    g_Transitions.clear();
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    credits_->MouseUp({0, 0}, 1);
    EXPECT_EQ(Transitions(), "credits_group->options_group pop 1.000000;");
    EXPECT_EQ(village_->log.size(), 1u);
}

TEST_F(CreditsTest, RestartWhileRunningStartsOver) {
    Load(CreditsLayers(3));
    credits_->Update(kStep);
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    Run(7.5f);
    EXPECT_EQ(Shown(), 2);
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(credits_->GetLabel()->GetPosition(), glm::vec2(1300.0f, 1100.0f));
    EXPECT_EQ(credits_->GetImageIndex(), 0);
    // The old scroll's end is gone with it: the end comes 12 s after the restart.
    Run(12.0f - kSlack);
    EXPECT_TRUE(g_Transitions.empty());
    Run(2 * kSlack);
    EXPECT_EQ(g_Transitions.size(), 1u);
}

class CreditsFewPictures : public CreditsTest, public ::testing::WithParamInterface<int> {};

TEST_P(CreditsFewPictures, AreReportedTheOneStaysAndTheEndComesAsUsual) {
    ::testing::internal::CaptureStdout();
    Load(CreditsLayers(GetParam()));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("a slide show needs two"), std::string::npos) << log;
    credits_->Update(kStep);
    credits_->ReceiveMessage(Message("RestartCredits", ""));
    Run(6.0f);
    if (GetParam() == 1) {
        EXPECT_EQ(Shown(), 0);
    }
    EXPECT_NEAR(credits_->GetLabel()->GetPosition().y, 800.0f, 2.0f);
    Run(6.0f + kSlack);
    EXPECT_EQ(Transitions(), "credits_group->options_group pop 1.000000;");
}

INSTANTIATE_TEST_SUITE_P(Counts, CreditsFewPictures, ::testing::Values(0, 1));

}  // namespace
