// The particle engine without a window: effect files read into descriptions, emitters
// simulated in fixed steps with random mode off (so every run is exact), and the manager's
// loading, copies and handles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/particles/ParticleManager.h"

namespace {

using Particles::Emitter;
using Particles::EmitterDesc;

// Reads one effect text; the test fails when it does not read.
std::vector<EmitterDesc> Read(const std::string& xml, std::string* message = nullptr) {
    // Parsing gets a private, writable copy, so the caller's string keeps its content whatever the
    // reader does to its buffer.
    std::string text = xml;
    std::vector<EmitterDesc> out;
    std::string msg;
    // EXPECT rather than ASSERT, because gtest's fatal checks only work in functions returning
    // void. After a failed read the function still returns whatever `out` holds, so callers check
    // the size themselves.
    EXPECT_TRUE(Particles::ReadEffects(text.data(), out, msg)) << msg;
    if (message) *message = msg;
    return out;
}

// An emitter of one particle type with the given attributes, stopped at (0, 0).
std::shared_ptr<const EmitterDesc> OneType(const std::string& emitterAttrs, const std::string& typeAttrs,
                                           const std::string& keys = "") {
    // `keys` lands inside the Particles element, as child elements such as <size>; the two
    // attribute strings go into the opening tags.
    auto d = Read("<Effects><Emitter name=\"e\" " + emitterAttrs + "><Particles " + typeAttrs + ">" + keys +
                  "</Particles></Emitter></Effects>");
    EXPECT_EQ(d.size(), 1u);
    // The check above does not stop the function, so at() matters: on an empty list it throws,
    // which gtest reports as a failure, where [0] would read past the end.
    return std::make_shared<const EmitterDesc>(d.at(0));
}

// Returns an emitter set to state 1 but not yet stepped, with no images and a null third argument.
// Tests that look at particles must call Update first.
std::unique_ptr<Emitter> Running(const std::shared_ptr<const EmitterDesc>& desc) {
    auto e = std::make_unique<Emitter>(desc, std::vector<Particles::ParticleImage>{}, nullptr);
    e->SetState(1);
    return e;
}

// Keeps every quad of a draw.
struct QuadRecorder : Particles::IParticleSink {
    // Counts the particle types drawn; `additive` keeps only the flag of the latest one, so it is
    // meaningful for effects of a single type.
    void BeginType(const Particles::ParticleImage&, bool add) override {
        ++types;
        additive = add;
    }
    void DrawParticle(const Particles::ParticleQuad& q, const glm::mat4&, float alpha) override {
        quads.push_back(q);
        alphaFactor = alpha;
    }
    // Corners 0 and 2 are diagonally opposite, so their midpoint is the centre of the quad,
    // whatever its size.
    float CentreX(size_t i) const { return (quads[i].x[0] + quads[i].x[2]) * 0.5f; }
    float CentreY(size_t i) const { return (quads[i].y[0] + quads[i].y[2]) * 0.5f; }
    std::vector<Particles::ParticleQuad> quads;
    int types = 0;
    bool additive = false;
    float alphaFactor = 0;
};

// Each call uses a new recorder, so the quads are those of one draw only. The 0.5 is an arbitrary
// factor that tests can look for in `alphaFactor`.
QuadRecorder DrawOf(const Emitter& e) {
    QuadRecorder r;
    e.Draw(glm::mat4(1.0f), 0.5f, r);
    return r;
}

TEST(ParticleEmitter, SpawnsFollowTheBurstAndTheRate) {
    // The burst comes at the start, the rate's first particle at once, then rate per second.
    auto e = Running(OneType("duration=\"10\"", "burst=\"5\" rate=\"10\" life=\"60\" max=\"100\""));
    // A life of 60 s and a limit of 100 keep deaths and the cap out of these counts, leaving only
    // emission: burst 5, first particle 1, then 10 per second for one second.
    e->Update(1000);
    EXPECT_EQ(e->ParticleCount(), 5 + 1 + 10);
    e->Update(250);
    EXPECT_EQ(e->ParticleCount(), 18);  // 2.5 owed: two now, the half carries over
    e->Update(250);
    // The half particle carried over plus another 2.5 makes 3 whole ones: 18 + 3 = 21. Dropping
    // the fraction at each step would give 20.
    EXPECT_EQ(e->ParticleCount(), 21);
}

TEST(ParticleEmitter, ParticlesDieAtTheEndOfTheirLife) {
    auto e = Running(OneType("duration=\"5\"", "burst=\"3\" life=\"1\""));
    e->Update(10);  // born at the end of this step
    // Born at the end of the first step, the particles are 0.999 s old here, just inside their
    // life of 1 s. The 2 ms step below takes them to 1.001 s.
    e->Update(999);
    EXPECT_EQ(e->ParticleCount(), 3);
    e->Update(2);
    EXPECT_EQ(e->ParticleCount(), 0);
}

TEST(ParticleEmitter, AOneShotEffectEndsALoopedOneGoesOn) {
    auto once = Running(OneType("duration=\"0.5\"", "burst=\"2\" life=\"0.2\""));
    auto looped = Running(OneType("duration=\"0.5\" looped=\"true\"", "burst=\"2\" life=\"0.2\""));
    // Five steps of 100 ms reach exactly the duration of 0.5 s. The first burst, living 0.2 s, is
    // long gone by then, so particles alive now can only come from a second run.
    for (int i = 0; i < 5; ++i) {
        once->Update(100);
        looped->Update(100);
    }
    // Both runs are over, each burst has died.
    EXPECT_TRUE(once->HasEnded());
    EXPECT_EQ(once->ParticleCount(), 0);
    EXPECT_EQ(looped->ParticleCount(), 2) << "the second run bursts at once";
    // Another 5 s is ten more runs of 0.5 s. It stops on a run boundary again, so the looped
    // emitter has just burst and holds 2 fresh particles; 200 ms or more past a boundary it would
    // hold none.
    for (int i = 0; i < 50; ++i) {
        once->Update(100);
        looped->Update(100);
    }
    EXPECT_EQ(once->ParticleCount(), 0) << "a one-shot never bursts again";
    EXPECT_FALSE(looped->HasEnded());
    EXPECT_EQ(looped->ParticleCount(), 2);
    // Looping switched on after the end starts a new run.
    once->SetLooped(true);
    // A short step is enough, since the new run bursts at its start; the 2 particles, with a life
    // of 0.2 s, are still alive when counted.
    once->Update(10);
    EXPECT_EQ(once->ParticleCount(), 2);
}

TEST(ParticleEmitter, StatesStopFreezeAndRun) {
    auto e = Running(OneType("duration=\"10\"", "burst=\"4\" rate=\"10\" life=\"60\" max=\"100\""));
    e->Update(500);
    ASSERT_EQ(e->ParticleCount(), 4 + 1 + 5);

    // Frozen: nothing emits or ages, but it is drawn.
    e->SetState(3);
    // The time is kept to show that the clock stands still too: the 5 s step below would otherwise
    // add 50 particles at this rate and move Time() on.
    const float before = e->Time();
    e->Update(5000);
    EXPECT_EQ(e->ParticleCount(), 10);
    EXPECT_EQ(e->Time(), before);
    EXPECT_EQ(DrawOf(*e).quads.size(), 10u);

    // Stopped: nothing is drawn, and running again starts from the beginning.
    e->SetState(0);
    EXPECT_EQ(DrawOf(*e).quads.size(), 0u);
    // A step while stopped must leave nothing behind. If it emitted or advanced the run, the count
    // of 10 after the restart would come out different.
    e->Update(500);
    EXPECT_EQ(e->ParticleCount(), 0);
    e->SetState(1);
    e->Update(500);
    EXPECT_EQ(e->ParticleCount(), 10) << "the burst of the beginning comes again";

    e->SetState(2);  // not a state: ignored
    EXPECT_EQ(e->GetState(), 1);
}

TEST(ParticleEmitter, PositionModeOnCarriesParticlesOffLeavesATrail) {
    // Both emitters share one description, so the position mode is the only difference between
    // them.
    auto desc = OneType("duration=\"10\"", "burst=\"1\" life=\"60\"");
    auto carried = Running(desc);
    auto trail = Running(desc);
    trail->SetPositionMode(false);
    // Both particles must be born before the emitters move; otherwise the trail one would be born
    // at the new place and the two modes would look alike.
    carried->Update(16);
    trail->Update(16);
    carried->SetPosition(50, 20);
    trail->SetPosition(50, 20);
    EXPECT_FLOAT_EQ(DrawOf(*carried).CentreX(0), 50);
    EXPECT_FLOAT_EQ(DrawOf(*carried).CentreY(0), 20);
    EXPECT_FLOAT_EQ(DrawOf(*trail).CentreX(0), 0) << "a trail particle stays where it was born";

    // Particles emitted while a trail emitter moves are spread along its way.
    auto stream = Running(OneType("duration=\"10\"", "rate=\"10\" life=\"60\""));
    stream->SetPositionMode(false);
    stream->Update(16);  // the first particle, at (0, 0)
    stream->SetPosition(100, 0);
    // In this second the emitter goes from x = 0 to 100 and owes 10 particles, so they are
    // expected 10 apart, at 10, 20 and so on to 100. With the first one at 0 that makes 11.
    stream->Update(1000);
    const QuadRecorder r = DrawOf(*stream);
    ASSERT_EQ(r.quads.size(), 11u);
    std::vector<float> xs;
    for (size_t i = 0; i < r.quads.size(); ++i) xs.push_back(r.CentreX(i));
    // Sorted so that the check depends on where the particles are, not on the order in which they
    // are drawn.
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], float(i) * 10.0f, 0.01f);
}

TEST(ParticleEmitter, MotionFollowsSpeedDirectionAndGravity) {
    // Direction is in degrees with y growing downwards, so 90 points down the screen: a speed of
    // 100 gives y = 100 after one second.
    auto e =
        Running(OneType("duration=\"10\"", "burst=\"1\" life=\"60\" speed=\"100\" direction=\"90\" gravity=\"10 0\""));
    e->Update(16);  // born at (0, 0)
    e->Update(1000);
    const QuadRecorder r = DrawOf(*e);
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_NEAR(r.CentreY(0), 100.0f, 0.01f);  // straight down
    // The expected shift is 10 after one second, where an exact constant acceleration of 10 would
    // give 5 (half of 10 times 1 squared). A change in how gravity is integrated therefore shows
    // up here.
    EXPECT_NEAR(r.CentreX(0), 10.0f, 0.01f);   // pushed right by the gravity
}

TEST(ParticleEmitter, KeyListsShapeSizeColourAndAlphaOverLife) {
    auto e =
        Running(OneType("duration=\"10\"", "burst=\"1\" life=\"2\"",
                        "<size>0:10 0.5:30 1:20</size><color>0:#ff0000 1:#0000ff</color><alpha>0.5:1 1:0</alpha>"));
    e->Update(16);
    // The life is 2 s, so 1000 ms puts the particle at 0.5 on the key scale: exactly on the middle
    // size key and on the first alpha key, and midway between the two colours.
    e->Update(1000);  // half its life
    QuadRecorder r = DrawOf(*e);
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_NEAR(r.quads[0].x[1] - r.quads[0].x[0], 30.0f, 0.01f);
    // The colour is packed as alpha, red, green, blue from the top byte down. Half of 255 is
    // 127.5, which is expected to round up to 0x80 in both red and blue.
    EXPECT_EQ(r.quads[0].color, 0xFF800080u);  // full alpha, half red, half blue
    // The factor given to Draw reaches the sink separately and is not multiplied into the quad's
    // colour, whose alpha is still 0xFF above.
    EXPECT_FLOAT_EQ(r.alphaFactor, 0.5f);
    e->Update(500);  // three quarters
    r = DrawOf(*e);
    // At 0.75 the size is midway between the keys 30 and 20, so 25. The alpha is midway between 1
    // and 0, so 127.5, rounded to 128.
    EXPECT_NEAR(r.quads[0].x[1] - r.quads[0].x[0], 25.0f, 0.01f);
    EXPECT_EQ(r.quads[0].color >> 24, 128u);

    // Keys before the first and after the last hold; an empty list gives the default.
    Particles::KeyList k;
    k.count = 2;
    k.time = {0.25f, 0.75f};
    k.value = {4.0f, 8.0f};
    // The fallback -1 must not appear while there are keys. Between them the value is linear: t =
    // 0.5 is halfway from 0.25 to 0.75, giving 4 + 0.5 * (8 - 4) = 6.
    const struct { float t, want; } cases[] = {{0, 4}, {0.25f, 4}, {0.5f, 6}, {0.75f, 8}, {1, 8}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(k.At(c.t, -1), c.want) << "t=" << c.t;
    EXPECT_FLOAT_EQ(Particles::KeyList{}.At(0.5f, 16), 16);
}

TEST(ParticleEmitter, TheLimitHoldsForBurstsAndRates) {
    auto burst = Running(OneType("duration=\"10\"", "burst=\"100\" max=\"10\" life=\"60\""));
    auto rate = Running(OneType("duration=\"10\"", "rate=\"1000\" max=\"10\" life=\"60\""));
    // One step of 100 ms would release 100 particles from either emitter: the burst at once, the
    // rate as 1000 per second for 0.1 s. Both must stop at 10.
    burst->Update(100);
    rate->Update(100);
    EXPECT_EQ(burst->ParticleCount(), 10);
    EXPECT_EQ(rate->ParticleCount(), 10);
    // With a life of 60 s no particle dies to make room, so the 5000 further ones owed here must
    // all be dropped.
    rate->Update(5000);
    EXPECT_EQ(rate->ParticleCount(), 10);
}

TEST(ParticleEmitter, RandomModeOffRepeatsEveryRun) {
    // Speed variation and a full spread make every particle draw on varied values; without them
    // equal pictures would prove nothing about the random sequence.
    auto desc = OneType("duration=\"10\"", "burst=\"8\" life=\"60\" speed=\"50\" speedvar=\"40\" spread=\"360\"");
    auto a = Running(desc);
    auto b = Running(desc);
    a->Update(500);
    b->Update(500);
    const QuadRecorder ra = DrawOf(*a), rb = DrawOf(*b);
    ASSERT_EQ(ra.quads.size(), 8u);
    // Compared exactly, not within a tolerance: the same sequence and the same steps must give the
    // same floats.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(ra.CentreX(i), rb.CentreX(i));
    // A stop and a new run repeat the same picture.
    a->SetState(0);
    // Going through state 0 is what starts a new run; it must also take the sequence of varied
    // values back to its start.
    a->SetState(1);
    a->Update(500);
    const QuadRecorder again = DrawOf(*a);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(again.CentreX(i), ra.CentreX(i));
}

TEST(ParticleEffectReader, CapsAndDefaultsKeepHostileNumbersBounded) {
    std::string message;
    // Values out of range or refused do not make the read fail: Read() expects success, and
    // `message` tells what was left out.
    const auto d = Read(
        "<Effects><Emitter name=\"x\" duration=\"1e30\" looped=\"True\">"
        "<Particles max=\"99999999\" rate=\"1e12\" burst=\"5000000\" life=\"nan\" size=\"1\" "
        "file=\"../../etc/passwd\"/>"
        "<Particles image=\"a.png\" blend=\"add\" max=\"-5\"/></Emitter>"
        "<Emitter duration=\"1\"><Particles/></Emitter>"
        "<Emitter name=\"empty\"/></Effects>",
        &message);
    // Fatal, because the checks below index d[0].
    ASSERT_EQ(d.size(), 1u) << "nameless and typeless emitters are skipped";
    EXPECT_EQ(d[0].duration, Particles::kMaxDuration);
    EXPECT_FALSE(d[0].looped) << "only exactly \"true\" is true";
    const auto& t = d[0].types[0];
    EXPECT_EQ(t.maxAlive, Particles::kMaxAlivePerType);
    EXPECT_EQ(t.rate, Particles::kMaxRate);
    // The burst is cut to the type's own limit after that limit has been capped itself, so both
    // 5000000 and 99999999 end at the same number.
    EXPECT_EQ(t.burst, t.maxAlive);
    EXPECT_EQ(t.life, 1.0f) << "a number that is not finite takes the default";
    // A file path leading out of the folder is dropped, the type itself is kept, and the refused
    // path is named in the message.
    EXPECT_TRUE(t.file.empty());
    EXPECT_NE(message.find("../../etc/passwd"), std::string::npos);
    // A negative limit becomes 0, not the default and not a huge unsigned number.
    EXPECT_EQ(d[0].types[1].maxAlive, 0);
    EXPECT_TRUE(d[0].types[1].additive);
}

TEST(ParticleEffectReader, BrokenTextIsRefusedWithAReason) {
    std::string nested;
    // 2000 tags opened and none closed: the reader must return with a reason, however deep the
    // nesting goes.
    for (int i = 0; i < 2000; ++i) nested += "<a>";
    const std::string cases[] = {"<Effects><Emitter name=\"a\">", "not xml at all", "<Other/>", nested};
    for (const auto& c : cases) {
        std::string text = c;
        std::vector<EmitterDesc> out;
        std::string message;
        EXPECT_FALSE(Particles::ReadEffects(text.data(), out, message)) << c.substr(0, 40);
        EXPECT_FALSE(message.empty());
        // No partial result: even the first case, whose emitter has been opened and named before
        // the text breaks off, leaves the list empty.
        EXPECT_TRUE(out.empty());
    }
}

// The manager in a scratch folder holding "effects/".
class ParticleManagerTest : public ::testing::Test {
protected:
    // The manager looks for "effects/" under the working folder, so each test moves into its own
    // scratch folder. The old folder has to be stored before the change, or TearDown could not go
    // back.
    void SetUp() override {
        dir_ = TestPaths::MakeTempFolder("particles");
        std::filesystem::create_directories(dir_ / "effects");
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // The hook captures this fixture while the manager is shared by the whole process, so the
        // manager must be destroyed before the fixture goes away.
        Particles::Manager::Get().Hooks().report = [this](const std::string& line) { reports.push_back(line); };
    }
    // Destroy comes first, so that no hook outlives the objects it refers to; it may be the second
    // call, as one test destroys the manager itself. The working folder is restored before its
    // removal, so the process is not left in a deleted folder.
    void TearDown() override {
        Particles::Manager::Destroy();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the next Load.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / "effects" / name) << text; }
    std::vector<std::string> reports;
    std::filesystem::path dir_, old_;
};

TEST_F(ParticleManagerTest, LoadsByNameCopiesAndDeletesByHandle) {
    Write("Sparks.ptc",
          "<Effects><Emitter name=\"Sparks\"><Particles burst=\"2\"/></Emitter>"
          "<Emitter name=\"Other\"><Particles burst=\"1\"/></Emitter></Effects>");
    auto& m = Particles::Manager::Get();
    EXPECT_TRUE(m.Load("Sparks"));
    EXPECT_TRUE(m.Has("Other")) << "every emitter of the file is loaded";
    auto a = m.MakeCopy("Sparks");
    auto b = m.MakeCopy("Sparks");
    ASSERT_TRUE(a.emitter && b.emitter);
    EXPECT_NE(a.handle, b.handle);
    EXPECT_EQ(a.emitter->ParticleCount(), 0) << "a copy starts empty";
    a.emitter->SetState(1);
    b.emitter->SetState(1);
    m.Update(16);
    EXPECT_EQ(a.emitter->ParticleCount(), 2);
    m.DeleteCopy(a.handle);
    m.Update(16);
    // Counted after a step, so the check holds whether a deleted copy goes at once or during the
    // next update.
    EXPECT_EQ(m.CopyCount(), 1);
    m.DeleteCopy(a.handle);  // twice: nothing
    EXPECT_EQ(m.CopyCount(), 1);
    EXPECT_TRUE(reports.empty());

    // The owner outlives the manager: its copy stays readable, deleting is safe.
    Particles::Manager::Destroy();
    // Static, since `m` refers to a destroyed manager from here on; going through it would be
    // undefined behaviour.
    Particles::Manager::DeleteCopyIfAlive(b.handle);
    EXPECT_FALSE(Particles::Manager::Exists());
    EXPECT_EQ(b.emitter->ParticleCount(), 2);
}

TEST_F(ParticleManagerTest, UnknownNamesAreSilentBrokenFilesReportedOnce) {
    Write("Broken.ptc", "<Effects><Emitter name=\"Broken\">");
    // A folder with the name of an effect file: the entry exists but cannot be read as one, so it
    // counts as broken and not as unknown.
    std::filesystem::create_directories(dir_ / "effects" / "Folder.ptc");
    auto& m = Particles::Manager::Get();
    EXPECT_FALSE(m.Load("Missing"));
    EXPECT_FALSE(m.MakeCopy("Missing").emitter);
    EXPECT_TRUE(reports.empty()) << "an unknown name stays silent";
    EXPECT_FALSE(m.Load("Broken"));
    EXPECT_FALSE(m.Load("Broken"));
    EXPECT_FALSE(m.Load("Folder"));
    // Three failed loads of two existing entries give two reports, as the second try at "Broken"
    // stays silent. Fatal, because both reports are indexed below.
    ASSERT_EQ(reports.size(), 2u) << "each file is tried once";
    EXPECT_NE(reports[0].find("effects/Broken.ptc"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("effects/Folder.ptc"), std::string::npos) << reports[1];
}

TEST_F(ParticleManagerTest, LoadModesAndRandomSeedsComeFromTheManager) {
    Write("Fx.ptc",
          "<Effects><Emitter name=\"Fx\" looped=\"true\" trail=\"true\"><Particles burst=\"1\"/></Emitter></Effects>");
    auto& m = Particles::Manager::Get();
    // Set before the load, so that the modes apply to the effect as it comes in. The file asks for
    // a loop and a trail: 0 overrides the first, 2 leaves the second alone.
    m.SetLoadModes({0, 2});
    ASSERT_TRUE(m.Load("Fx"));
    auto c = m.MakeCopy("Fx");
    EXPECT_FALSE(c.emitter->IsLooped()) << "loop mode 0 plays every emitter once";
    EXPECT_FALSE(c.emitter->GetPositionMode()) << "position mode 2 keeps the file's";

    int seeds = 0;
    // Each call returns a different number and is counted: switching random mode on takes exactly
    // one seed, switching it off takes none.
    m.Hooks().seed = [&] { return std::uint32_t(++seeds * 7919); };
    c.emitter->SetRandomMode(true);
    EXPECT_EQ(seeds, 1);
    c.emitter->SetRandomMode(false);
    EXPECT_EQ(seeds, 1);
}

TEST_F(ParticleManagerTest, ChangeImageMakesPixelsFromOneOrThreeBytes) {
    Write("Img.ptc", "<Effects><Emitter name=\"Img\"><Particles/><Particles/></Emitter></Effects>");
    auto& m = Particles::Manager::Get();
    ASSERT_TRUE(m.Load("Img"));
    auto c = m.MakeCopy("Img");
    EXPECT_FALSE(c.emitter->ChangeImage(1, 1, std::vector<std::uint8_t>{9}.data(), 1)) << "no image maker";

    std::vector<std::uint8_t> made;
    int released = 0;
    // Only its address matters, as a recognisable texture pointer; being static, it stays valid
    // for any image still held after the body returns.
    static int token;
    m.Hooks().makeImage = [&](int w, int h, const std::uint8_t* rgba) {
        // The pixels are copied out, so the check does not depend on the buffer outliving this
        // call.
        made.assign(rgba, rgba + w * h * 4);
        Particles::ParticleImage img;
        img.texture = &token;
        return std::optional<Particles::ParticleImage>(img);
    };
    // Both image hooks refer to locals of this test, so the copy's image has to be handed back
    // before the body returns; the deletion at the end sees to that.
    m.Hooks().releaseImage = [&](const Particles::ParticleImage&) { ++released; };
    const std::uint8_t alpha[2] = {0, 200};
    ASSERT_TRUE(c.emitter->ChangeImage(2, 1, alpha, 1));
    // One byte per pixel is taken as alpha over white: 0 and 200 become two white pixels with
    // these alphas.
    EXPECT_EQ(made, (std::vector<std::uint8_t>{255, 255, 255, 0, 255, 255, 255, 200}));
    EXPECT_EQ(c.emitter->Image(0).texture, &token);
    EXPECT_EQ(c.emitter->Image(1).texture, &token) << "every particle type shows the new image";
    const std::uint8_t bgr[3] = {10, 20, 30};
    ASSERT_TRUE(c.emitter->ChangeImage(1, 1, bgr, 3));
    // Three bytes are read as blue, green, red and come out as red, green, blue with full alpha:
    // 10, 20, 30 turns into 30, 20, 10, 255.
    EXPECT_EQ(made, (std::vector<std::uint8_t>{30, 20, 10, 255}));
    // Two particle types showed the old image, yet it may be released only once.
    EXPECT_EQ(released, 1) << "the image it replaced is handed back once";
    // Four bytes per pixel and a width of zero are refused; the current image stays, so neither
    // call adds to `released`.
    EXPECT_FALSE(c.emitter->ChangeImage(1, 1, bgr, 4));
    EXPECT_FALSE(c.emitter->ChangeImage(0, 1, bgr, 3));
    // The handle is saved first because clearing `c` wipes it. The test's own hold on the emitter
    // is dropped before the deletion, so nothing here keeps the image alive.
    const auto handle = c.handle;
    c = {};
    m.DeleteCopy(handle);
    EXPECT_EQ(released, 2) << "a deleted copy hands its image back";
}

}  // namespace
