// Layer list reader: any bytes as a layer list. Controls come from a small factory of
// plain controls; no script engine runs, so "script" attributes build nothing.

#include <rapidxml.hpp>

#include "core/Layer.h"
#include "core/LayerList.h"
#include "ui/ControlFactory.h"
#include "ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    Core::RegisterControlFactory("Image", &fuzz::MakePlainControl);
    Core::RegisterControlFactory("Button", &fuzz::MakePlainControl);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchDir() + "/layers.xml";
    if (!fuzz::WriteFile(path, data, size)) return 0;
    Core::LoadLayers(path);
    for (const char* group : {"", "front", "menu"}) Core::GetLayersByGroup(group);
    Core::ClearLayerRegistry();
    return 0;
}
