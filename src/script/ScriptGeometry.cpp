// Geometry as scripts see it: the counted reference types Geometry, VArray (its local
// vertices) and IArray (its 16-bit indices), the uncounted Drawable and Sprite, the value
// type Vertex and the enum HTT.
//
// A VArray or IArray handle is the geometry itself seen as its list: it holds a reference
// to the geometry, so a list a script keeps stays valid after the node is gone.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/Geometry.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

// An index at or past the end is refused before anything is touched; the engine turns
// the error into a script exception.
Vertex& GetVertex(Geometry& geometry, asUINT index) {
    std::vector<Vertex>& vertices = geometry.va();
    if (index >= vertices.size()) throw std::out_of_range("vertex index");
    return vertices[index];
}

uint16_t& GetIndex(Geometry& geometry, asUINT index) {
    std::vector<uint16_t>& indices = geometry.ia();
    if (index >= indices.size()) throw std::out_of_range("index");
    return indices[index];
}

// The list handles: the geometry with one more reference for the handle handed out.
Geometry* VertexList(Geometry& geometry) {
    geometry.AddRef();
    return &geometry;
}

void RegisterGeometryType(asIScriptEngine* engine, const char* name) {
    RegisterCountedType(engine, name, asMETHOD(Geometry, AddRef), asMETHOD(Geometry, Release));
}

void Method(asIScriptEngine* engine, const char* type, const char* decl, const asSFuncPtr& fn, asDWORD conv) {
    CheckScriptRegistration(engine->RegisterObjectMethod(type, decl, fn, conv), decl, type);
}

}  // namespace

void RegisterScriptGeometry(asIScriptEngine* engine) {
    RegisterGeometryType(engine, "Geometry");

    if (CheckScriptRegistration(
            engine->RegisterObjectType("Vertex", sizeof(Vertex),
                                       asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<Vertex>() | asOBJ_APP_CLASS_ALLFLOATS),
            "Vertex", "type") >= 0) {
        CheckScriptRegistration(engine->RegisterObjectProperty("Vertex", "vec2 position", asOFFSET(Vertex, position)),
                                "vec2 position", "Vertex");
        CheckScriptRegistration(engine->RegisterObjectProperty("Vertex", "vec2 uv", asOFFSET(Vertex, uv)), "vec2 uv",
                                "Vertex");
    }

    RegisterGeometryType(engine, "VArray");
    Method(engine, "VArray", "Vertex & getVertex(uint index)", asFUNCTION(GetVertex), asCALL_CDECL_OBJFIRST);
    Method(engine, "Geometry", "VArray@ va()", asFUNCTION(VertexList), asCALL_CDECL_OBJFIRST);

    RegisterGeometryType(engine, "IArray");
    Method(engine, "IArray", "uint16 & getIndex(uint index)", asFUNCTION(GetIndex), asCALL_CDECL_OBJFIRST);
    Method(engine, "Geometry", "IArray@ ia()", asFUNCTION(VertexList), asCALL_CDECL_OBJFIRST);

    Method(engine, "Geometry", "void set_texture(Texture@)", asMETHOD(Geometry, set_texture), asCALL_THISCALL);
    Method(engine, "Geometry", "Texture@ texture()", asMETHOD(Geometry, texture), asCALL_THISCALL);
    Method(engine, "Geometry", "void render()", asMETHOD(Geometry, render), asCALL_THISCALL);

    if (CheckScriptRegistration(engine->RegisterEnum("HTT"), "HTT", "enum") >= 0) {
        const struct {
            const char* name;
            HTT value;
        } values[] = {{"None", HTT::None},
                      {"Geometry", HTT::Geometry},
                      {"Texture", HTT::Texture},
                      {"GeometryMask", HTT::GeometryMask}};
        for (const auto& v : values) {
            CheckScriptRegistration(engine->RegisterEnumValue("HTT", v.name, static_cast<int>(v.value)), v.name, "HTT");
        }
    }
    Method(engine, "Geometry", "void set_htt(HTT)", asMETHOD(Geometry, set_htt), asCALL_THISCALL);

    RegisterUncountedType(engine, "Drawable");
    RegisterUncountedType(engine, "Sprite");
}

}  // namespace Core
