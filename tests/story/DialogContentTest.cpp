// The shipped dialogs: every dialog walks to its end, every jump target exists, every
// speaker has a name and a portrait (and every pose it switches to), pages stay within the
// limit unless a sentence alone is longer, and together they use the whole tag language.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <rapidxml.hpp>

#include "app/DialogTable.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "story/StoryTestSupport.h"
#include "story/dialogs/PhraseCursor.h"

namespace {

// Texture-list ids and their picture paths, groups included.
void CollectSurfaces(rapidxml::xml_node<>* node, std::map<std::string, std::string>& out) {
    // Groups are "texture" elements too, so each one is searched in turn. One without both id and
    // path adds nothing itself, but its children still count; if an id appears twice, the later
    // path wins.
    for (auto* child = node->first_node("texture"); child; child = child->next_sibling("texture")) {
        auto* id = child->first_attribute("id");
        auto* path = child->first_attribute("path");
        if (id && path) out[id->value()] = path->value();
        CollectSurfaces(child, out);
    }
}

// Adds the texture list to the shipped dialog table, so a portrait can be checked in two stages:
// its id is in the list, and the picture behind that id is a file.
class ShippedDialogs : public storytest::ShippedDialogTable {
protected:
    void SetUp() override {
        storytest::ShippedDialogTable::SetUp();
        // Holds the characters the XML nodes point into. The map keeps its own strings, so both
        // can go when SetUp returns.
        std::string text;
        rapidxml::xml_document<> doc;
        ASSERT_TRUE(Core::ReadXmlDataFile(text, doc, "data/textures.xml"));
        CollectSurfaces(doc.first_node("Textures"), surfaces_);
    }
    void ExpectPortrait(const std::string& surface) {
        const auto it = surfaces_.find(surface);
        // Leaves only this helper when the id is unknown, which keeps the line below from reading
        // past the map's end; the caller goes on to the next portrait.
        ASSERT_NE(it, surfaces_.end()) << surface << " is not in the texture list";
        EXPECT_TRUE(std::filesystem::is_regular_file(it->second)) << it->second;
    }
    std::map<std::string, std::string> surfaces_;
};

}  // namespace

// Walks every dialog of the table with a new cursor, checks each position on the way and collects
// which features turned up. The collected flags and tags are checked after the loop, since no
// single dialog has to use them all.
TEST_F(ShippedDialogs, EveryDialogPlaysToItsEndWithNamedSpeakersAndPortraits) {
    const auto& dialogs = g_GameDatabase().Dialogs;
    for (const char* id : {"IntroDialogue", "StoryDialogue-1", "StoryDialogue-2", "StoryDialogue-3", "StoryDialogue-4",
                           "StoryDialogue-5", "Side-quest-1", "Side-quest-2", "Side-quest-3", "Side-quest-1-After",
                           "Side-quest-2-After", "Side-quest-3-After"})
        EXPECT_TRUE(DialogExists(Core::Utf8ToWide(id))) << id;

    std::set<std::wstring> tags;
    bool placeholder = false, dots = false, textless = false, longPage = false, entered = false;
    for (const auto& [id, entry] : dialogs) {
        SCOPED_TRACE(Core::WideToUtf8(id));
        PhraseCursor cursor;
        ASSERT_TRUE(cursor.Main().OpenDialog(id));
        int steps = 0;
        for (;; ++steps) {
            // A jump that leads back to an earlier phrase would loop for ever; 200 steps is the
            // limit taken to mean that.
            ASSERT_LT(steps, 200) << "the dialog never ends";
            PhrasePosition& p = cursor.Advance(true);
            // An inserted dialog reaching its end does not end the walk, which stops only once the
            // finished position is no longer in an insertion.
            if (p.IsFinished() && !cursor.IsInsertedActive()) break;
            entered = entered || cursor.IsInsertedActive();
            const std::string speaker = Core::WideToUtf8(p.GetSpeaker());
            const std::wstring name = Core::GetTextById(L"Characters." + p.GetSpeaker());
            // An id without a text is expected back in capitals, so a result equal to the
            // capitalised id means the speaker has no name.
            EXPECT_NE(name, Core::ToUpperWide(L"Characters." + p.GetSpeaker())) << "no name for " << speaker;
            ExpectPortrait("DLG_" + speaker + "_Main");
            // The pose is the part before the first colon: a value such as "Angry:2" asks for the
            // portrait ending in "_Angry".
            const std::wstring pose = Core::SplitWideString(p.GetTagValue(L"switch"), L":").front();
            if (!pose.empty()) ExpectPortrait("DLG_" + speaker + "_" + Core::WideToUtf8(pose));
            const std::wstring target = p.GetTagValue(L"nextid");
            if (!target.empty()) {
                // Spaces are dropped and letters raised before the lookup, so "Side-quest-1 " is
                // looked up as "SIDE-QUEST-1".
                EXPECT_TRUE(DialogExists(Core::ToUpperWide(Core::WStringReplaceAll(target, L" ", L""))));
            }
            // Only the part before the colon is kept, so "switch:Angry" and "switch:Calm" both
            // count as "switch".
            for (const std::wstring& tag : p.GetTags())
                if (!tag.empty()) tags.insert(Core::SplitWideString(tag, L":").front());
            const std::wstring page = p.GetCurrentPage();
            if (page.size() > 1000) {
                // Only a single sentence may be longer than the limit.
                EXPECT_EQ(page.find_first_of(L".!?"), page.size() - 1) << Core::WideToUtf8(page);
            }
            // Measured on the whole text, not the page, so it shows that the shipped dialogs do
            // put the page splitting to work.
            longPage = longPage || p.GetText().size() > 1000;
            placeholder = placeholder || p.GetText().find(L"{0}") != std::wstring::npos;
            dots = dots || p.GetText() == L"...";
            textless = textless || p.GetText().empty();
            // The raw text keeps the placeholder while the page shown has the name in its place,
            // so both are needed for the check.
            if (p.GetText().find(L"{0}") != std::wstring::npos) {
                EXPECT_NE(page.find(L"Ada"), std::wstring::npos) << "the player's name replaces {0}";
            }
        }
        // Reaching the end must also have marked the dialog as seen.
        EXPECT_TRUE(IsDialogSeen(id));
    }
    // Without these flags, the checks above could pass merely because no shipped dialog had such a
    // phrase; "entered" asks for at least one inserted dialog.
    EXPECT_TRUE(placeholder && dots && textless && longPage && entered);
    for (const wchar_t* tag : {L"background", L"sound", L"switch", L"hideysolde", L"hideqoren", L"rune", L"runescroll",
                               L"scroll", L"delay", L"hide", L"show", L"pause", L"nextid", L"skip"})
        EXPECT_TRUE(tags.count(tag)) << Core::WideToUtf8(tag) << " is never used";
    // Belongs to no speaker, so the walk above never asks for it and it is checked on its own.
    ExpectPortrait("DLG_tripleDots");
    EXPECT_TRUE(std::filesystem::is_regular_file("art/dialogs/valley.png"));
}
