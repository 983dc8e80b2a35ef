// The script's two-component vectors: "vec2" (floats, glm::vec2) and "ivec2" (ints,
// glm::ivec2). Component-wise constructors, compound assignments and the four binary
// operators; nothing else (scaling is done by multiplying with a vector of two equal
// components).

#include <climits>
#include <cstdint>
#include <glm/vec2.hpp>
#include <new>
#include <string>

#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

// Defines the arithmetic of the two vector types and registers both through one template. Each
// operator that a script uses lands in a static function shared by the two types, which hands the
// calculation to a specialisation for the component type. Only division can fail: the integer
// version raises a script exception and reports false, and the callers then avoid using the
// result.
constexpr const char* kDivideByZero = "Divide by zero";
constexpr const char* kDivideOverflow = "Overflow in integer division";

// Integer components wrap like the script's own int arithmetic instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// Unsigned subtraction wraps by definition, so the lowest int minus 1 gives 2147483647.
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Keeps the low 32 bits of the product: 50000 times 50000 gives -1794967296.
int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Left without a general definition, so using a vector type that has no specialisation fails at
// compile time.
template <class V>
struct Ops;

// Float division needs no check: a zero divisor gives infinity or NaN. Div still returns a bool so
// that both specialisations can be called alike.
template <>
struct Ops<glm::vec2> {
    static glm::vec2 Add(const glm::vec2& a, const glm::vec2& b) { return a + b; }
    static glm::vec2 Sub(const glm::vec2& a, const glm::vec2& b) { return a - b; }
    static glm::vec2 Mul(const glm::vec2& a, const glm::vec2& b) { return a * b; }
    static bool Div(const glm::vec2& a, const glm::vec2& b, glm::vec2& out) {
        out = a / b;
        return true;
    }
};

template <>
struct Ops<glm::ivec2> {
    static glm::ivec2 Add(const glm::ivec2& a, const glm::ivec2& b) { return {WrapAdd(a.x, b.x), WrapAdd(a.y, b.y)}; }
    static glm::ivec2 Sub(const glm::ivec2& a, const glm::ivec2& b) { return {WrapSub(a.x, b.x), WrapSub(a.y, b.y)}; }
    static glm::ivec2 Mul(const glm::ivec2& a, const glm::ivec2& b) { return {WrapMul(a.x, b.x), WrapMul(a.y, b.y)}; }
    // A zero (or overflowing) divisor raises a script exception instead of a processor
    // fault; the left operand is then left as it was.
    static bool Div(const glm::ivec2& a, const glm::ivec2& b, glm::ivec2& out) {
        // One zero component refuses the whole division: (8, 6) / (2, 0) raises the exception and
        // does not store the valid x either.
        if (b.x == 0 || b.y == 0) {
            RaiseScriptException(kDivideByZero);
            return false;
        }
        // The lowest int divided by -1 would be 2147483648, one more than an int can hold.
        if ((a.x == INT32_MIN && b.x == -1) || (a.y == INT32_MIN && b.y == -1)) {
            RaiseScriptException(kDivideOverflow);
            return false;
        }
        // Integer division drops the fraction towards zero, so (7, -7) / (2, 2) gives (3, -3).
        out = glm::ivec2(a.x / b.x, a.y / b.y);
        return true;
    }
};

template <class V>
struct VectorFunctions {
    using C = typename V::value_type;

    // The engine supplies raw memory, so the object is built in place. The zeros are explicit
    // because a default-constructed glm vector may be left uninitialised.
    static void Construct(V* self) { new (self) V(C(0), C(0)); }
    static void CopyConstruct(const V& other, V* self) { new (self) V(other); }
    static void ConstructXY(C x, C y, V* self) { new (self) V(x, y); }

    // The sum is complete before it is stored, so v += v works. Returning self allows chaining.
    static V& AddAssign(V& self, const V& o) { return self = Ops<V>::Add(self, o); }
    static V& SubAssign(V& self, const V& o) { return self = Ops<V>::Sub(self, o); }
    static V& MulAssign(V& self, const V& o) { return self = Ops<V>::Mul(self, o); }
    static V& DivAssign(V& self, const V& o) {
        // Holds no defined value until Div succeeds, and is read only in that case.
        V result;
        if (Ops<V>::Div(self, o, result)) self = result;
        return self;
    }

    static V Add(const V& a, const V& b) { return Ops<V>::Add(a, b); }
    static V Sub(const V& a, const V& b) { return Ops<V>::Sub(a, b); }
    static V Mul(const V& a, const V& b) { return Ops<V>::Mul(a, b); }
    static V Div(const V& a, const V& b) {
        // Starts at zero so that a refused integer division still returns a defined value, (0, 0),
        // after raising the exception.
        V result(C(0), C(0));
        Ops<V>::Div(a, b, result);
        return result;
    }
};

template <class V>
void RegisterVectorType(asIScriptEngine* engine, const char* name, const char* component, asQWORD componentFlag) {
    using F = VectorFunctions<V>;
    const std::string t = name;
    const std::string c = component;
    // The POD flag lets the engine copy values as plain memory without a destructor. The component
    // flag tells it how native calls pass the type, so it must match V. Without the type, nothing
    // below could be registered, hence the early return.
    if (CheckScriptRegistration(
            engine->RegisterObjectType(name, sizeof(V), asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<V>() | componentFlag),
            name, "type") < 0)
        return;

    auto property = [&](const std::string& decl, int offset) {
        CheckScriptRegistration(engine->RegisterObjectProperty(name, decl.c_str(), offset), decl.c_str(), name);
    };
    property(c + " x", 0);
    // For both types this is offset 4, since y directly follows x.
    property(c + " y", static_cast<int>(sizeof(typename V::value_type)));

    // The engine passes the memory to construct as the last argument, matching the self parameter
    // of the constructors.
    auto behaviour = [&](const std::string& decl, const asSFuncPtr& fn) {
        CheckScriptRegistration(
            engine->RegisterObjectBehaviour(name, asBEHAVE_CONSTRUCT, decl.c_str(), fn, asCALL_CDECL_OBJLAST),
            decl.c_str(), name);
    };
    behaviour("void f()", asFUNCTION(F::Construct));
    behaviour("void f(const " + t + " &in)", asFUNCTION(F::CopyConstruct));
    behaviour("void f(" + c + "," + c + ")", asFUNCTION(F::ConstructXY));

    // Here the object comes first, as the left operand of each operator.
    auto method = [&](const std::string& decl, const asSFuncPtr& fn) {
        CheckScriptRegistration(engine->RegisterObjectMethod(name, decl.c_str(), fn, asCALL_CDECL_OBJFIRST),
                                decl.c_str(), name);
    };
    method(t + " &opAddAssign(const " + t + " &in)", asFUNCTION(F::AddAssign));
    method(t + " &opSubAssign(const " + t + " &in)", asFUNCTION(F::SubAssign));
    method(t + " &opMulAssign(const " + t + " &in)", asFUNCTION(F::MulAssign));
    method(t + " &opDivAssign(const " + t + " &in)", asFUNCTION(F::DivAssign));
    method(t + " opAdd(const " + t + " &in) const", asFUNCTION(F::Add));
    method(t + " opSub(const " + t + " &in) const", asFUNCTION(F::Sub));
    method(t + " opMul(const " + t + " &in) const", asFUNCTION(F::Mul));
    method(t + " opDiv(const " + t + " &in) const", asFUNCTION(F::Div));
}

}  // namespace

// Must run before any registration whose declaration names vec2 or ivec2, such as hit_test(ivec2
// pos).
void RegisterScriptVectors(asIScriptEngine* engine) {
    RegisterVectorType<glm::vec2>(engine, "vec2", "float", asOBJ_APP_CLASS_ALLFLOATS);
    RegisterVectorType<glm::ivec2>(engine, "ivec2", "int", asOBJ_APP_CLASS_ALLINTS);
}

}  // namespace Core
