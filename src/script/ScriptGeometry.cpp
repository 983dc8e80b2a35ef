// Geometry as scripts see it: the uncounted reference types Geometry, VArray (its local
// vertices), IArray (its 16-bit indices), Drawable and Sprite, the value type Vertex and
// the enum HTT.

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
Vertex& GetVertex(std::vector<Vertex>& vertices, asUINT index) {
  if (index >= vertices.size()) throw std::out_of_range("vertex index");
  return vertices[index];
}

uint16_t& GetIndex(std::vector<uint16_t>& indices, asUINT index) {
  if (index >= indices.size()) throw std::out_of_range("index");
  return indices[index];
}

void Method(asIScriptEngine* engine, const char* type, const char* decl, const asSFuncPtr& fn, asDWORD conv) {
  CheckScriptRegistration(engine->RegisterObjectMethod(type, decl, fn, conv), decl, type);
}

}  // namespace

void RegisterScriptGeometry(asIScriptEngine* engine) {
  RegisterUncountedType(engine, "Geometry");

  if (CheckScriptRegistration(
          engine->RegisterObjectType("Vertex", sizeof(Vertex),
                                     asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<Vertex>() | asOBJ_APP_CLASS_ALLFLOATS),
          "Vertex", "type") >= 0) {
    CheckScriptRegistration(engine->RegisterObjectProperty("Vertex", "vec2 position", asOFFSET(Vertex, position)),
                            "vec2 position", "Vertex");
    CheckScriptRegistration(engine->RegisterObjectProperty("Vertex", "vec2 uv", asOFFSET(Vertex, uv)), "vec2 uv",
                            "Vertex");
  }

  RegisterUncountedType(engine, "VArray");
  Method(engine, "VArray", "Vertex & getVertex(uint index)", asFUNCTION(GetVertex), asCALL_CDECL_OBJFIRST);
  Method(engine, "Geometry", "VArray@ va()", asMETHODPR(Geometry, va, (), std::vector<Vertex>&), asCALL_THISCALL);

  RegisterUncountedType(engine, "IArray");
  Method(engine, "IArray", "uint16 & getIndex(uint index)", asFUNCTION(GetIndex), asCALL_CDECL_OBJFIRST);
  Method(engine, "Geometry", "IArray@ ia()", asMETHODPR(Geometry, ia, (), std::vector<uint16_t>&), asCALL_THISCALL);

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
