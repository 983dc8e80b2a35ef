// The script host: interface registration, the main script at start-up, module building
// from files, the context pool with nested calls, the exception and message log lines,
// "print" and "rand".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Texture.h"
#include "script/ScriptInterface.h"

namespace {

using scripttest::ScriptFixture;

using ScriptHostTest = ScriptFixture;

// Gives lines.size() when the line is absent, so a missing line sorts after every line that is
// present. Callers that need the line to exist must compare the result with lines.size()
// themselves.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// The fixture's SetUp has already registered the interface, and its log member is built before
// SetUp runs, so both the count and the log cover that registration.
TEST_F(ScriptHostTest, WholeInterfaceRegistersWithoutRefusal) {
    EXPECT_EQ(Core::GetRefusedScriptDeclarationCount(), 0);
    EXPECT_FALSE(log.ContainsPart("refused"));
    // A script written against the interface compiles: every declaration is usable as
    // spelled (odd spellings included).
    CopyScript("interface_usage.script", "usage.script");
    EXPECT_EQ(Core::BuildScriptModule("usage", "data/scripts/usage.script"), Core::ScriptBuildResult::Built);
    // Each captured line counts as a failure, warnings included, because a clean registration and
    // build should log nothing at all.
    for (const auto& line : log.lines) ADD_FAILURE() << line;
}

TEST_F(ScriptHostTest, RefusedDeclarationIsLoggedWithItsText) {
    // The count is taken relative to its value here, so the test does not depend on what earlier
    // registrations left in it.
    const int before = Core::GetRefusedScriptDeclarationCount();
    // AngelScript answers a declaration with an unknown type with a negative code, which
    // CheckScriptRegistration turns into a count and a log line. Core::Rand is only a stand-by
    // function pointer, as nothing gets bound. The engine then treats its configuration as failed,
    // so a test that does this cannot build modules afterwards.
    Core::CheckScriptRegistration(
        engine->RegisterGlobalFunction("void broken(NoSuchType)", asFUNCTION(Core::Rand), asCALL_CDECL),
        "void broken(NoSuchType)");
    EXPECT_EQ(Core::GetRefusedScriptDeclarationCount(), before + 1);
    EXPECT_TRUE(log.ContainsPart("void broken(NoSuchType)"));
}

TEST_F(ScriptHostTest, MainScriptThatFailsToCompileIsReportedAndSplashNotRun) {
    CopyScript("main_broken.script", "main.script");
    bool hookRan = false;
    // The hook stands for the step between a successful build and the splash, so neither may
    // happen when the build fails.
    EXPECT_FALSE(Core::LoadMainScript([&] { hookRan = true; }));
    EXPECT_FALSE(hookRan);
    EXPECT_TRUE(log.Contains("[fault] Failed to load main script"));
    EXPECT_FALSE(log.Contains("splash shown"));
    // The build messages came first, as "section (row, col) : level : text" lines (SDL_Log
    // drops the line end).
    const size_t failed = IndexOf(log.lines, "[fault] Failed to load main script");
    bool errorLine = false;
    // Only lines before the summary line are searched, which is how the order is checked: a
    // compile error logged after it would leave errorLine false.
    for (size_t i = 0; i < failed; ++i) {
        const std::string& l = log.lines[i];
        if (l == "[fault] data/scripts/main.script (9, 13) : ERR  : No matching symbol 'no_such_name'")
            errorLine = true;
    }
    EXPECT_TRUE(errorLine);
    // A failed build must leave no entry point behind that a later lookup could find and call.
    EXPECT_EQ(Core::FindScriptFunction("GUI_Module", "showSplash"), nullptr);
}

TEST_F(ScriptHostTest, MissingMainScriptIsReportedAsAnErrorLine) {
    // The working folder is new and holds no scripts, so nothing needs removing first. With no
    // source position to name, the message carries row 0 and column 0.
    EXPECT_FALSE(Core::LoadMainScript());
    EXPECT_TRUE(log.Contains(
        "[fault] data/scripts/main.script (0, 0) : ERR  : Failed to open script file 'data/scripts/main.script'"));
    EXPECT_TRUE(log.Contains("[fault] Failed to load main script"));
}

TEST_F(ScriptHostTest, MainScriptRunsStartUpStepThenSplash) {
    CopyScript("main_ok.script", "Main.Script");  // found without regard to case
    EXPECT_TRUE(Core::LoadMainScript([] { Core::LogSdl("test level step"); }));
    const size_t step = IndexOf(log.lines, "test level step");
    const size_t splash = IndexOf(log.lines, "splash shown");
    // Proves that the splash line exists. The comparison after it then covers the step too: with
    // the step at 0 and the splash at 1 it holds, while a missing step would give lines.size() and
    // fail.
    ASSERT_LT(splash, log.lines.size());
    EXPECT_LT(step, splash);
    // The other screens load only when the start-up asks, after the first frame.
    EXPECT_FALSE(log.Contains("screens loaded"));
    Core::LoadScreensBehindFirstFrame();
    // An exact count, so screens loaded twice would fail as well as screens not loaded.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "screens loaded"), 1);
}

TEST_F(ScriptHostTest, NoScreensToLoadWithoutTheFunctionOrTheModule) {
    Core::LoadScreensBehindFirstFrame();  // no main script built
    // This module has a splash but no function for loading the other screens, which is the second
    // of the two quiet cases.
    WriteScript("main.script", "void showSplash() { print(\"splash shown\"); }\n");
    ASSERT_TRUE(Core::LoadMainScript());
    Core::LoadScreensBehindFirstFrame();
    EXPECT_TRUE(log.Contains("splash shown"));
    // Looks for the mark anywhere in each line, so neither of the two calls that had nothing to
    // load may have reported a fault.
    for (const auto& line : log.lines) EXPECT_EQ(line.find("[fault]"), std::string::npos) << line;
}

TEST_F(ScriptHostTest, IncludesAreReadThroughTheResolver) {
    // Built straight from the test data folder instead of through CopyScript, so the files beside
    // the script are there for its include.
    const std::string path = std::string(STONEROW_TEST_DATA) + "/scripts/WITH_INCLUDE.script";
    ASSERT_EQ(Core::BuildScriptModule("inc", path), Core::ScriptBuildResult::Built);
    asIScriptContext* ctx = Run("inc", "answer");
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(static_cast<int>(ctx->GetReturnDWord()), 42);
}

// Paths a script names are content paths: an include or a file handed to a loader that
// would leave the game folder (the test's working folder) is refused and not read.
TEST_F(ScriptHostTest, ScriptPathsOutsideTheGameFolderAreRefused) {
    // The file really exists, so a refusal cannot be mistaken for a missing file. It lies in the
    // working folder itself, which means the absolute spelling alone is enough to have the include
    // refused.
    const std::string outside = (std::filesystem::current_path() / "outside.script").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // build could read it.
    std::ofstream(outside) << "int answer() { return 42; }\n";
    WriteScript("absolute.script", "#include \"" + outside + "\"\n");
    // From data/scripts, two steps up reach the game folder and the third leaves it.
    WriteScript("climbing.script", "#include \"../../../outside.script\"\nint answer() { return 1; }\n");
    // Covers both ways out for the loaders: a leading slash, and climbing. In a/../../b.xml one
    // step down is followed by two up, which ends one level above the game folder even though the
    // path does not start with dots.
    WriteScript(
        "loaders.script",
        "void run() { load_textures(\"../list.xml\"); load_fonts(\"/fonts.xml\"); load_atlas(\"a/../../b.xml\");"
        " load_layers(\"../layers.xml\"); load_texture(\"/x.png\"); }\n");
    // The refusal lines are expected on stdout and not in the fixture's log, so the capture has to
    // span both failing builds and the run of the loaders.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Core::BuildScriptModule("absolute", "data/scripts/absolute.script"),
              Core::ScriptBuildResult::SectionFailed);
    EXPECT_EQ(Core::BuildScriptModule("climbing", "data/scripts/climbing.script"),
              Core::ScriptBuildResult::SectionFailed);
    ASSERT_EQ(Core::BuildScriptModule("loaders", "data/scripts/loaders.script"), Core::ScriptBuildResult::Built);
    // One run yields all five loader refusals, so a refused path must not end the script that
    // named it.
    Run("loaders", "run");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Core::FindScriptFunction("absolute", "answer"), nullptr);
    const std::string refused[] = {
        "[fault] Refused path data/scripts/" + outside + " in data/scripts/absolute.script : outside the game folder\n",
        "[fault] Refused path data/scripts/../../../outside.script in data/scripts/climbing.script : outside the game "
        "folder\n",
        "[fault] Refused path ../list.xml in a script : outside the game folder\n",
        "[fault] Refused path /fonts.xml in a script : outside the game folder\n",
        "[fault] Refused path a/../../b.xml in a script : outside the game folder\n",
        "[fault] Refused path ../layers.xml in a script : outside the game folder\n",
        "[fault] Refused path /x.png in a script : outside the game folder\n",
    };
    std::string expected;
    for (const std::string& line : refused) expected += line;
    // Compares the whole output, so the order of the refusals counts and any extra line on stdout
    // fails the test.
    EXPECT_EQ(out, expected);
    // A refused include is also reported as a build message of the including script, and that one
    // does go through the captured log.
    EXPECT_TRUE(log.Contains(
        "[fault] data/scripts/climbing.script (0, 0) : ERR  : Refused script include '../../../outside.script'"));
}

TEST_F(ScriptHostTest, NullHandleCallLogsFiveLinesAndTheGameGoesOn) {
    CopyScript("null_handle.script", "null_handle.script");
    ASSERT_EQ(Core::BuildScriptModule("nullmod", "data/scripts/null_handle.script"), Core::ScriptBuildResult::Built);
    // The call counts as not handled.
    EXPECT_FALSE(Core::CallScriptFunctionBool(Core::FindScriptFunction("nullmod", "press")));
    // The lines must appear in this order with nothing between them, as the slice compared below
    // is contiguous.
    const std::vector<std::string> expected = {
        "[fault] Desc: Attempting to call member function of a null pointer",
        "[fault] Func: bool press()",
        "[fault] Modl: nullmod",
        "[fault] Sect: data/scripts/null_handle.script",
        "[fault] Line: 4",
    };
    const size_t first = IndexOf(log.lines, expected[0]);
    // Guards the iterator arithmetic below. If the first line is missing, first equals
    // lines.size() and adding 5 exceeds it, so the test stops before forming a range past the end.
    ASSERT_LE(first + expected.size(), log.lines.size());
    EXPECT_EQ(std::vector<std::string>(log.lines.begin() + first, log.lines.begin() + first + expected.size()),
              expected);
    // The exception ends the function at the faulty line, so the statement after it must not have
    // run.
    EXPECT_FALSE(log.Contains("not reached"));

    Run("nullmod", "after");
    EXPECT_TRUE(log.Contains("still running"));
}

TEST_F(ScriptHostTest, PrintLogsTheTextUnchanged) {
    // The text holds printf conversions on purpose: used as a format string, %d and %s would fetch
    // arguments that were never passed.
    ASSERT_EQ(Build("p", R"(void run() { print("%d %s 100%"); })"), Core::ScriptBuildResult::Built);
    Run("p", "run");
    EXPECT_TRUE(log.Contains("%d %s 100%"));
}

TEST_F(ScriptHostTest, RandDrawsFromTheGamesGenerator) {
    ASSERT_EQ(Build("r", "int run() { return rand(); }"), Core::ScriptBuildResult::Built);
    // Seeding comes after the build, and the two expected numbers are drawn before seeding again.
    // The script then has to repeat the sequence from its start, which holds only if each run
    // draws exactly one number.
    Core::SeedRand(1234);
    const int expected1 = Core::Rand();
    const int expected2 = Core::Rand();
    Core::SeedRand(1234);
    EXPECT_EQ(static_cast<int>(Run("r", "run")->GetReturnDWord()), expected1);
    EXPECT_EQ(static_cast<int>(Run("r", "run")->GetReturnDWord()), expected2);
}

TEST_F(ScriptHostTest, EntryPointCacheRemembersMissesOnlyOfABuiltModule) {
    // The cache is tied to a module name, not to a module, so it can be created before the module
    // is built.
    Core::ScriptFunctionCache cache("later");
    EXPECT_EQ(cache.Find("update"), nullptr);  // no module yet
    EXPECT_EQ(cache.Size(), 0u);
    ASSERT_EQ(Build("later", "void update(float dt) {}"), Core::ScriptBuildResult::Built);
    asIScriptFunction* fn = cache.Find("update");
    ASSERT_NE(fn, nullptr);  // the miss without a module was not kept
    EXPECT_EQ(cache.Find("update"), fn);
    EXPECT_EQ(cache.Find("mouse_down"), nullptr);
    EXPECT_EQ(cache.Size(), 2u);  // the module's miss is remembered
    // A rebuilt module goes with a cleared cache, which finds the new entry point.
    ASSERT_EQ(Build("later", "void update(float dt) {}\nbool mouse_down(ivec2 p) { return true; }"),
              Core::ScriptBuildResult::Built);
    // Without this the cache would still answer with the miss remembered for mouse_down, and with
    // an update function that belongs to the replaced module.
    cache.Clear();
    EXPECT_NE(cache.Find("mouse_down"), nullptr);
}

// A pooled context is prepared again without being unprepared first: each call still runs
// with its own arguments and gives its own result, whichever function ran before.
TEST_F(ScriptHostTest, ReusedContextsRunEachCallWithItsOwnArguments) {
    // The two functions differ in return type, a plain int and a string object, so the context has
    // to switch between both kinds of result on each turn.
    ASSERT_EQ(Build("again", R"(
      int twice(int v) { return v * 2; }
      string label(int v) { return "n" + v; }
  )"),
              Core::ScriptBuildResult::Built);
    asIScriptFunction* twice = Core::FindScriptFunction("again", "twice");
    asIScriptFunction* label = Core::FindScriptFunction("again", "label");
    // The 5 comes twice to cover an unchanged argument, and -7 checks the sign: the results are
    // -14 and "n-7".
    for (int v : {3, 5, 5, -7}) {
        asIScriptContext* ctx = Core::CallScriptFunction(twice, {Core::ScriptArg::Int(v)});
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(static_cast<int>(ctx->GetReturnDWord()), v * 2);
        ctx = Core::CallScriptFunction(label, {Core::ScriptArg::Int(v)});
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(ctx->GetAddressOfReturnValue(), nullptr);
        // The string belongs to the context and lasts only until the context is prepared again, so
        // it is read before the next call.
        EXPECT_EQ(*static_cast<std::string*>(ctx->GetAddressOfReturnValue()), "n" + std::to_string(v));
    }
    // Eight calls, one after another, share a single context because each has finished before the
    // next begins.
    EXPECT_EQ(Core::GetScriptContextPoolSize(), 1u);
}

TEST_F(ScriptHostTest, CallsSetArgumentsByPositionAndReadBoolResults) {
    ASSERT_EQ(Build("args", R"(
      bool mouse_down(ivec2 p) { return p.x == 10 && p.y == -20; }
      bool keys(int code, float dt, bool flag, const string &in text)
      { return code == 27 && dt == 0.5f && flag && text == "hi"; }
      void nothing() {}
  )"),
              Core::ScriptBuildResult::Built);
    // Larger than the script's ivec2 on purpose: Object passes an address, and the parameter takes
    // its x and y from the start of the struct, leaving button unread.
    struct Press {
        int x, y, button;
    } press{10, -20, 1};
    EXPECT_TRUE(Core::CallScriptFunctionBool(Core::FindScriptFunction("args", "mouse_down"),
                                             {Core::ScriptArg::Object(&press)}));
    std::string text = "hi";
    EXPECT_TRUE(Core::CallScriptFunctionBool(Core::FindScriptFunction("args", "keys"),
                                             {Core::ScriptArg::Int(27), Core::ScriptArg::Float(0.5f),
                                              Core::ScriptArg::Bool(true), Core::ScriptArg::Object(&text)}));
    // A function without a bool result, a name that is not found and a null function all end
    // quietly: the first two read as false, the last gives no context.
    EXPECT_FALSE(Core::CallScriptFunctionBool(Core::FindScriptFunction("args", "nothing")));
    EXPECT_FALSE(Core::CallScriptFunctionBool(Core::FindScriptFunction("args", "missing")));
    EXPECT_EQ(Core::CallScriptFunction(nullptr), nullptr);
}

// Each argument goes where its parameter lies, whatever sits before it (pointer-sized
// handles, enums, counted handles) and whichever function the context ran before, the
// first call of a function and the later ones alike; a counted handle keeps its count.
// A module built again under the same name brings functions with other parameters.
TEST_F(ScriptHostTest, ArgumentsReachTheirParametersOnEveryCall) {
    // The parameters mix sizes and kinds so that a wrong offset for one would disturb those after
    // it. The function returns all of them as one text, and g_Seen keeps the texture handle so the
    // pointer itself can be checked.
    const char* mixed = R"(
      enum Colour { Red = 3, Blue = 9 }
      Texture@ g_Seen;
      string mixed(Texture@ t, Colour c, int n, float f, bool b, Geometry@ g, ivec2 p, const string &in s)
      {
          @g_Seen = t;
          return (t is null ? "null" : "tex") + "," + int(c) + "," + n + "," + f + "," + (b ? "yes" : "no") + "," +
                 (g is null ? "null" : "geo") + "," + p.x + ":" + p.y + "," + s;
      }
      int other(int a) { return a + 1; }
  )";
    ASSERT_EQ(Build("plan", mixed), Core::ScriptBuildResult::Built);
    // Lives on the stack, so the script may point at it only during this test. The rebuild and the
    // engine shutdown below both come before it is destroyed.
    Texture texture;
    auto* geometry = new Core::Geometry();  // the test holds its first reference
    struct Point {
        int x, y;
    };
    struct Case {
        Texture* texture;
        int colour, n;
        float f;
        bool b;
        Core::Geometry* geometry;
        Point p;
        std::string s, expected;
    };
    // Null and set handles alternate between rows, so a value left over from the previous call
    // would show. In the first row colour 3, n 42, f 0.5 and p 7,-8 become
    // "tex,3,42,0.5,yes,geo,7:-8,one"; whole floats print without decimals, -3.0f as -3.
    const Case cases[] = {
        {&texture, 3, 42, 0.5f, true, geometry, {7, -8}, "one", "tex,3,42,0.5,yes,geo,7:-8,one"},
        {nullptr, 9, -1, 2.25f, false, nullptr, {0, 0}, "", "null,9,-1,2.25,no,null,0:0,"},
        {&texture, 9, 0, -3.0f, true, nullptr, {-5, 6}, "three", "tex,9,0,-3,yes,null,-5:6,three"},
        {nullptr, 3, 7, 1.0f, false, geometry, {1, 2}, "four", "null,3,7,1,no,geo,1:2,four"},
    };
    asIScriptFunction* fn = Core::FindScriptFunction("plan", "mixed");
    asIScriptFunction* other = Core::FindScriptFunction("plan", "other");
    for (const Case& c : cases) {
        // The case is const and its point and string are passed by address, so writable copies are
        // made that outlive the call.
        Point p = c.p;
        std::string s = c.s;
        asIScriptContext* ctx = Core::CallScriptFunction(
            fn, {Core::ScriptArg::Object(c.texture), Core::ScriptArg::Int(c.colour), Core::ScriptArg::Int(c.n),
                 Core::ScriptArg::Float(c.f), Core::ScriptArg::Bool(c.b), Core::ScriptArg::Object(c.geometry),
                 Core::ScriptArg::Object(&p), Core::ScriptArg::Object(&s)});
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(ctx->GetState(), asEXECUTION_FINISHED);
        EXPECT_EQ(*static_cast<std::string*>(ctx->GetAddressOfReturnValue()), c.expected);
        // Index 0 is g_Seen, the module's only global. For a handle variable the engine gives the
        // address of the handle, hence the double pointer.
        auto** seen = static_cast<Texture**>(Core::FindScriptModule("plan")->GetAddressOfGlobalVar(0));
        EXPECT_EQ(*seen, c.texture);
        // Runs a function with a different parameter list in between, so the next mixed() does not
        // find its own arguments still in place. It comes last because it overwrites the result
        // read above.
        ctx = Core::CallScriptFunction(other, {Core::ScriptArg::Int(c.n)});
        EXPECT_EQ(static_cast<int>(ctx->GetReturnDWord()), c.n + 1);
    }

    // Same module and function name, but the int now comes before the handle: anything remembered
    // about the old parameters would put 11 in the wrong place. The function is looked up again
    // below because the old pointer belongs to the replaced module.
    ASSERT_EQ(Build("plan", R"(
      string mixed(int n, Texture@ t) { return n + (t is null ? ",null" : ",tex"); }
  )"),
              Core::ScriptBuildResult::Built);
    asIScriptContext* ctx = Core::CallScriptFunction(Core::FindScriptFunction("plan", "mixed"),
                                                     {Core::ScriptArg::Int(11), Core::ScriptArg::Object(&texture)});
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(*static_cast<std::string*>(ctx->GetAddressOfReturnValue()), "11,tex");
    Core::ShutdownScriptEngine();  // releases what the script still holds
    geometry->Release();           // the last reference: a count the calls left unbalanced would show here
}

// Contexts that ran note_context(), in call order.
std::vector<asIScriptContext*> g_NotedContexts;
// Within nested calls asGetActiveContext gives the innermost running context, so each entry
// identifies the context of the call that made it.
void NoteContext() { g_NotedContexts.push_back(asGetActiveContext()); }

TEST_F(ScriptHostTest, LayerMessagePostedFromReceiveMessageRunsInASecondContext) {
    // The list is global and outlives a test, so entries from an earlier run in the same process
    // are dropped.
    g_NotedContexts.clear();
    // Has to precede LoadLayers, as the layer's script can only compile against functions the
    // engine already knows.
    ASSERT_GE(engine->RegisterGlobalFunction("void note_context()", asFUNCTION(NoteContext), asCALL_CDECL), 0);
    CopyScript("nested_message.script", "nest.script");
    std::ofstream("layers.xml") << R"(<Layers><Layer name="nest" group="g" script="nest.script"/></Layers>)";
    ASSERT_TRUE(Core::LoadLayers("layers.xml"));
    auto layer = Core::GetLayer("nest");
    ASSERT_NE(layer, nullptr);

    layer->PostMessage(Message("first", ""));
    // The nested message finishes before the outer one logs, so "second" stands directly ahead of
    // "first". A missing "second" would give lines.size() + 1, which no index can equal.
    EXPECT_EQ(IndexOf(log.lines, "second") + 1, IndexOf(log.lines, "first"));
    ASSERT_EQ(g_NotedContexts.size(), 2u);
    EXPECT_NE(g_NotedContexts[0], g_NotedContexts[1]);
    EXPECT_EQ(Core::GetScriptContextPoolSize(), 2u);

    // The next ordinary call takes the first context again.
    layer->PostMessage(Message("third", ""));
    ASSERT_EQ(g_NotedContexts.size(), 3u);
    EXPECT_EQ(g_NotedContexts[2], g_NotedContexts[0]);
    EXPECT_EQ(Core::GetScriptContextPoolSize(), 2u);
    // The test lets go of its own reference before the registry is cleared, so the layer does not
    // outlive it, and both happen while the engine is still running; TearDown shuts it down
    // afterwards.
    layer.reset();
    Core::ClearLayerRegistry();
}

// What a host function saw when it asked for a context while its own script was running.
struct ContextProbe {
    asIScriptContext* running = nullptr;
    asIScriptContext* handedOut = nullptr;
    // This default already differs from asEXECUTION_ACTIVE, so the state says something only once
    // handedOut is known to be set.
    asEContextState handedOutState = asEXECUTION_ERROR;
};
ContextProbe g_Probe;
void ProbeContext() {
    // Everything is recorded while the script is still executing; after it returns there would be
    // no active context, and the states would have changed.
    g_Probe.running = asGetActiveContext();
    g_Probe.handedOut = Core::GetScriptContext();
    if (g_Probe.handedOut) g_Probe.handedOutState = g_Probe.handedOut->GetState();
}

TEST_F(ScriptHostTest, ContextInUseIsNeverHandedOut) {
    ASSERT_GE(engine->RegisterGlobalFunction("void probe_context()", asFUNCTION(ProbeContext), asCALL_CDECL), 0);
    ASSERT_EQ(Build("probe", "bool probe() { probe_context(); return true; }"), Core::ScriptBuildResult::Built);
    // Clears pointers left by an earlier run, which could otherwise satisfy the checks even if the
    // script never called the probe.
    g_Probe = ContextProbe{};
    EXPECT_TRUE(Core::CallScriptFunctionBool(Core::FindScriptFunction("probe", "probe")));
    // While the pooled context executed the script, asking for one gave another, idle one.
    ASSERT_NE(g_Probe.running, nullptr);
    // Must come before the state check, which would pass on the default value if no context had
    // been handed out.
    ASSERT_NE(g_Probe.handedOut, nullptr);
    EXPECT_NE(g_Probe.handedOut, g_Probe.running);
    EXPECT_NE(g_Probe.handedOutState, asEXECUTION_ACTIVE);
    EXPECT_EQ(Core::GetScriptContextPoolSize(), 2u);
    // Once the script has returned, the first context is free again and comes first.
    EXPECT_EQ(Core::GetScriptContext(), g_Probe.running);
    // Asking again reused a pooled context, so the pool stays at the two that the nested request
    // made necessary.
    EXPECT_EQ(Core::GetScriptContextPoolSize(), 2u);
}

// A plain TEST without the fixture, whose SetUp would create an engine.
TEST(ScriptHostLifetime, NothingIsAvailableWithoutAnEngine) {
    // Makes the test independent of run order. There may be no engine at this point, so the
    // shutdown has to accept being called with nothing to release.
    Core::ShutdownScriptEngine();
    EXPECT_EQ(Core::GetScriptEngine(), nullptr);
    EXPECT_EQ(Core::GetScriptContext(), nullptr);
    EXPECT_EQ(Core::FindScriptFunction("GUI_Module", "showSplash"), nullptr);
    EXPECT_EQ(Core::BuildScriptModule("x", "data/scripts/x.script"), Core::ScriptBuildResult::SectionFailed);
}

}  // namespace
