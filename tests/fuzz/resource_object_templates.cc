// Object template reader: any bytes as the template document, then a few builds by name.

#include <rapidxml.hpp>

#include "core/ObjectTemplates.h"
#include "ui/ControlFactory.h"
#include "ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    Core::RegisterControlFactory("Image", &fuzz::MakePlainControl);
    Core::RegisterControlFactory("Node", &fuzz::MakePlainControl);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchDir() + "/rtm_anims.xml";
    if (!fuzz::WriteFile(path, data, size)) return 0;
    Core::LoadObjectTemplates(path);
    for (const char* name : {"", "Banner", "a"}) CreateXmlAnim(name);
    return 0;
}
