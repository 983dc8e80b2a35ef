// The upgrade places: which scene nodes belong to which upgrade, the looks the profile asks
// for, the preview with its pulse, buying, the swaying meshes and the large pictures freed
// and loaded again.

#include <gtest/gtest.h>

#include <cstring>

#include "core/Geometry.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "media/Emitter.h"
#include "village/VillageTestSupport.h"

using villagetest::VillageFixture;

namespace {

// Drives a loaded village scene mainly by sending command messages to its layer and reads the
// outcome from node opacities, child nodes, texture slots and the user profile. Profile entries
// and mesh files that shape a scene have to be in place before Loaded(), since the looks are set
// up there; a later profile change needs a message to reach them. Pulsing, fading and swaying
// advance through layer_->Update, so the tests count frames instead of waiting.
class Upgrades : public VillageFixture {};

// A mesh file of one triangle (three tracks of one key each).
void WriteMesh(const std::filesystem::path& path) {
    // The buffer ends up 92 bytes long: a count, three indices and a track count (20 bytes), then
    // three tracks of 24 bytes, each a key count and five floats.
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        // Pushes the lowest byte first whatever the host's byte order, so 1 is stored as 01 00 00
        // 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto f32 = [&](float f) {
        uint32_t v = 0;
        // Copies the float's bits unchanged; a cast to uint32_t would convert the value instead.
        std::memcpy(&v, &f, 4);
        u32(v);
    };
    u32(1);
    for (uint32_t v : {0u, 1u, 2u}) u32(v);
    u32(3);
    for (int k = 0; k < 3; ++k) {
        u32(1);
        // The second and third floats differ per track and give the corners (0, 0), (1, 0) and (0,
        // 1).
        for (float f : {0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f, 0.0f, 0.0f}) f32(f);
    }
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns. A missing directory would fail silently, so callers create it first.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace

TEST_F(Upgrades, MembershipAndUpgradeNames) {
    struct Case {
        const char* node;
        bool member;
        const char* upgrade;
    } cases[] = {
        {"Upgrade_Well", true, "Well"},     {"Default_Well#2", true, "Well"},     {"Upgrade_Trees#4", true, "Trees"},
        {"place_Gate", true, "place"},      {"place_Gatehouse_1", true, "place"}, {"Smoke_Well", true, "Smoke"},
        {"Wellspring", true, "Wellspring"}, {"house_a", false, "house"},          {"place_layer_1", false, "place"},
        {"Upgrade_Mill", false, "Mill"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpgradesControlStrategy::IsUpgradeNode(c.node), c.member) << c.node;
        // The name is checked for non-members too: "house_a" still yields "house", so deriving a
        // name says nothing about membership.
        EXPECT_EQ(CUpgradeObject::UpgradeNameOf(c.node), c.upgrade) << c.node;
    }
    EXPECT_EQ(FindUpgradeRecord("Trees")->Number, 22);
    // The lookup needs the whole name; the beginning of "Trees" is not enough.
    EXPECT_EQ(FindUpgradeRecord("Tree"), nullptr);
}

TEST_F(Upgrades, LooksFollowTheProfileAtLoadAndOnReset) {
    for (int state : {1, 0, -1}) {
        SCOPED_TRACE(state);
        g_Setting().User().Lists[IdList::Upgrades][0] = static_cast<int16_t>(state);
        Loaded();
        // Only state 1 shows the built look; 0 and -1 both leave the default one visible.
        const float built = state == 1 ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(Child("Upgrade_Well")->GetOpacity(), built);
        EXPECT_FLOAT_EQ(Child("Default_Well")->GetOpacity(), 1.0f - built);
        auto well = Strategy().FindController("Well");
        ASSERT_NE(well, nullptr);
        EXPECT_EQ(well->UpgradeLooks().size(), 1u);
        EXPECT_EQ(well->DefaultLooks().size(), 1u);
    }
    // "ResetUpgrades" reads the profile again.
    g_Setting().User().Lists[IdList::Upgrades][0] = 1;
    // The loop ended with state -1, so the looks still show the default and must swap on this
    // message.
    layer_->ReceiveMessage(Message("ResetUpgrades", ""));
    EXPECT_FLOAT_EQ(Child("Upgrade_Well")->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(Child("Default_Well")->GetOpacity(), 0.0f);
    // A controller without an "Upgrade_" look has no record and is left alone.
    auto gate = Strategy().FindController("place");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetRecord(), nullptr);
    EXPECT_EQ(gate->GetState(), -1);
}

TEST_F(Upgrades, PreviewPulsesWithinItsBoundsAndEndsCleanly) {
    Loaded();
    auto look = Child("Upgrade_Well");
    layer_->ReceiveMessage(Message("UpgradeShow", "Well"));
    auto particle = std::dynamic_pointer_cast<CEmitter>(look->GetChild("Particle"));
    ASSERT_NE(particle, nullptr);
    EXPECT_TRUE(particle->IsLooped());
    // The effect stands at the look's centre, in the look's own coordinates.
    EXPECT_EQ(particle->GetPosition(), glm::vec2(32.0f, 32.0f));
    EXPECT_FLOAT_EQ(Child("Default_Well")->GetOpacity(), 0.0f);
    // A second preview adds nothing.
    layer_->ReceiveMessage(Message("UpgradeShow", "Well"));
    int particles = 0;
    // Counts every match, because a lookup by name returns a single node and would hide a
    // duplicate. Each true comparison adds 1.
    for (const auto& c : look->GetChildren()) particles += c->GetName() == "Particle";
    EXPECT_EQ(particles, 1);

    // Both start outside the opacity range on the wrong side, so the first sample replaces them.
    float low = 2.0f, high = 0.0f;
    // 400 steps of 0.05 s cover 20 s of pulsing.
    for (int i = 0; i < 400; ++i) {
        layer_->Update(0.05f);
        low = std::min(low, look->GetOpacity());
        high = std::max(high, look->GetOpacity());
    }
    EXPECT_GE(low, 0.8f / 1.5f - 1e-6f);
    EXPECT_LE(high, 1.0f + 1e-6f);
    // A constant opacity could pass the two bounds above; these two checks require a real swing
    // from near 0.53 up to almost 1.
    EXPECT_LT(low, 0.6f);
    EXPECT_GT(high, 0.99f);

    // No Update follows, so the effect must go at once, unlike after a purchase, where it fades.
    layer_->ReceiveMessage(Message("UpgradeHide", "Well"));
    EXPECT_EQ(look->GetChild("Particle"), nullptr);
    EXPECT_FLOAT_EQ(look->GetOpacity(), 0.0f);
    EXPECT_FLOAT_EQ(Child("Default_Well")->GetOpacity(), 1.0f);
    EXPECT_FALSE(Strategy().GetObjects().front()->IsPulsing());
}

TEST_F(Upgrades, BuyingRecordsTheUpgradeSetsChipLooksAndLetsTheEffectsFade) {
    Loaded();
    layer_->ReceiveMessage(Message("UpgradeShow", "Trees"));
    auto look = Child("Upgrade_Trees#1");
    ASSERT_NE(look->GetChild("Particle"), nullptr);
    layer_->ReceiveMessage(Message("UpgradeBuy", "Trees"));
    UserSetting& user = g_Setting().User();
    EXPECT_EQ(State(1), 1);
    EXPECT_TRUE(g_Setting().IsUpgradeBought(22));
    EXPECT_EQ(user.GetUpgradesBuy(), 1);
    EXPECT_EQ(user.Lists[IdList::UpgradeValues], (std::vector<int16_t>{0, 0, 0, 3, 0}));  // 22 -> entry 3
    EXPECT_FLOAT_EQ(look->GetOpacity(), 1.0f);
    auto particle = std::dynamic_pointer_cast<CEmitter>(look->GetChild("Particle"));
    ASSERT_NE(particle, nullptr);
    // Buying stops the loop but keeps the node, so that the remaining particles can run out.
    EXPECT_FALSE(particle->IsLooped());
    for (int i = 0; i < 54; ++i) layer_->Update(0.1f);
    EXPECT_NE(look->GetChild("Particle"), nullptr) << "still there after 5.4 s";
    // Three more steps make 5.7 s, so the removal is pinned between 5.4 s and 5.7 s without
    // depending on an exact frame.
    for (int i = 0; i < 3; ++i) layer_->Update(0.1f);
    EXPECT_EQ(look->GetChild("Particle"), nullptr);

    // Bought: preview, hide and a second purchase change nothing (the counter stays).
    layer_->ReceiveMessage(Message("UpgradeShow", "Trees"));
    // Hiding a mere preview would set this look's opacity to 0; for a bought upgrade it has to
    // stay at 1.
    layer_->ReceiveMessage(Message("UpgradeHide", "Trees"));
    layer_->ReceiveMessage(Message("UpgradeBuy", "Trees"));
    EXPECT_EQ(look->GetChild("Particle"), nullptr);
    EXPECT_FLOAT_EQ(look->GetOpacity(), 1.0f);
    EXPECT_EQ(user.GetUpgradesBuy(), 1);
    // A name without a controller does nothing either.
    layer_->ReceiveMessage(Message("UpgradeBuy", "Gate"));
    EXPECT_EQ(State(2), 0);
    EXPECT_EQ(user.GetUpgradesBuy(), 1);
}

TEST_F(Upgrades, MeshLooksSwayInSeededLegs) {
    std::filesystem::create_directories(dir_ / "art/village/animations");
    // A mesh is matched to its look by file name, the node's name plus ".bin", including the "#1".
    WriteMesh(dir_ / "art/village/animations/Upgrade_Trees#1.bin");
    WriteMesh(dir_ / "art/village/animations/Upgrade_Well.bin");
    Loaded();
    std::shared_ptr<CUpgradeObject> trees, well;
    for (const auto& o : Strategy().GetObjects()) {
        if (o->GetNode()->GetName() == "Upgrade_Trees#1") trees = o;
        if (o->GetNode()->GetName() == "Upgrade_Well") well = o;
    }
    ASSERT_TRUE(trees && well);
    EXPECT_TRUE(trees->IsAnimated());
    // "Trees" starts with a shorter leg of 1.0 .. 4.9 s, others with 5 s.
    EXPECT_GE(trees->GetLegLength(), 1.0f);
    EXPECT_LE(trees->GetLegLength(), 4.9f);
    EXPECT_FLOAT_EQ(well->GetLegLength(), 5.0f);
    // The legs turn at both ends, each new one 2.0 .. 7.9 s long.
    bool turned = false, back = false;
    // 100 s in all. With legs of at most 7.9 s that is about a dozen turns, so both directions
    // occur whatever lengths are drawn.
    for (int i = 0; i < 2000; ++i) {
        // Read before the step: a changed direction afterwards means a new leg began, and its
        // length is the one to check.
        const bool wasBackward = well->IsBackward();
        layer_->Update(0.05f);
        EXPECT_GE(well->GetTime(), 0.0f);
        EXPECT_LE(well->GetTime(), well->GetLegLength() + 1e-4f);
        if (well->IsBackward() != wasBackward) {
            EXPECT_GE(well->GetLegLength(), 2.0f);
            EXPECT_LE(well->GetLegLength(), 7.9f);
            (well->IsBackward() ? turned : back) = true;
        }
    }
    EXPECT_TRUE(turned && back);
    // The look's geometry is the mesh scaled to the picture: one triangle.
    EXPECT_EQ(well->GetNode()->GetGeometry()->ia().size(), 3u);
}

TEST_F(Upgrades, WidePicturesAreFreedWhileHiddenAndComeBack) {
    Loaded();
    const int before = Core::GetTextureCount();
    Core::Geometry* wide = Child("Background")->GetGeometry();
    Core::Geometry* small = Child("house_a")->GetGeometry();
    ASSERT_NE(wide->texture(), nullptr);
    // This width and the 512 of the small picture lie on either side of the limit: 1024 is freed,
    // 512 is kept.
    ASSERT_EQ(wide->texture()->texture->levelWidth, 1024);
    layer_->ReceiveMessage(Message("FreeUnusedTextures", ""));
    EXPECT_EQ(wide->texture(), nullptr);
    ASSERT_NE(small->texture(), nullptr);
    EXPECT_EQ(small->texture()->texture->levelWidth, 512);
    // The registry's count must drop too, which shows that the picture was released and not just
    // detached from the geometry.
    EXPECT_EQ(Core::GetTextureCount(), before - 1);

    layer_->ReceiveMessage(Message("RefreshTextures", ""));
    ASSERT_NE(wide->texture(), nullptr);
    // The slot and the texture inside it can each be null, so both are checked before the name is
    // read.
    ASSERT_NE(wide->texture()->texture, nullptr);
    EXPECT_EQ(wide->texture()->texture->name, "art/sc/images/wide.png");
    EXPECT_EQ(Core::GetTextureCount(), before);

    // A slot emptied by another holder is loaded again too.
    free_texture("art/sc/images/small.png");
    // Here the slot stays attached and only its inner texture is gone, whereas FreeUnusedTextures
    // left the geometry without a slot.
    ASSERT_EQ(small->texture()->texture, nullptr);
    layer_->ReceiveMessage(Message("RefreshTextures", ""));
    ASSERT_NE(small->texture()->texture, nullptr);

    // The hidden default look of a bought upgrade is not loaded again.
    g_Setting().User().Lists[IdList::Upgrades][0] = 1;
    // Emptied by hand so that a reload would be noticeable. No ResetUpgrades is sent, so the
    // refresh has to go by the profile entry just changed.
    Child("Default_Well")->GetGeometry()->set_texture(nullptr);
    layer_->ReceiveMessage(Message("RefreshTextures", ""));
    EXPECT_EQ(Child("Default_Well")->GetGeometry()->texture(), nullptr);
}
