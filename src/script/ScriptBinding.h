#pragma once
// How the engine's objects appear to scripts, as one small set of registration schemes:
// - handle value types: a script value that IS the engine's std::shared_ptr<T> (a script
//   variable shares ownership); every method goes through a guarded wrapper that refuses
//   an empty handle with a script exception;
// - casts between a base handle type and a derived one (explicit down, implicit up);
// - uncounted reference types: objects the engine owns for the whole run, seen by
//   scripts through plain-pointer handles;
// - counted reference types: objects that may go away while a script keeps a handle
//   (geometries, fonts); each handle holds a reference, so the object outlives it. A
//   wrapper that returns such a handle adds the reference it hands over (the generic
//   convention's SetReturnAddress does not), and the generic wrappers below release the
//   reference a handle argument brings once the call is done (C++ code that keeps the
//   pointer beyond the call takes its own reference with AddRef);
// - checked registration: every registration result goes through
//   CheckScriptRegistration, which logs a refused declaration with its text.
//
// Wrappers use the generic calling convention and are built from the C++ signature of
// the bound operation: arithmetic and enum arguments by value, arithmetic "&in"
// arguments as const references, class arguments (strings, vectors, messages, handles)
// by value or const reference; results void, arithmetic, enum, references (returned as
// addresses), plain pointers (uncounted handles) or class values (built in place).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/AngelScript.h"

namespace Core {

// The exception text of a method called on an empty handle.
inline constexpr const char* kNullHandleException = "Attempting to call member function of a null pointer";

// Returns `result`. A negative result is a refused declaration: it is logged through
// SDL_Log as "Script declaration refused (<code>): <type>: <declaration>" (the type part
// only when given) and counted.
int CheckScriptRegistration(int result, const char* declaration, const char* typeName = nullptr);

// Refused declarations since the engine was created.
int GetRefusedScriptDeclarationCount();
// Starts counting again and forgets the accepted declarations (done when an engine is
// created).
void ResetRefusedScriptDeclarationCount();

// One accepted registration as CheckScriptRegistration saw it: the type part ("" for a
// global function, "type" or "enum" for a type, else the type the member belongs to) and
// the declaration text, character for character.
struct ScriptDeclaration {
    std::string typeName;
    std::string declaration;
};
// The accepted registrations since the engine was created, in registration order (the
// interface's own record, which tests hold against the declarations scripts are written to).
const std::vector<ScriptDeclaration>& GetRegisteredScriptDeclarations();

// Raises a script exception on the active context (nothing when no script is running).
void RaiseScriptException(const char* text);

namespace ScriptDetail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class F>
struct FnTraits;

template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
    using Ret = R;
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr bool kMember = true;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};

// Free functions: for methods the first parameter is the object (`T&` or the handle's
// `const std::shared_ptr<T>&`); FreeTraits::Args are the script-visible ones.
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
    static constexpr bool kMember = false;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};

// How a value of class type U is read from, built in and destroyed in script storage.
template <class U>
struct ScriptValue {
    static U Load(const void* where) { return U(*static_cast<const U*>(where)); }
    template <class V>
    static void Construct(void* where, V&& value) {
        new (where) U(std::forward<V>(value));
    }
    static void Destroy(void* where) { static_cast<U*>(where)->~U(); }
};

// The address of a class argument. A reference ("&in") comes through GetArgAddress, whose
// check is one flag, where GetArgObject's type check costs more than the short bodies it
// guards; an object passed by value (GetArgAddress answers null) through GetArgObject.
inline void* ArgObjectAddress(asIScriptGeneric* gen, asUINT i) {
    if (void* at = gen->GetArgAddress(i)) return at;
    return gen->GetArgObject(i);
}

// A class argument (vector, message, handle) is copied out of the script's storage for the
// duration of the call (a handle argument thus holds a counted reference); a string the
// operation takes by const reference is read in place (the script keeps it for the call,
// and nothing a string does can release it); arithmetic "&in" arguments are read through
// their address.
template <class T>
inline decltype(auto) ReadArg(asIScriptGeneric* gen, asUINT i) {
    using U = std::remove_cvref_t<T>;
    static_assert(!std::is_reference_v<T> || std::is_const_v<std::remove_reference_t<T>>,
                  "script arguments are passed by value or const reference");
    if constexpr (std::is_reference_v<T> && std::is_arithmetic_v<U>) {
        return U(*static_cast<const U*>(gen->GetArgAddress(i)));
    } else if constexpr (std::is_reference_v<T> && std::is_same_v<U, std::string>) {
        return static_cast<const U&>(*static_cast<const U*>(ArgObjectAddress(gen, i)));
    } else if constexpr (std::is_same_v<U, bool>) {
        return gen->GetArgByte(i) != 0;
    } else if constexpr (std::is_enum_v<U>) {
        return static_cast<U>(static_cast<int32_t>(gen->GetArgDWord(i)));
    } else if constexpr (std::is_integral_v<U>) {
        if constexpr (sizeof(U) == 1)
            return static_cast<U>(gen->GetArgByte(i));
        else if constexpr (sizeof(U) == 2)
            return static_cast<U>(gen->GetArgWord(i));
        else if constexpr (sizeof(U) == 4)
            return static_cast<U>(gen->GetArgDWord(i));
        else
            return static_cast<U>(gen->GetArgQWord(i));
    } else if constexpr (std::is_same_v<U, float>) {
        return gen->GetArgFloat(i);
    } else if constexpr (std::is_same_v<U, double>) {
        return gen->GetArgDouble(i);
    } else if constexpr (std::is_pointer_v<U>) {
        return static_cast<U>(gen->GetArgAddress(i));
    } else {
        return ScriptValue<U>::Load(ArgObjectAddress(gen, i));
    }
}

template <class R, class V>
inline void WriteReturn(asIScriptGeneric* gen, V&& value) {
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_reference_v<R>) {
        gen->SetReturnAddress(const_cast<U*>(&value));
    } else if constexpr (std::is_same_v<U, bool>) {
        gen->SetReturnByte(value ? 1 : 0);
    } else if constexpr (std::is_enum_v<U>) {
        gen->SetReturnDWord(static_cast<asDWORD>(static_cast<int32_t>(value)));
    } else if constexpr (std::is_integral_v<U>) {
        if constexpr (sizeof(U) == 1)
            gen->SetReturnByte(static_cast<asBYTE>(value));
        else if constexpr (sizeof(U) == 2)
            gen->SetReturnWord(static_cast<asWORD>(value));
        else if constexpr (sizeof(U) == 4)
            gen->SetReturnDWord(static_cast<asDWORD>(value));
        else
            gen->SetReturnQWord(static_cast<asQWORD>(value));
    } else if constexpr (std::is_same_v<U, float>) {
        gen->SetReturnFloat(value);
    } else if constexpr (std::is_same_v<U, double>) {
        gen->SetReturnDouble(value);
    } else if constexpr (std::is_pointer_v<U>) {
        gen->SetReturnAddress(const_cast<void*>(static_cast<const void*>(value)));
    } else {
        ScriptValue<U>::Construct(gen->GetAddressOfReturnLocation(), std::forward<V>(value));
    }
}

// Whether a bound operation takes a plain pointer (a reference-type handle) argument.
template <class Tuple>
struct HasPointerArg;
template <class... A>
struct HasPointerArg<std::tuple<A...>> : std::bool_constant<(std::is_pointer_v<std::remove_cvref_t<A>> || ...)> {};

// A handle argument of a type registered through RegisterCountedType arrives holding a
// reference that the generic convention leaves to the called function: released here once
// the call is done (other types, such as script objects and callbacks, and handles passed
// by reference are left alone).
void ReleaseCountedHandleArgs(asIScriptGeneric* gen);

// Calls a member function on obj with the script's arguments and stores the result.
template <auto Fn, class Obj, std::size_t... I>
inline void InvokeMember(asIScriptGeneric* gen, Obj* obj, std::index_sequence<I...>) {
    using Traits = FnTraits<decltype(Fn)>;
    using Args = typename Traits::Args;
    if constexpr (std::is_void_v<typename Traits::Ret>) {
        (obj->*Fn)(ReadArg<std::tuple_element_t<I, Args>>(gen, I)...);
    } else {
        WriteReturn<typename Traits::Ret>(gen, (obj->*Fn)(ReadArg<std::tuple_element_t<I, Args>>(gen, I)...));
    }
}

// Calls a free function: the `Skip` leading parameters are given (the object of a
// method), the rest are read from the script's arguments.
template <auto Fn, std::size_t Skip, std::size_t... I, class... First>
inline void InvokeFree(asIScriptGeneric* gen, std::index_sequence<I...>, First&&... first) {
    using Traits = FnTraits<decltype(Fn)>;
    using Args = typename Traits::Args;
    if constexpr (std::is_void_v<typename Traits::Ret>) {
        Fn(std::forward<First>(first)..., ReadArg<std::tuple_element_t<I + Skip, Args>>(gen, I)...);
    } else {
        WriteReturn<typename Traits::Ret>(
            gen, Fn(std::forward<First>(first)..., ReadArg<std::tuple_element_t<I + Skip, Args>>(gen, I)...));
    }
}

// Calls Fn for the object `obj`: a member function of it (or of a base), or a free
// function taking the object first.
template <auto Fn, class Obj>
inline void InvokeOn(asIScriptGeneric* gen, Obj& obj) {
    using Traits = FnTraits<decltype(Fn)>;
    constexpr std::size_t kArgs = std::tuple_size_v<typename Traits::Args>;
    if constexpr (Traits::kMember) {
        InvokeMember<Fn>(gen, &obj, std::make_index_sequence<kArgs>{});
    } else {
        InvokeFree<Fn, 1>(gen, std::make_index_sequence<kArgs - 1>{}, obj);
    }
}

}  // namespace ScriptDetail

// Generic wrapper of a method of the handle type holding std::shared_ptr<T>: refuses an
// empty handle with kNullHandleException (nothing is called, no result produced), else
// calls Fn on the held object. Fn is a member function of T (or of a base of T; virtual
// ones dispatch virtually) or a free function taking the object (`T&`) or the handle
// (`const std::shared_ptr<T>&`) first.
template <class T, auto Fn>
void GuardedMethod(asIScriptGeneric* gen) {
    using Traits = ScriptDetail::FnTraits<decltype(Fn)>;
    // A counted copy keeps the object alive for the whole call, even when the call
    // releases the script's own handle.
    const std::shared_ptr<T> self = ScriptDetail::ScriptValue<std::shared_ptr<T>>::Load(gen->GetObject());
    if (!self) {
        RaiseScriptException(kNullHandleException);
        return;
    }
    if constexpr (!Traits::kMember) {
        using First = std::remove_cvref_t<std::tuple_element_t<0, typename Traits::Args>>;
        if constexpr (ScriptDetail::IsSharedPtr<First>::value) {
            ScriptDetail::InvokeFree<Fn, 1>(
                gen, std::make_index_sequence<std::tuple_size_v<typename Traits::Args> - 1>{}, self);
        } else {
            ScriptDetail::InvokeOn<Fn>(gen, *self);
        }
    } else {
        ScriptDetail::InvokeOn<Fn>(gen, *self);
    }
    if constexpr (ScriptDetail::HasPointerArg<typename Traits::Args>::value)
        ScriptDetail::ReleaseCountedHandleArgs(gen);
}

// Generic wrapper of a method of an uncounted reference type T (the object is a plain
// pointer to an object the engine owns).
template <class T, auto Fn>
void PlainMethod(asIScriptGeneric* gen) {
    using Traits = ScriptDetail::FnTraits<decltype(Fn)>;
    ScriptDetail::InvokeOn<Fn>(gen, *static_cast<T*>(gen->GetObject()));
    if constexpr (ScriptDetail::HasPointerArg<typename Traits::Args>::value)
        ScriptDetail::ReleaseCountedHandleArgs(gen);
}

// Generic wrapper of a global function (handles passed and returned as shared pointers
// by value; a counted reference-type handle argument is released after the call).
template <auto Fn>
void GenericFunction(asIScriptGeneric* gen) {
    using Traits = ScriptDetail::FnTraits<decltype(Fn)>;
    ScriptDetail::InvokeFree<Fn, 0>(gen, std::make_index_sequence<std::tuple_size_v<typename Traits::Args>>{});
    if constexpr (ScriptDetail::HasPointerArg<typename Traits::Args>::value)
        ScriptDetail::ReleaseCountedHandleArgs(gen);
}

// Registers a method of an uncounted reference type through PlainMethod<T, Fn>.
template <class T, auto Fn>
int RegisterPlainMethod(asIScriptEngine* engine, const char* typeName, const char* declaration) {
    return CheckScriptRegistration(
        engine->RegisterObjectMethod(typeName, declaration, asFunctionPtr(&PlainMethod<T, Fn>), asCALL_GENERIC),
        declaration, typeName);
}

// Registers a guarded method on the handle type `typeName` (holding std::shared_ptr<T>).
template <class T, auto Fn>
int RegisterGuardedMethod(asIScriptEngine* engine, const char* typeName, const char* declaration) {
    return CheckScriptRegistration(
        engine->RegisterObjectMethod(typeName, declaration, asFunctionPtr(&GuardedMethod<T, Fn>), asCALL_GENERIC),
        declaration, typeName);
}

// Registers a global function through GenericFunction<Fn>.
template <auto Fn>
int RegisterGenericFunction(asIScriptEngine* engine, const char* declaration) {
    return CheckScriptRegistration(
        engine->RegisterGlobalFunction(declaration, asFunctionPtr(&GenericFunction<Fn>), asCALL_GENERIC), declaration);
}

namespace ScriptDetail {

template <class T>
void HandleConstruct(asIScriptGeneric* gen) {
    ScriptValue<std::shared_ptr<T>>::Construct(gen->GetObject(), std::shared_ptr<T>());
}
template <class T>
void HandleCopyConstruct(asIScriptGeneric* gen) {
    using V = ScriptValue<std::shared_ptr<T>>;
    V::Construct(gen->GetObject(), V::Load(gen->GetArgObject(0)));
}
template <class T>
void HandleDestruct(asIScriptGeneric* gen) {
    ScriptValue<std::shared_ptr<T>>::Destroy(gen->GetObject());
}
template <class T>
void HandleAssign(asIScriptGeneric* gen) {
    using V = ScriptValue<std::shared_ptr<T>>;
    // Counted copy of the new value first, then the old value is released (safe for a = a).
    std::shared_ptr<T> value = V::Load(gen->GetArgObject(0));
    V::Destroy(gen->GetObject());
    V::Construct(gen->GetObject(), std::move(value));
    gen->SetReturnAddress(gen->GetObject());
}
template <class Base, class Derived>
void HandleDownCast(asIScriptGeneric* gen) {
    const std::shared_ptr<Base> self = ScriptValue<std::shared_ptr<Base>>::Load(gen->GetObject());
    ScriptValue<std::shared_ptr<Derived>>::Construct(gen->GetAddressOfReturnLocation(),
                                                     std::dynamic_pointer_cast<Derived>(self));
}
template <class Base, class Derived>
void HandleUpCast(asIScriptGeneric* gen) {
    const std::shared_ptr<Derived> self = ScriptValue<std::shared_ptr<Derived>>::Load(gen->GetObject());
    ScriptValue<std::shared_ptr<Base>>::Construct(gen->GetAddressOfReturnLocation(), std::shared_ptr<Base>(self));
}

// Registers the four members of a handle type; returns the number of refusals.
int RegisterSharedPtrMembers(asIScriptEngine* engine, const char* name, asGENFUNC_t construct, asGENFUNC_t copy,
                             asGENFUNC_t destruct, asGENFUNC_t assign);
int RegisterHandleCastMembers(asIScriptEngine* engine, const char* baseName, const char* derivedName,
                              asGENFUNC_t downCast, asGENFUNC_t upCast);
int RegisterSharedPtrObjectType(asIScriptEngine* engine, const char* name, int size, asQWORD traits);

}  // namespace ScriptDetail

// Registers the handle value type `name` whose storage is std::shared_ptr<T>: default
// constructor (empty handle), copy constructor, destructor and
// "<name> &opAssign(const <name> & in)". Returns the number of refused registrations.
template <class T>
int RegisterSharedPtrType(asIScriptEngine* engine, const char* name) {
    int refused = ScriptDetail::RegisterSharedPtrObjectType(engine, name, static_cast<int>(sizeof(std::shared_ptr<T>)),
                                                            asGetTypeTraits<std::shared_ptr<T>>());
    if (refused != 0) return refused;
    return ScriptDetail::RegisterSharedPtrMembers(engine, name, &ScriptDetail::HandleConstruct<T>,
                                                  &ScriptDetail::HandleCopyConstruct<T>,
                                                  &ScriptDetail::HandleDestruct<T>, &ScriptDetail::HandleAssign<T>);
}

// Registers the casts between two handle types: on the base an explicit conversion
// "<derived> opConv() const" (a dynamic cast sharing the control block; an empty handle
// when the object is of another class), on the derived an implicit conversion
// "<base> opImplConv() const" (a counted copy). Returns the number of refusals.
template <class Base, class Derived>
int RegisterHandleCast(asIScriptEngine* engine, const char* baseName, const char* derivedName) {
    static_assert(std::is_base_of_v<Base, Derived>);
    return ScriptDetail::RegisterHandleCastMembers(engine, baseName, derivedName,
                                                   &ScriptDetail::HandleDownCast<Base, Derived>,
                                                   &ScriptDetail::HandleUpCast<Base, Derived>);
}

// Registers a reference type whose handles count: `addRef` and `release` are methods of
// the object (asMETHOD, called with the native this-call convention). Returns the number
// of refusals.
int RegisterCountedType(asIScriptEngine* engine, const char* name, const asSFuncPtr& addRef, const asSFuncPtr& release);

// Registers an uncounted reference type (objects owned by the engine, plain-pointer
// handles). Returns the number of refusals (0 or 1).
int RegisterUncountedType(asIScriptEngine* engine, const char* name, int size = 0);

}  // namespace Core
