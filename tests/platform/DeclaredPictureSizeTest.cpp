// A picture named by a list that declares its size (an atlas's page, a texture-list entry with
// "width" and "height") is opened only when it keeps within that size: a larger one (a page
// swapped for one of hundreds of megabytes of pixels) is refused from its header, before
// anything is decoded, with a line naming the file and both sizes, and its slot stays empty.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "GpuFixture.h"
#include "TempFolder.h"
#include "core/Atlas.h"
#include "core/TextureRegistry.h"

namespace {

TEST(DeclaredPictureSize, APictureLargerThanItsListDeclaresIsRefusedBeforeItIsDecoded) {
    ASSERT_TRUE(OpenTestDevice(64, 64));
    const std::filesystem::path old = std::filesystem::current_path();
    const std::filesystem::path folder = TestPaths::MakeTempFolder("declaredsize");
    std::filesystem::current_path(folder);
    // One picture of 128 x 64.
    const std::vector<unsigned char> pixels(128 * 64 * 4, 200);
    ASSERT_NE(stbi_write_png("page.png", 128, 64, 4, pixels.data(), 128 * 4), 0);
    struct Case {
        const char* name;  // the list's file, and for a texture list the entry's id
        bool atlas;
        int width, height;  // declared; 0: not declared
        bool opened;
    };
    const Case cases[] = {
        {"narrow_atlas.xml", true, 64, 64, false}, {"low_atlas.xml", true, 128, 32, false},
        {"exact_atlas.xml", true, 128, 64, true},  {"larger_atlas.xml", true, 256, 256, true},
        {"plain_atlas.xml", true, 0, 0, true},     {"narrow_list.xml", false, 100, 64, false},
        {"exact_list.xml", false, 128, 64, true},  {"plain_list.xml", false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string size =
            c.width > 0 ? " width=\"" + std::to_string(c.width) + "\" height=\"" + std::to_string(c.height) + "\""
                        : std::string();
        testing::internal::CaptureStdout();
        Core::TextureSlot* slot = nullptr;
        if (c.atlas) {
            std::ofstream(c.name) << "<TextureAtlas imagePath=\"page.png\"" << size
                                  << "><sprite n=\"a.png\" x=\"0\" y=\"0\" w=\"8\" h=\"8\"/></TextureAtlas>";
            load_atlas(c.name);
            Atlas* atlas = get_atlas(c.name);
            ASSERT_NE(atlas, nullptr);
            atlas->load();
            slot = atlas->texture;
        } else {
            std::ofstream(c.name) << "<Textures><texture id=\"" << c.name << "\" path=\"page.png\"" << size
                                  << "/></Textures>";
            EXPECT_TRUE(load_textures(c.name));
            slot = Core::GetSurface(c.name).texture;
        }
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->texture != nullptr, c.opened) << log;
        const std::string refusal = "[fault] Can't create texture (\"page.png\") : 128 x 64 is larger than " +
                                    std::string(c.atlas ? "its atlas" : "its texture list") + " declares (" +
                                    std::to_string(c.width) + " x " + std::to_string(c.height) + ")";
        EXPECT_EQ(log.find(refusal) != std::string::npos, !c.opened) << log;
        // The next list opens the picture anew.
        free_texture("page.png");
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(folder);
    Core::ShutdownRenderDevice();
}

}  // namespace
