// The binding scheme and the engine interface as scripts use them: vectors, messages,
// conversions, string tests, handle values (ownership, empty handles, casts), vertex
// lists and the quit operations.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ScriptTestSupport.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/Node.h"
#include "script/ScriptInterface.h"
#include "ui/Control.h"

namespace scriptbinding {
namespace {

using scripttest::ScriptFixture;

using ScriptBindingTest = ScriptFixture;

// Checks the script bindings by running short script bodies through Eval, which should give true,
// or false with a logged fault where an exception is due. Longer scenarios build a named module
// whose globals last from one Run to the next, so that C++ code can act between script steps. In
// the handle tests, scripts fetch and store objects through registered functions over shared
// globals, and use counts, weak pointers or a destructor flag then show who still owns what. Order
// matters there: the C++ side lets go first, so that the script's handle is the last owner when it
// is checked.
TEST_F(ScriptBindingTest, ScriptExpressionsGiveTheEnginesResults) {
    // Two rows worked through: the compound one takes (1, 2) to (2, 3), (2, 1), (4, 3) and finally
    // (1, 1). The "big" one adds 1 to 2147483647 and wraps to the lowest int, which is written as
    // -2147483647 - 1 because 2147483648 does not fit an int literal.
    const char* cases[] = {
        // vectors: component-wise, integer division truncating toward zero
        "ivec2 q = ivec2(7, -3) / ivec2(2, 2); return q.x == 3 && q.y == -1;",
        "vec2 p = vec2(1, 2) * vec2(3, 4); return p.x == 3 && p.y == 8;",
        "vec2 p(1, 2); p += vec2(1, 1); p -= vec2(0, 2); p *= vec2(2, 3); p /= vec2(4, 3);"
        " return p.x == 1 && p.y == 1;",
        "ivec2 a(6, 9); a /= ivec2(3, -3); ivec2 b; ivec2 c(a); return c.x == 2 && c.y == -3 && b.x == 0 && b.y == 0;",
        "ivec2 big(2147483647, -2147483647 - 1); ivec2 w = big + ivec2(1, -1); return w.x == -2147483647 - 1 && w.y == "
        "2147483647;",
        // messages
        "Message m(\"show\"); return m.compare(\"show\") && m.compare(\"show\", \"\") && !m.compare(\"Show\");",
        "Message m(\"a\", \"b\"); Message e; return m.command == \"a\" && m.message == \"b\" && e.command == \"\";",
        "const Message m(\"show\", \"x\"); return m.compare(\"show\") && !m.compare(\"x\") && m.compare(\"show\", "
        "\"x\");",
        // conversions
        "return convert_string_to_int(\"12abc\") == 12 && convert_string_to_int(\"abc\") == 0"
        " && convert_string_to_int(\"  -7\") == -7;",
        "return convert_string_to_float(\"2.5\") == 2.5f && convert_string_to_float(\"x\") == 0;",
        "return convert_int_to_string(-42) == \"-42\";",
        // string tests
        "return str_startWith(\"Tutorial_4\", \"Tutorial\") && !str_startWith(\"Tut\", \"Tutorial\")"
        " && str_startWith(\"x\", \"\");",
        "return str_endsWith(\"data/rtm_anims.xml\", \".xml\") && str_endsWith(\".xml.xml\", \".xml\")"
        " && !str_endsWith(\"a\", \".xml\") && !str_endsWith(\"data.XML\", \".xml\");",
        // handles
        "Control c; return checkNull(c);",
        "Control c; Node n = c; Control back = Control(n); return checkNull(back);",
    };
    for (const char* body : cases) EXPECT_TRUE(Eval(body)) << body;
}

// The zero sits in x for one case and in y for the other, once with "/" and once with "/=", so
// both components and both operators are covered.
TEST_F(ScriptBindingTest, IntegerVectorDivisionByZeroRaisesAScriptException) {
    const char* cases[] = {
        "ivec2 a(4, 4); ivec2 b = a / ivec2(0, 1); return true;",
        "ivec2 a(4, 4); a /= ivec2(1, 0); return true;",
    };
    for (const char* body : cases) {
        // Cleared for each body, so that a fault logged by an earlier one cannot satisfy the
        // check.
        log.lines.clear();
        EXPECT_FALSE(Eval(body)) << body;
        EXPECT_TRUE(log.Contains("[fault] Desc: Divide by zero")) << body;
    }
    log.lines.clear();
    // The lowest int divided by -1 would be 2147483648, one more than an int holds, so it has to
    // be refused as well; the y division, 1 / 1, is harmless.
    EXPECT_FALSE(Eval("ivec2 a(-2147483647 - 1, 1); a /= ivec2(-1, 1); return true;"));
    EXPECT_TRUE(log.Contains("[fault] Desc: Overflow in integer division"));
    // The left operand of a refused compound division is left as it was.
    ASSERT_EQ(
        Build("keep", "ivec2 g(4, 6); void run() { g /= ivec2(0, 2); } bool same() { return g.x == 4 && g.y == 6; }"),
        Core::ScriptBuildResult::Built);
    // Only x has a zero divisor. Had y been divided before the refusal, it would now be 6 / 2 = 3,
    // so finding (4, 6) shows that neither component was written.
    Run("keep", "run");
    EXPECT_TRUE(Core::CallScriptFunctionBool(Core::FindScriptFunction("keep", "same")));
}

// A class argument reaches a generic wrapper whether its declaration passes it by value or by
// reference ("&in"): the two kinds lie differently in the call's arguments.
std::string JoinArgs(const std::string& a, const glm::vec2& v, const std::string& b, glm::ivec2 w) {
    // The vec2 components are scaled by ten and cut to int so that the text has no float digits:
    // (1.5, 2) gives "15,20".
    return a + "|" + std::to_string(int(v.x * 10)) + "," + std::to_string(int(v.y * 10)) + "|" + b + "|" +
           std::to_string(w.x) + "," + std::to_string(w.y);
}

TEST_F(ScriptBindingTest, ClassArgumentsArriveByValueAndByReference) {
    // One C++ function is registered under two declarations, so any difference between the results
    // can only come from how the arguments are passed.
    Core::RegisterGenericFunction<&JoinArgs>(engine, "string join_value(string a, vec2 v, string b, ivec2 w)");
    Core::RegisterGenericFunction<&JoinArgs>(
        engine, "string join_ref(const string &in a, const vec2 &in v, const string &in b, const ivec2 &in w)");
    // A refused declaration is counted, so zero here means both forms were accepted before any
    // script calls them.
    ASSERT_EQ(Core::GetRefusedScriptDeclarationCount(), 0);
    // The long string needs heap storage, unlike the short ones, and strings and vectors
    // alternate, so an argument read from the wrong place would spoil the joined text. The last
    // row passes variables and a temporary, and checks that s is unchanged afterwards.
    const char* cases[] = {
        "return join_value(\"a\", vec2(1.5, 2), \"a string longer than the short-string buffer\", ivec2(3, -4))"
        " == \"a|15,20|a string longer than the short-string buffer|3,-4\";",
        "return join_ref(\"a\", vec2(1.5, 2), \"a string longer than the short-string buffer\", ivec2(3, -4))"
        " == \"a|15,20|a string longer than the short-string buffer|3,-4\";",
        "string s = \"x\"; vec2 v(0.1, 0.2); ivec2 w(-1, 7); return join_value(s + s, v, s, w) == \"xx|1,2|x|-1,7\""
        " && join_ref(s + s, v, s, w) == \"xx|1,2|x|-1,7\" && s == \"x\";",
    };
    for (const char* body : cases) EXPECT_TRUE(Eval(body)) << body;
}

// Objects the tests hand to scripts.
std::shared_ptr<Core::CControl> g_Control;
// Filled by Keep from script calls, to show that a handle passed to the engine still refers to the
// same object.
std::shared_ptr<Core::CControl> g_Kept;
std::shared_ptr<Core::CNode> g_Node;

std::shared_ptr<Core::CControl> TestControl() { return g_Control; }
// Moving the by-value parameter into the global means the stored pointer adds exactly one
// reference, which the use count checks rely on.
void Keep(std::shared_ptr<Core::CControl> c) { g_Kept = std::move(c); }
std::shared_ptr<Core::CNode> TestNode() { return g_Node; }

class ScriptHandleTest : public ScriptBindingTest {
protected:
    // The functions are registered after the base set-up, which provides the engine, and the
    // refusal count is asserted so that no test runs with one of them absent.
    void SetUp() override {
        ScriptBindingTest::SetUp();
        Core::RegisterGenericFunction<&TestControl>(engine, "Control test_control()");
        Core::RegisterGenericFunction<&Keep>(engine, "void keep(Control c)");
        Core::RegisterGenericFunction<&TestNode>(engine, "Node test_node()");
        ASSERT_EQ(Core::GetRefusedScriptDeclarationCount(), 0);
    }
    // The base tears down first, so the objects in the globals are still alive while it does.
    void TearDown() override {
        ScriptBindingTest::TearDown();
        g_Control.reset();
        g_Kept.reset();
        g_Node.reset();
    }
};

TEST_F(ScriptHandleTest, HandlesShareOwnershipWithTheEngine) {
    g_Control = std::make_shared<Core::CControl>("panel");
    // Watches the object's lifetime without adding to its use count.
    std::weak_ptr<Core::CControl> watch = g_Control;
    // Covers copying, assigning an equal handle, self-assignment and overwriting a full handle
    // with an empty one; a reference lost or left over in any of these would show in the use count
    // below.
    EXPECT_TRUE(
        Eval("Control a = test_control(); Control b = a; a = b; a = a; Control e; b = e;"
             " keep(a); return a.name() == \"panel\" && checkNull(b);"));
    EXPECT_EQ(g_Kept, g_Control);
    EXPECT_EQ(g_Control.use_count(), 2);  // the test's pointer and the kept copy: no script copy left

    // A script variable keeps the control alive after the engine let it go.
    ASSERT_EQ(Build("hold", "Control held; void grab() { held = test_control(); } void drop() { held = Control(); }"),
              Core::ScriptBuildResult::Built);
    // After grab, both C++ pointers are reset, which leaves the module's global "held" as the only
    // owner. Assigning an empty Control in drop then destroys the object.
    Run("hold", "grab");
    g_Control.reset();
    g_Kept.reset();
    EXPECT_FALSE(watch.expired());
    Run("hold", "drop");
    EXPECT_TRUE(watch.expired());
}

TEST_F(ScriptHandleTest, CastsFollowTheClassOfTheHeldObject) {
    auto layer = std::make_shared<Core::CLayer>("lay", "g", 0);
    g_Control = layer;
    // The handle goes from Control to Layer, back to Control, on to Node and to Control again, and
    // still names the same object.
    EXPECT_TRUE(
        Eval("Control c = test_control(); Layer l = Layer(c); Control back = l; Node n = back;"
             " Control again = Control(n); return !checkNull(back) && again.name() == \"lay\";"));
    // The two owners are the local pointer and g_Control; the script's five handles and its
    // temporaries have all let go.
    EXPECT_EQ(layer.use_count(), 2);

    g_Control = std::make_shared<Core::CControl>("plain");
    // The held object is not a CLayer, so the cast gives an empty Layer, and converting that back
    // gives an empty Control.
    EXPECT_TRUE(Eval("Layer l = Layer(test_control()); Control asControl = l; return checkNull(asControl);"));
    // A node that is not a control converts to an empty Control.
    g_Node = Core::CreateNode();
    EXPECT_TRUE(Eval("Control c = Control(test_node()); return checkNull(c);"));
}

// Two specific controls, registered the way the UI controls are: handle types with a cast
// pair to Control.
class ButtonLike : public Core::CControl {
public:
    using CControl::CControl;
};
// A sibling of ButtonLike: neither derives from the other, so a button cast to this type must come
// out empty.
class ListLike : public Core::CControl {
public:
    using CControl::CControl;
};
std::shared_ptr<ButtonLike> g_Button;
std::shared_ptr<ButtonLike> TestButton() { return g_Button; }

TEST_F(ScriptHandleTest, SpecificControlConvertsToControlAndBackOnlyToItsOwnClass) {
    // Each handle type is registered before the casts and functions whose declarations name it.
    EXPECT_EQ(Core::RegisterSharedPtrType<ButtonLike>(engine, "TestButton"), 0);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((Core::RegisterHandleCast<Core::CControl, ButtonLike>(engine, "Control", "TestButton")), 0);
    EXPECT_EQ(Core::RegisterSharedPtrType<ListLike>(engine, "TestListBox"), 0);
    EXPECT_EQ((Core::RegisterHandleCast<Core::CControl, ListLike>(engine, "Control", "TestListBox")), 0);
    Core::RegisterGenericFunction<&TestButton>(engine, "TestButton test_button()");
    // A second script name for Keep. Calling it with a TestButton exercises the implicit
    // conversion of an argument to Control.
    Core::RegisterGenericFunction<&Keep>(engine, "void keep_control(Control c)");
    g_Button = std::make_shared<ButtonLike>("ok");
    EXPECT_TRUE(
        Eval("TestButton b = test_button(); keep_control(b); Control c = b;"
             " TestListBox wrong = TestListBox(c); TestButton right = TestButton(c);"
             " Control w = wrong; Control r = right;"
             " return checkNull(w) && !checkNull(r) && r.name() == \"ok\";"));
    EXPECT_EQ(g_Kept, g_Button);
    // The fixture's TearDown does not reset this global, so the test does it itself.
    g_Button.reset();
}

TEST_F(ScriptHandleTest, VertexListIsChangedInPlaceAndGuardsItsEnd) {
    g_Node = Core::CreateNode();
    auto* geometry = new Core::Geometry();
    // Two vertices make 0 and 1 the valid indices: the first script writes to the last one, the
    // second asks for index 2, just past the end.
    geometry->va().resize(2);
    g_Node->SetGeometry(geometry);
    // The script assigns through the reference getVertex returns, so the change has to appear in
    // the C++ list, not in a copy.
    EXPECT_TRUE(Eval("Node n = test_node(); n.geometry().va().getVertex(1).uv = vec2(0.5f, 0.25f); return true;"));
    EXPECT_EQ(geometry->va()[1].uv, glm::vec2(0.5f, 0.25f));

    log.lines.clear();
    EXPECT_FALSE(Eval("Node n = test_node(); n.geometry().va().getVertex(2).uv = vec2(1, 1); return true;"));
    // The bad index surfaces as a C++ exception that the script engine catches and turns into a
    // script fault, so the test program carries on.
    EXPECT_TRUE(log.Contains("[fault] Desc: Caught an exception from the application"));
    // The refused access must not have grown the list either.
    EXPECT_EQ(geometry->va().size(), 2u);
}

// A plain pointer used only for comparison; it owns nothing.
Core::Geometry* g_SeenGeometry = nullptr;
void SeeGeometry(Core::Geometry* g) { g_SeenGeometry = g; }

// A geometry that reports its end.
struct WatchedGeometry : Core::Geometry {
    // Keeps a reference to the caller's flag, so the flag has to outlive the geometry: the
    // destructor writes to it.
    explicit WatchedGeometry(bool& gone) : gone_(gone) {}
    ~WatchedGeometry() override { gone_ = true; }
    bool& gone_;
};

TEST_F(ScriptHandleTest, KeptGeometryHandlesOutliveTheirNode) {
    bool gone = false;
    g_Node = Core::CreateNode();
    auto* geometry = new WatchedGeometry(gone);
    geometry->va().resize(2);
    geometry->ia().resize(3);
    g_Node->SetGeometry(geometry);
    // The three handles are obtained differently: v through g, and i through a separate geometry()
    // call. The function use() then writes through the array handles and reads the values back
    // through g, which shows that they all reach the same geometry; its indices, 1 of 2 and 2 of
    // 3, are the last valid ones.
    ASSERT_EQ(Build("keepgeo",
                    "Geometry@ g; VArray@ v; IArray@ i;"
                    " void grab() { Node n = test_node(); @g = n.geometry(); @v = g.va(); @i = n.geometry().ia(); }"
                    " bool use() { v.getVertex(1).uv = vec2(0.5f, 0.25f); i.getIndex(2) = 7; g.set_htt(HTT::Texture);"
                    "   return g.va().getVertex(1).uv.x == 0.5f && g.ia().getIndex(2) == 7; }"
                    " void drop() { @g = null; @v = null; @i = null; }"),
              Core::ScriptBuildResult::Built);
    // The local Node in grab ends with the call, so g_Node is the last node handle when it is
    // reset.
    Run("keepgeo", "grab");
    // The node goes, and so does its own reference; the script's handles keep the geometry.
    g_Node.reset();
    EXPECT_FALSE(gone);
    EXPECT_TRUE(Core::CallScriptFunctionBool(Core::FindScriptFunction("keepgeo", "use")));
    EXPECT_FALSE(gone);
    // Setting all three handles to null must destroy the geometry; a single reference left over
    // would keep "gone" false.
    Run("keepgeo", "drop");
    EXPECT_TRUE(gone);

    // Handles that are only used for a moment, or handed to an engine function, leave the
    // node the one owner.
    gone = false;
    g_Node = Core::CreateNode();
    g_Node->SetGeometry(new WatchedGeometry(gone));
    // A handle parameter brings a reference into the call, so the wrapper has to give it back. The
    // script passes both a variable and a temporary to cover the two cases.
    Core::RegisterGenericFunction<&SeeGeometry>(engine, "void see_geometry(Geometry@ g)");
    EXPECT_TRUE(
        Eval("Node n = test_node(); Geometry@ a = n.geometry(); VArray@ b = a.va(); see_geometry(a);"
             " see_geometry(n.geometry()); return b !is null;"));
    EXPECT_EQ(g_SeenGeometry, g_Node->GetGeometry());
    // Taking the geometry off its node destroys it only if the script and the see_geometry calls
    // left no reference behind.
    g_Node->SetGeometry(nullptr);
    EXPECT_TRUE(gone);
}

TEST_F(ScriptHandleTest, KeptFontHandleOutlivesASecondFontList) {
    // The fixture's working folder is the test's own.
    std::filesystem::create_directories("fonts");
    // An empty page list is enough, since the test follows the font's lifetime and draws nothing.
    std::ofstream("fonts/plain.xml") << "<FontData SpaceSize=\"4\" FontHeight=\"10\"><Pages/></FontData>";
    std::ofstream("fonts.xml")
        << "<fileset basedir=\"fonts\"><BitmapFonts><font name=\"main\" file=\"plain.xml\" preload=\"1\"/>"
           "</BitmapFonts></fileset>";
    Core::InstallFontBackend();
    load_fonts("fonts.xml");
    // Held weakly, so that after the reload the script's handle alone decides whether the first
    // font lives.
    std::weak_ptr<Core::Font> watch = get_font("main");
    ASSERT_FALSE(watch.expired());
    ASSERT_EQ(Build("keepfont",
                    "Font@ f; void grab() { @f = get_font(\"main\"); } void reload() { load_fonts(\"fonts.xml\"); }"
                    " bool held() { return f !is null; } void drop() { @f = null; }"),
              Core::ScriptBuildResult::Built);
    Run("keepfont", "grab");
    Run("keepfont", "reload");  // the registry now holds a new font of that name
    // The lock yields the first font, still alive through the script, so this compares two
    // existing fonts and not a font with null.
    EXPECT_NE(get_font("main"), watch.lock());
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(Core::CallScriptFunctionBool(Core::FindScriptFunction("keepfont", "held")));
    Run("keepfont", "drop");
    EXPECT_TRUE(watch.expired());
    // The font registry and the backend are global, so both are cleared here to leave nothing for
    // later tests.
    Core::ClearFontRegistry();
    Core::SetFontBackend({});
}

TEST_F(ScriptBindingTest, QuitOperationsPushTheirEvents) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    // Empties the queue first, so that the count below covers just the events this script pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_TRUE(Eval("g_Setting().ExitGameReal(); g_Setting().ExitGame(); return true;"));
    SDL_PumpEvents();
    // There is room for four although two are expected, so a surplus event would raise the count
    // and fail the check.
    std::vector<SDL_Event> events(4);
    const int n = SDL_PeepEvents(events.data(), 4, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_EQ(n, 2);
    // Events come out in the order they were pushed: ExitGameReal gives the user event with its
    // code, ExitGame the ordinary SDL_QUIT.
    EXPECT_EQ(events[0].type, static_cast<Uint32>(SDL_USEREVENT));
    EXPECT_EQ(events[0].user.code, -666);
    EXPECT_EQ(events[1].type, static_cast<Uint32>(SDL_QUIT));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace

}  // namespace scriptbinding
