#pragma once
// The one way the engine includes AngelScript. Debian builds the library and its add-ons
// with every name inside namespace AngelScript; AS_DEBIAN_LIB makes the headers declare
// them there and brings them into scope. Every file that needs AngelScript includes this
// header (never <angelscript.h> directly), so all of them see the same declarations.

#ifndef AS_DEBIAN_LIB
#define AS_DEBIAN_LIB 1
#endif

#include <angelscript.h>
