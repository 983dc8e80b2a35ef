// The staged content's texts: every text id named by a layer file has an English text, and
// the dialog lines resolve their ids through the text database.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <rapidxml.hpp>

#include "app/DialogTable.h"
#include "app/GameDatabase.h"
#include "core/Resources.h"
#include "core/WideString.h"
#include "e2e/GameSession.h"
#include "media/TextDatabase.h"

namespace {

// Every "id" of a "text" element below `node`.
void CollectTextIds(rapidxml::xml_node<>* node, std::set<std::string>& ids) {
    // The walk is depth-first over the whole subtree, and the set keeps an id used by several
    // labels just once.
    for (rapidxml::xml_node<>* child = node->first_node(); child; child = child->next_sibling()) {
        if (std::string(child->name()) == "text") {
            // A "text" element without an "id" attribute is skipped, not reported.
            if (rapidxml::xml_attribute<>* id = child->first_attribute("id")) ids.insert(id->value());
        }
        CollectTextIds(child, ids);
    }
}

class ContentTexts : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void CheckContentTexts() {
    // The relative "data/..." path opened below resolves against this folder, so the change comes
    // first.
    std::filesystem::current_path(STONEROW_GAME_DIR);
    Core::LoadTextList("");
    ASSERT_GT(Core::GetTextEntryCount(), 0u) << "no texts were read from data/textlist.xml";

    std::vector<char> buffer;
    ASSERT_TRUE(Core::ReadFileToBuffer(buffer, "data/layers/menu.xml"));
    rapidxml::xml_document<> doc;
    // rapidxml parses in place and its names and values point into `buffer`, which must therefore
    // outlive `doc` and end in a zero.
    doc.parse<0>(buffer.data());
    std::set<std::string> ids;
    CollectTextIds(&doc, ids);
    // Without a minimum, a layer file yielding no ids would let the loop below pass without
    // checking anything.
    EXPECT_GE(ids.size(), 10u);
    for (const std::string& id : ids) {
        const std::wstring wide = Core::Utf8ToWide(id);
        const std::wstring text = Core::GetTextById(wide);
        // The id in capitals counts as the sign of a missing entry: "UI.GameTitle" would come back
        // as "UI.GAMETITLE".
        EXPECT_NE(text, Core::ToUpperWide(wide)) << "no text for " << id;
        EXPECT_FALSE(text.empty()) << id;
    }
    EXPECT_EQ(Core::GetTextById(L"UI.GameTitle"), L"Stonerow");

    LoadDialogTable();
    const auto& dialogs = g_GameDatabase().Dialogs;
    const auto it = dialogs.find(L"IntroDialogue");
    ASSERT_NE(it, dialogs.end()) << "Data/Dialogs.xml was not read";
    ASSERT_EQ(it->second.Lines.size(), 7u);
    EXPECT_EQ(it->second.Lines[0].Speaker, L"YSOLDE");
    EXPECT_EQ(it->second.Lines[0].Commands, L"background:valley;show:right");
    // The table keeps the "{0}" placeholder unfilled.
    EXPECT_TRUE(it->second.Lines[0].Text.starts_with(L"Welcome to Stonerow, {0}."));
    EXPECT_EQ(it->second.Lines[1].Text, L"...");
    EXPECT_EQ(it->second.Lines[5].Text, L"");  // a line without text
    for (const DialogLine& line : it->second.Lines) {
        // An id prefix left anywhere in the line, not just at its start, counts as unresolved.
        EXPECT_EQ(line.Text.find(L"INTRO."), std::wstring::npos) << "unresolved: " << Core::WideToUtf8(line.Text);
        EXPECT_EQ(line.Text.find(L"DIALOG."), std::wstring::npos) << "unresolved: " << Core::WideToUtf8(line.Text);
    }
}

TEST_F(ContentTexts, EveryLabelTextAndDialogLineResolves) { E2E_RUN_ISOLATED(CheckContentTexts); }

}  // namespace
