// Texture registries, the texture list and atlas textures, with a render device (the
// tests open a small window: under Xvfb, or through SDL's offscreen driver when there is
// no display).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "FaultWatch.h"
#include "TempFolder.h"
#include "core/RenderDevice.h"
#include "core/ResourceTestSupport.h"
#include "core/Resources.h"
#include "core/Texture.h"
#include "platform/gpu/Gpu.h"

namespace {

class ResourceTextures : public ResourceFilesTest {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Core::RenderDeviceParams params;
        params.title = "resource tests";
        params.width = 64;
        params.height = 64;
        params.vsync = false;
        deviceOpen_ = Core::InitRenderDevice(params);
    }
    static void TearDownTestSuite() {
        if (deviceOpen_) Core::ShutdownRenderDevice();
        deviceOpen_ = false;
    }
    void SetUp() override {
        ResourceFilesTest::SetUp();
        ASSERT_TRUE(deviceOpen_) << "the render device did not open";
    }

    static bool deviceOpen_;
};
bool ResourceTextures::deviceOpen_ = false;

TEST_F(ResourceTextures, NameKeyedSlotsSurviveReleaseAndReload) {
    const ExpectFault expectedFault({"Can't find texture : img/red.png", "Can't find texture : img/none.png",
                                     "Can't create texture (\"img/none.png\") file does not exist."});
    BeginOutput();
    Core::TextureSlot* slot = get_texture("img/red.png");
    EXPECT_EQ(EndOutput(), "[fault] Can't find texture : img/red.png \n Loading ... Please fix it \n");
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->texture, nullptr);
    EXPECT_EQ(slot->texture->name, "img/red.png");
    EXPECT_EQ(slot->texture->width, 4);
    EXPECT_EQ(slot->texture->height, 2);

    BeginOutput();
    EXPECT_EQ(get_texture("img/red.png"), slot);
    Texture* first = slot->texture;
    load_texture("img/red.png");  // a filled slot is left alone
    EXPECT_EQ(slot->texture, first);
    EXPECT_EQ(EndOutput(), "");

    release_texture("img/red.png");
    EXPECT_EQ(slot->texture, nullptr);
    BeginOutput();
    EXPECT_EQ(get_texture("img/red.png"), slot);  // still registered: no message
    load_texture("img/red.png");
    release_texture("never/registered.png");
    EXPECT_EQ(EndOutput(), "");
    ASSERT_NE(slot->texture, nullptr);  // the same cell now holds the new texture
    EXPECT_EQ(slot->texture->width, 4);

    // A missing file: the warning and the loader's message, once; the slot stays empty.
    BeginOutput();
    Core::TextureSlot* missing = get_texture("img/none.png");
    EXPECT_EQ(EndOutput(),
              "[fault] Can't find texture : img/none.png \n Loading ... Please fix it \n"
              "[fault] Can't create texture (\"img/none.png\") file does not exist.\n");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->texture, nullptr);
    BeginOutput();
    EXPECT_EQ(get_texture("img/none.png"), missing);
    EXPECT_EQ(EndOutput(), "");
}

TEST_F(ResourceTextures, PathKeyedSlotsLoadOnRequestAndFreeingMakesANewSlot) {
    const std::string path = "./img/blue.png";
    const int before = Core::GetTextureCount();
    BeginOutput();
    Core::TextureSlot* lazy = Core::GetTextureByPath(path, false);
    EXPECT_EQ(EndOutput(), "");
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(lazy->texture, nullptr);
    EXPECT_EQ(Core::GetTextureCount(), before + 1);
    EXPECT_EQ(Core::GetTextureByPath(path, true), lazy);  // a registered slot is returned as it is
    EXPECT_EQ(lazy->texture, nullptr);

    free_texture(path);
    EXPECT_EQ(Core::GetTextureCount(), before);
    free_texture(path);  // no longer registered: nothing
    Core::TextureSlot* loaded = Core::GetTextureByPath(path, true);
    EXPECT_NE(loaded, lazy);
    ASSERT_NE(loaded->texture, nullptr);
    EXPECT_EQ(loaded->texture->width, 2);
    EXPECT_EQ(Core::GetTextureCount(), before + 1);

    Texture* record = loaded->texture;
    free_texture(path);
    EXPECT_EQ(loaded->texture, nullptr);  // holders keep an empty cell
    EXPECT_EQ(record->gpu, nullptr);      // the texture itself was destroyed
    EXPECT_EQ(Core::GetTextureCount(), before);
}

TEST_F(ResourceTextures, TextureListGroupsDuplicatesAndBadEntries) {
    const ExpectFault expectedFault(
        {"Can't load texture <texture path=\"img/red.png\"/>", "Can't load texture <texture group=\"lonely\"/>",
         "Can't load texture <texture id=\"nopath\"/>", "Can't find surface ignored", "Can't find surface nopath",
         "Can't find surface RED", "Failed to open file : no_textures.xml", "unexpected end of data",
         "Could not read textures_broken.xml", "Can't find surface a"});
    BeginOutput();
    EXPECT_TRUE(load_textures("textures.xml"));
    EXPECT_EQ(EndOutput(),
              "Duplicate texture id red\n"
              "[fault] Can't load texture <texture path=\"img/red.png\"/>\n"
              "[fault] Can't load texture <texture group=\"lonely\"/>\n"
              "[fault] Can't load texture <texture id=\"nopath\"/>\n");

    const struct {
        const char* id;
        const char* group;
        const char* path;
    } cases[] = {
        {"red", "Default", "img/red.png"},  // the first entry of a duplicated id stays
        {"blue", "Default", "img/blue.png"},
        {"icon_a", "icons", "img/red.png"},
        {"icon_b", "icons", "img/blue.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Core::Surface s = Core::GetSurface(c.id);
        EXPECT_EQ(s.group, c.group);
        EXPECT_EQ(s.texture, Core::GetTextureByPath(c.path, false));
        ASSERT_NE(s.texture, nullptr);
        EXPECT_NE(s.texture->texture, nullptr);
    }

    for (const char* id : {"ignored", "nopath", "RED"}) {
        BeginOutput();
        const Core::Surface s = Core::GetSurface(id);
        EXPECT_EQ(EndOutput(), std::string("[fault] Can't find surface ") + id + "\n");
        EXPECT_EQ(s.group, "");
        EXPECT_EQ(s.texture, nullptr);
    }

    BeginOutput();
    EXPECT_FALSE(load_textures("no_textures.xml"));
    EXPECT_FALSE(load_textures("textures_broken.xml"));
    EXPECT_EQ(EndOutput(),
              "[fault] Failed to open file : no_textures.xml \n[fault] unexpected end of data\n[fault] Could not read "
              "textures_broken.xml\n");
    EXPECT_EQ(Core::GetSurface("a").texture, nullptr);
}

// The list's entries register in order with their images' sizes, the messages in list order
// (a missing file's among the others); the pixels are made at each texture's first use.
TEST_F(ResourceTextures, TextureListDecodedAheadKeepsItsOrderAndMessages) {
    const ExpectFault expectedFault("Can't create texture (\"none.png\") file does not exist.");
    // The list's paths must stay inside the game folder: a folder of its own is the game
    // folder here (the fixture goes back to its own at the end; the folder goes with all it
    // holds).
    const TestPaths::TempFolder folder("texture_list");
    ASSERT_FALSE(folder.Path().empty());
    ASSERT_EQ(chdir(folder.String().c_str()), 0);
    std::string list = "<Textures>\n";
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        const int w = i + 1, h = 2 * i + 1;
        const std::vector<std::uint8_t> rgba = [&] {
            std::vector<std::uint8_t> p(std::size_t(w * h) * 4);
            for (std::size_t k = 0; k < p.size(); k += 4) p[k] = std::uint8_t(20 * i), p[k + 3] = 255;
            return p;
        }();
        files.push_back("img" + std::to_string(i) + ".png");
        ASSERT_NE(stbi_write_png(files.back().c_str(), w, h, 4, rgba.data(), w * 4), 0);
        list += "<texture id=\"ahead" + std::to_string(i) + "\" path=\"" + files.back() + "\"/>\n";
        if (i == 4) list += "<texture id=\"ahead_missing\" path=\"none.png\"/>\n";
        if (i == 6) list += "<texture id=\"ahead2\" path=\"" + files[0] + "\"/>\n";
    }
    list += "</Textures>\n";
    const std::string listPath = "list.xml";
    std::ofstream(listPath) << list;

    BeginOutput();
    EXPECT_TRUE(load_textures(listPath));
    EXPECT_EQ(EndOutput(),
              "[fault] Can't create texture (\"none.png\") file does not exist.\n"
              "Duplicate texture id ahead2\n");
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Texture* texture = Core::GetSurface("ahead" + std::to_string(i)).texture->texture;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->name, files[std::size_t(i)]);
        EXPECT_EQ(texture->width, i + 1);
        EXPECT_EQ(texture->height, 2 * i + 1);
        EXPECT_TRUE(Gpu::IsDeferred(texture->gpu));
        Core::LockTexture(texture, true);
        EXPECT_FALSE(Gpu::IsDeferred(texture->gpu));
        ASSERT_NE(texture->lockBits, nullptr);
        EXPECT_EQ(texture->lockBits[2], 20 * i);  // red, stored B, G, R, A
        Core::UnlockTexture(texture);
    }
    EXPECT_EQ(Core::GetSurface("ahead_missing").texture->texture, nullptr);
}

TEST_F(ResourceTextures, AtlasLoadBindsTheImageSlot) {
    BeginOutput();
    load_atlas("atlas/sheet.xml");
    load_atlas("atlas/other.xml");
    EndOutput();
    Atlas* sheet = get_atlas("atlas/sheet.xml");
    Atlas* other = get_atlas("atlas/other.xml");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(other, nullptr);

    sheet->load();
    ASSERT_NE(sheet->texture, nullptr);
    EXPECT_EQ(sheet->texture, Core::GetTextureByPath("atlas/sheet.png", false));
    ASSERT_NE(sheet->texture->texture, nullptr);
    EXPECT_EQ(sheet->texture->texture->width, 64);
    EXPECT_EQ(sheet->texture->texture->height, 32);

    // An image slot registered before is taken as it is, even when empty.
    Core::TextureSlot* pre = Core::GetTextureByPath("atlas/../img/red.png", false);
    other->load();
    EXPECT_EQ(other->texture, pre);
    EXPECT_EQ(pre->texture, nullptr);
}

}  // namespace
