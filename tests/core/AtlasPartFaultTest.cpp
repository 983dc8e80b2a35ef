// A part that code needs to draw and its atlas lacks is a fault line naming the part and the
// atlas; a part that is there says nothing.

#include <string>

#include <gtest/gtest.h>

#include "FaultWatch.h"
#include "core/Atlas.h"
#include "core/ResourceTestSupport.h"

namespace atlaspartfault {
namespace {

using AtlasPartFault = ResourceFilesTest;

TEST_F(AtlasPartFault, ANeededPartTheAtlasLacksIsAFaultNamingPartAndAtlas) {
    // The registry lives as long as the process: this file is one no other test loads, and a
    // second run of this test finds it registered.
    BeginOutput();
    if (!Core::IsAtlasLoaded("atlas/needed.xml")) load_atlas("atlas/needed.xml");
    Atlas* atlas = get_atlas("atlas/needed.xml");
    EndOutput();
    ASSERT_NE(atlas, nullptr);

    const struct {
        Atlas* atlas;
        const char* part;
        bool found;
        const char* output;
    } cases[] = {
        {atlas, "ring.png", true, ""},
        {atlas, "LightningBolt.png", false, "[fault] Atlas part <LightningBolt.png> is not in atlas/needed.xml\n"},
        {atlas, "RING.PNG", false, "[fault] Atlas part <RING.PNG> is not in atlas/needed.xml\n"},
        {nullptr, "ring.png", false,
         "[fault] Atlas part <ring.png> is asked of atlas/needed.xml, which is not loaded\n"},
    };
    const ExpectFault expected({"Atlas part <LightningBolt.png> is not in", "Atlas part <RING.PNG> is not in",
                                "Atlas part <ring.png> is asked of"});
    for (const auto& c : cases) {
        BeginOutput();
        TexturePart* part = Core::NeedPart(c.atlas, "atlas/needed.xml", c.part);
        EXPECT_EQ(EndOutput(), c.output) << c.part;
        EXPECT_EQ(part != nullptr, c.found) << c.part;
        if (part) {
            EXPECT_EQ(part->name, c.part);
        }
    }
}

}  // namespace
}  // namespace atlaspartfault
