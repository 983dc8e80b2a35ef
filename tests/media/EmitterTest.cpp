// CEmitter on the real render device (a small window under Xvfb): built from a name or a
// layer element, placed before each draw, paused by message, reporting its end, drawing one
// quad per particle into the device's batch, and taking a texture's pixels as its image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "TempFolder.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "media/Emitter.h"
#include "media/ParticleSystem.h"
#include "platform/GpuFixture.h"
#include "ui/ControlFactory.h"
#include "ui/UiTestSupport.h"

namespace {

// A scratch game folder with a white picture and a few effects; the device is open.
class EmitterTest : public GpuTest {
protected:
    // The working directory moves to the scratch folder before the picture is written, because
    // "white.png" is a relative path both here and in the effect files. old_ keeps the earlier
    // directory for TearDown. The particle system starts last, once the picture and all the
    // effects are on disk.
    void SetUp() override {
        GpuTest::SetUp();
        dir_ = TestPaths::MakeTempFolder("emitter");
        std::filesystem::create_directories(dir_ / "effects");
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // Opaque white in RGBA, so the colour and alpha a test reads back come from the blending
        // and the opacity, not from the picture.
        const std::vector<std::uint8_t> white(8 * 8 * 4, 255);
        ASSERT_NE(stbi_write_png("white.png", 8, 8, 4, white.data(), 8 * 4), 0);
        // A one-shot: three particles for 0.3 seconds, the effect's origin at (10, 0).
        Effect("Burst",
               "<Emitter name=\"Burst\" duration=\"0.5\" x=\"10\"><Particles file=\"white.png\" burst=\"3\" "
               "life=\"0.3\"><size>0:8</size></Particles></Emitter>");
        // Two long-lived additive particles of 16 units at the emitter.
        Effect("Glow",
               "<Emitter name=\"Glow\" duration=\"10\"><Particles file=\"white.png\" blend=\"add\" burst=\"2\" "
               "life=\"60\"><size>0:16</size></Particles></Emitter>");
        Effect("Trail", "<Emitter name=\"Trail\" trail=\"true\"><Particles burst=\"1\"/></Emitter>");
        // Four particles flung in random directions.
        Effect("Spray",
               "<Emitter name=\"Spray\"><Particles burst=\"4\" life=\"60\" speed=\"100\" spread=\"360\"/></Emitter>");
        Core::InitParticleSystem();
    }
    // Undoes SetUp in an order that matters: the particle system and the picture's texture go
    // while the device is still open. The process leaves the scratch folder before it is deleted,
    // or the next SetUp could not read its current directory.
    void TearDown() override {
        Core::ShutdownParticleSystem();
        free_texture("white.png");
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        GpuTest::TearDown();
    }
    // The file name and the Emitter name inside it are kept the same by the callers, and that name
    // is what the tests pass to Create or emitterid. The stream is a temporary, so the file is
    // closed and complete when this returns.
    void Effect(const std::string& name, const std::string& emitters) {
        std::ofstream(dir_ / "effects" / (name + ".ptc")) << "<Effects>" << emitters << "</Effects>";
    }
    // Renders the node inside a scene and leaves the batch unflushed for inspection.
    static void RenderInScene(CEmitter& node) {
        // A failure here leaves only this helper, not the test that called it. The caller has to
        // read the batch first and then end the scene itself with Core::EndRender.
        ASSERT_TRUE(Core::BeginRender(nullptr));
        Core::ClearRender(0, 0, 0, 255);
        UsePixelProjection();
        node.Render();
    }
    std::filesystem::path dir_, old_;
};

// An absent flag and a wrong one differ: with no attributes looped and random are true, but "True"
// or "yes" makes them false. State 3 goes with a paused emitter and 1 with a running one.
TEST_F(EmitterTest, XmlFlagsAreTrueOnlyWhenExactlyTrue) {
    const struct {
        const char* attrs;
        bool looped, random, paused;
    } cases[] = {
        {"", true, true, false},
        {"looped=\"True\" random=\"yes\" paused=\"TRUE\"", false, false, false},
        {"looped=\"false\" random=\"false\" paused=\"true\"", false, false, true},
    };
    for (const auto& c : cases) {
        uitest::Xml xml(std::string("<Emitter name=\"e\" emitterid=\"Glow\" ") + c.attrs + "/>");
        CEmitter e("e", xml.root());
        ASSERT_NE(e.GetEmitter(), nullptr) << c.attrs;
        EXPECT_EQ(e.IsLooped(), c.looped) << c.attrs;
        EXPECT_EQ(e.GetEmitter()->IsLooped(), c.looped) << c.attrs;
        EXPECT_EQ(e.IsRandom(), c.random) << c.attrs;
        EXPECT_EQ(e.IsPaused(), c.paused) << c.attrs;
        EXPECT_EQ(e.GetEmitter()->GetState(), c.paused ? 3 : 1) << c.attrs;
        EXPECT_TRUE(e.GetPositionMode()) << "the flag records the file's mode (carried)";
    }
    // Made from a name: carried particles, looped, running, random off.
    auto named = CEmitter::Create("Trail");
    // The node's flag reads the other way round here than in the cases above: there true stood for
    // carried particles as set by the file, here false does.
    EXPECT_FALSE(named->GetPositionMode());
    EXPECT_TRUE(named->IsLooped());
    EXPECT_FALSE(named->IsRandom());
    EXPECT_EQ(named->GetEmitter()->GetState(), 1);
    EXPECT_TRUE(named->GetEmitter()->GetPositionMode()) << "the engine's mode is the flag's negation";
    named->SetPositionMode(true);
    EXPECT_FALSE(named->GetEmitter()->GetPositionMode()) << "true gives a trail";
}

// Where the particles of an emitter are, in drawing order.
std::vector<float> ParticleXs(const CEmitter& node) {
    // A sink that keeps the x of each quad's first corner, so positions can be compared without
    // the device or its batch. The identity matrix passed to Draw leaves out the node's placement.
    struct Recorder : Particles::IParticleSink {
        void BeginType(const Particles::ParticleImage&, bool) override {}
        void DrawParticle(const Particles::ParticleQuad& q, const glm::mat4&, float) override { xs.push_back(q.x[0]); }
        std::vector<float> xs;
    } r;
    node.GetEmitter()->Draw(glm::mat4(1.0f), 1.0f, r);
    return r.xs;
}

// Elements without a random attribute give random emitters, while Create gives fixed ones, so the
// two pairs differ only in how they were built.
TEST_F(EmitterTest, RandomEmittersDifferFromEachOtherFixedOnesRepeat) {
    uitest::Xml xml("<Emitter name=\"e\" emitterid=\"Spray\"/>");
    CEmitter randomA("e", xml.root()), randomB("e", xml.root());
    auto fixedA = CEmitter::Create("Spray"), fixedB = CEmitter::Create("Spray");
    Core::UpdateParticleSystem(16);  // born at the end of this step
    // The second step gives the newborn particles time to fly apart in their own directions.
    Core::UpdateParticleSystem(500);
    // Spray's burst is 4. The count is checked first because empty lists would also compare equal
    // and prove nothing.
    ASSERT_EQ(ParticleXs(randomA).size(), 4u);
    EXPECT_NE(ParticleXs(randomA), ParticleXs(randomB)) << "each random copy is seeded from rand()";
    EXPECT_EQ(ParticleXs(*fixedA), ParticleXs(*fixedB));
}

TEST_F(EmitterTest, TheFactoryBuildsAnEmitterWithItsChildren) {
    Core::RegisterControlFactories();
    uitest::Xml xml(
        "<Emitter name=\"fx\" emitterid=\"Glow\"><position x=\"5\" y=\"6\"/>"
        "<Objects><EmptyNode name=\"child\"/></Objects></Emitter>");
    auto control = Core::CreateControl("Emitter", xml.root());
    // The factory hands back the base control type; the cast yields null for any other class, and
    // the assertion then ends the test before the pointer is used.
    auto emitter = std::dynamic_pointer_cast<CEmitter>(control);
    ASSERT_TRUE(emitter);
    EXPECT_NE(emitter->GetEmitter(), nullptr);
    // The position element sets a property and is not counted as a child; only what stands under
    // Objects is.
    EXPECT_EQ(uitest::ChildNames(emitter), std::vector<std::string>{"child"});
    EXPECT_EQ(emitter->GetPosition(), glm::vec2(5, 6));
}

TEST_F(EmitterTest, PauseMessageFreezesAndResumesOtherArgumentsChangeNothing) {
    auto e = CEmitter::Create("Glow");
    // The steps share one emitter and their order counts: "maybe" must keep the pause set by
    // "true", while "" and "True" must keep the running state left by "false".
    const struct {
        const char* argument;
        bool paused;
        int state;
    } steps[] = {{"true", true, 3}, {"maybe", true, 3}, {"false", false, 1}, {"", false, 1}, {"True", false, 1}};
    for (const auto& s : steps) {
        e->ReceiveMessage(Message("pause", s.argument));
        EXPECT_EQ(e->IsPaused(), s.paused) << s.argument;
        EXPECT_EQ(e->GetEmitter()->GetState(), s.state) << s.argument;
    }
    e->ReceiveMessage(Message("hide", ""));
    EXPECT_FALSE(e->IsVisible()) << "the control base still answers its commands";
}

// The node's position is divided by its scale and the effect's own origin is added: x is 300 / 2 +
// 10 = 160 and y is 200 / 2 + 0 = 100. The scene is needed because the emitter is placed as part
// of drawing.
TEST_F(EmitterTest, PlacementDividesByTheWorldScaleAndAddsTheOrigin) {
    auto e = CEmitter::Create("Burst");
    EXPECT_EQ(e->GetEffectOrigin(), glm::vec2(10, 0));
    e->SetPosition({300, 200});
    e->SetScale({2, 2});
    RenderInScene(*e);
    Core::EndRender();
    EXPECT_FLOAT_EQ(e->GetEmitter()->GetX(), 160);
    EXPECT_FLOAT_EQ(e->GetEmitter()->GetY(), 100);
}

TEST_F(EmitterTest, AHiddenOrFlattenedNodeIsNeitherPlacedNorDrawn) {
    auto e = CEmitter::Create("Glow");
    // Gives birth to the particles first, so that an empty batch below is due to the node's state
    // and not to an effect with nothing to draw.
    Core::UpdateParticleSystem(16);
    e->SetPosition({40, 40});
    e->SetVisible(false);
    RenderInScene(*e);
    EXPECT_EQ(Core::GetBatchedVertexCount(), 0u);
    EXPECT_EQ(e->GetEmitter()->GetX(), 0);
    e->SetVisible(true);
    // Placement divides by the scale, so a zero on either axis has to stop the draw before that.
    // This draw reuses the scene opened above, and x must still be its initial 0 rather than 40.
    e->SetScale({0, 1});
    e->Render();
    EXPECT_EQ(Core::GetBatchedVertexCount(), 0u);
    EXPECT_EQ(e->GetEmitter()->GetX(), 0);
    Core::EndRender();
}

// Both nodes play the same effect and differ only in the looped flag, so the different answers at
// the end come from that flag alone.
TEST_F(EmitterTest, ANonLoopingEffectReportsFinishedOnceItHasEnded) {
    auto once = CEmitter::Create("Burst");
    auto looped = CEmitter::Create("Burst");
    once->SetLooped(false);
    Core::UpdateParticleSystem(16);
    RenderInScene(*once);
    looped->Render();
    Core::EndRender();
    EXPECT_FALSE(once->IsFinished());
    // 60 steps of 16 ms make 960 ms, more than the 0.5 s run and the 0.3 s particle life put
    // together.
    for (int i = 0; i < 60; ++i) Core::UpdateParticleSystem(16);  // past the run and the particles' life
    RenderInScene(*once);
    looped->Render();
    Core::EndRender();
    EXPECT_TRUE(once->IsFinished());
    EXPECT_FALSE(looped->IsFinished());
}

// Each setter is given the opposite of the node's default, so a value that was stored in spite of
// the missing emitter would show in the getters.
TEST_F(EmitterTest, AnUnknownEffectDrawsNothingIgnoresSettersAndReportsFinished) {
    auto e = CEmitter::Create("NoSuchEffect");
    EXPECT_EQ(e->GetEmitter(), nullptr);
    e->SetLooped(false);
    e->SetPaused(true);
    e->SetPositionMode(true);
    e->ReceiveMessage(Message("pause", "true"));
    EXPECT_TRUE(e->IsLooped());
    EXPECT_FALSE(e->IsPaused());
    EXPECT_FALSE(e->GetPositionMode());
    RenderInScene(*e);
    EXPECT_EQ(Core::GetBatchedVertexCount(), 0u);
    Core::EndRender();
    EXPECT_TRUE(e->IsFinished());
    uitest::Xml xml("<Emitter name=\"e\"/>");
    EXPECT_EQ(CEmitter("e", xml.root()).GetEmitter(), nullptr) << "no emitterid, no emitter";
}

// An effect name from a layer file stays inside the game folder: one that climbs out of it is
// refused, and the effect file there is never read.
TEST_F(EmitterTest, AnEffectNameThatLeavesTheGameFolderIsRefused) {
    // The process id keeps test programs running at the same time from sharing this file, which
    // lies outside their own scratch folders.
    const std::string escape = "escape_" + std::to_string(::getpid());
    // The effect inside carries the name as written, so a read of the file would find it.
    const std::string effect =
        "<Effects><Emitter name=\"../../" + escape + "\"><Particles burst=\"1\"/></Emitter></Effects>";
    // From the effects folder, "../../" leads to the parent of dir_, which is where this file is
    // put. TearDown removes only dir_, so the test deletes the file itself; the check before that
    // is an EXPECT so that the deletion runs even when it fails.
    std::ofstream(dir_.parent_path() / (escape + ".ptc")) << effect;
    uitest::Xml outside("<Emitter name=\"e\" emitterid=\"../../" + escape + "\"/>");
    EXPECT_EQ(CEmitter("e", outside.root()).GetEmitter(), nullptr);
    std::filesystem::remove(dir_.parent_path() / (escape + ".ptc"));
}

// Two particles make 2 x 4 = 8 vertices and 2 x 6 = 12 indices, the second quad's indices being
// the first's plus 4. The batch is inspected before EndRender, and the draw call is counted after
// it, once the batch has been sent.
TEST_F(EmitterTest, EachParticleIsOneQuadInOneBatchWithTheTypesTextureAndBlend) {
    auto e = CEmitter::Create("Glow");
    e->SetPosition({32, 32});
    Core::UpdateParticleSystem(16);
    const auto drawsBefore = Core::GetDrawCallCount();
    RenderInScene(*e);
    EXPECT_EQ(Core::GetBatchedVertexCount(), 8u);
    // Must hold before the next line copies 12 indices out of the device's array.
    ASSERT_EQ(Core::GetBatchedIndexCount(), 12u);
    const std::vector<std::uint16_t> indices(Core::GetBatchedIndices(), Core::GetBatchedIndices() + 12);
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(Core::GetBlendMode(), Core::BlendAdd);
    ASSERT_NE(Core::GetCurrentTexture(), nullptr);
    EXPECT_EQ(Core::GetCurrentTexture(), Core::GetTextureByPath("white.png", false)->texture);
    Core::EndRender();
    EXPECT_EQ(Core::GetDrawCallCount() - drawsBefore, 1u) << "both particles in one draw call";
}

TEST_F(EmitterTest, ParticlesAreReadBackAtTheNodeWithItsOpacity) {
    auto e = CEmitter::Create("Glow");
    e->SetPosition({32, 32});
    Core::UpdateParticleSystem(16);
    RenderInScene(*e);
    Core::EndRender();
    const auto lit = Pixel(32, 32);
    const auto outside = Pixel(8, 8);
    // The additive white particles saturate over the black clear. Even if 16 units were reached on
    // each side of the centre, they would cover only 16 to 48.
    EXPECT_GT(lit[0], 240);
    EXPECT_LT(outside[0], 10) << "a 16-unit particle does not reach (8, 8)";

    e->SetOpacity(0.25f);
    RenderInScene(*e);
    Core::EndRender();
    const auto faint = Pixel(32, 32);
    // Each particle adds about 255 x 0.25 = 64, so two give about 128. One particle alone would
    // stay under the lower bound, and full opacity would pass the upper one.
    EXPECT_GT(faint[0], 80);
    EXPECT_LT(faint[0], 180) << "two additive particles at a quarter opacity each";
}

// With a threshold of 128 the first pixel's alpha of 100 becomes 0 and the second's 200 is kept as
// it is. The source's colours are dropped: both pixels come out white.
TEST_F(EmitterTest, ChangeImageFromTextureKeepsAlphaAboveTheThreshold) {
    auto e = CEmitter::Create("Glow");
    Texture* source = Core::CreateTexture(2, 1);
    ASSERT_NE(source, nullptr);
    const std::uint8_t rgba[8] = {1, 2, 3, 100, 4, 5, 6, 200};
    Core::UploadTexturePixels(source, 0, 0, 2, 1, rgba);
    Core::TextureSlot slot{source};
    ASSERT_TRUE(e->ChangeImageFromTexture(&slot, 1, 128));
    auto* changed = static_cast<Core::TextureSlot*>(e->GetEmitter()->Image(0).texture);
    ASSERT_TRUE(changed && changed->texture);
    Texture* made = changed->texture;
    Core::LockTexture(made, true);
    // The two pixels take 8 bytes, copied while the texture is locked so that the comparison does
    // not depend on lockBits after the unlock.
    const std::vector<std::uint8_t> bgra(made->lockBits, made->lockBits + 8);
    Core::UnlockTexture(made);
    EXPECT_EQ(bgra, (std::vector<std::uint8_t>{255, 255, 255, 0, 255, 255, 255, 200}));

    // A texture without pixels changes nothing.
    Texture empty;
    Core::TextureSlot emptySlot{&empty};
    EXPECT_FALSE(e->ChangeImageFromTexture(&emptySlot, 1, 128));
    // The source is the one that worked above; only the second argument differs, and 4 is refused.
    // The image set earlier must survive both refusals.
    EXPECT_FALSE(e->ChangeImageFromTexture(&slot, 4, 128));
    EXPECT_EQ(static_cast<Core::TextureSlot*>(e->GetEmitter()->Image(0).texture)->texture, made);
    Core::DestroyTexture(source);
}

}  // namespace
