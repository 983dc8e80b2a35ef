#pragma once
// With STONEROW_SHOTS set to a folder, a test keeps the frames it looks at there (PNG), for a
// person to see what the test saw.

#include <cstdlib>
#include <string>

#include <stb/stb_image_write.h>

#include "e2e/GameSession.h"

namespace E2E {

inline void KeepShot(const Frame& frame, const std::string& name) {
    const char* shots = std::getenv("STONEROW_SHOTS");
    if (!shots || frame.rgba.empty()) return;
    const std::string path = std::string(shots) + "/" + name;
    stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4);
}

}  // namespace E2E
