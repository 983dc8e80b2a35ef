// The F10 debug aid: it takes the dialog table in order (the introduction first), forgets
// that the profile saw the dialog and queues it on the dialogs layer; it never takes a press.

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/LayerTestSupport.h"
#include "core/WideString.h"
#include "story/DialogTestSupport.h"
#include "story/StoryTestSupport.h"
#include "story/dialogs/DialogsOnScreen.h"
#include "story/dialogs/PhraseCursor.h"
#include "ui/UiTestSupport.h"

namespace {

class DialogsOnScreenTest : public storytest::ShippedDialogTable {
protected:
    void SetUp() override {
        storytest::ShippedDialogTable::SetUp();
        dialogtest::ResetLayers();
    }
    void TearDown() override {
        dialogtest::ResetLayers();
        storytest::ShippedDialogTable::TearDown();
    }
};

TEST_F(DialogsOnScreenTest, QueuesTheTableInOrderOnTheDialogsLayer) {
    const std::string list =
        R"(<Layers><Layer name="dialogs_layer" group="dialogs_group" renderOrder="500"/></Layers>)";
    const TestPaths::TempFolder folder("onscreen");
    const auto path = folder / "layers.xml";
    std::ofstream(path) << list;
    ASSERT_TRUE(Core::LoadLayers(path.string()));
    std::filesystem::remove(path);
    auto probe = std::make_shared<layertest::Probe>("probe");
    Core::GetLayer("dialogs_layer")->AttachNode(probe);

    uitest::Xml xml(R"(<DialogsOnScreen name="dialogs"/>)");
    auto stage = std::make_shared<CDialogsOnScreen>("dialogs", xml.root());
    EXPECT_FALSE(stage->IsVisible());
    RecordDialogSeen(L"IntroDialogue");
    stage->ReceiveMessage({"NextDialog", ""});
    EXPECT_TRUE(stage->IsVisible());
    EXPECT_FALSE(IsDialogSeen(L"IntroDialogue"));
    EXPECT_EQ(stage->NextDialog(), L"OutroDialogue");  // then the ids in order
    ASSERT_EQ(probe->messages.size(), 2u);
    EXPECT_EQ(probe->messages[0], "QueueDialog:IntroDialogue");
    EXPECT_EQ(probe->messages[1], "QueueDialog:OutroDialogue");
    EXPECT_FALSE(stage->MouseDown({960, 500}, 1));
    stage->Update(0.1f);
    EXPECT_TRUE(stage->GetHeader().starts_with(L"Dialogs on screen: none"));
    stage->ReceiveMessage({"HideDialogs", ""});
    EXPECT_FALSE(stage->IsVisible());
}

}  // namespace
