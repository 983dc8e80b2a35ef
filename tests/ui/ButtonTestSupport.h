#pragma once
// Button and image tests without a render device: textures with only a CPU copy (fully
// opaque, so the alpha hit test hits everywhere on the quad) are put into path-keyed slots
// before a texture list and an atlas that name those paths are read from a temporary folder.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/Atlas.h"
#include "core/Layer.h"
#include "core/LayersController.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "media/GameSound.h"
#include "media/SoundTestSupport.h"
#include "platform/gpu/Gpu.h"

namespace uitest {

// An opaque w x h texture held only in memory.
inline Texture* MakeCpuTexture(int w, int h) {
    auto* gpu = new Gpu::Texture;
    gpu->width = w;
    gpu->height = h;
    gpu->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0xFF);
    auto* texture = new Texture;
    texture->name = "cpu";
    texture->width = texture->levelWidth = w;
    texture->height = texture->levelHeight = h;
    texture->gpu = gpu;
    return texture;
}

// Gives the path-keyed slot a CPU texture of w by h. The registry keeps its slots for the
// whole run and tests of one program register images under the same paths at other sizes:
// a texture an earlier test left there is sized anew in place (holders keep their pointer),
// so texture coordinates divide by this test's size.
inline Texture* UseCpuTexture(const std::string& path, int w, int h) {
    Core::TextureSlot* slot = Core::GetTextureByPath(path, false);
    Texture* texture = slot->texture;
    if (!texture || !texture->gpu || texture->gpu->id != 0) {
        slot->texture = MakeCpuTexture(w, h);
    } else if (texture->width != w || texture->height != h) {
        texture->width = texture->levelWidth = w;
        texture->height = texture->levelHeight = h;
        texture->gpu->width = w;
        texture->gpu->height = h;
        texture->gpu->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0xFF);
        texture->gpu->opaqueMask.clear();
    }
    return slot->texture;
}

// The texture-list ids "bt_normal", "bt_over", "bt_down", "bt_disabled" (40 x 20 each), the
// image "button_test/bt_file.png" (8 x 8) and the atlas "<folder>/bt_atlas.xml" with the
// parts "n.png" (30 x 10), "o.png" and "d.png", its texture bound. Registered once per process.
// The images are slots filled in memory under relative names (content names its files
// relative to the game folder), so no picture file is read.
struct ButtonImages {
    std::string folder;
    std::string atlasPath;
    std::string filePath;

    static const ButtonImages& Get() {
        static const ButtonImages images = Make();
        return images;
    }
    static Core::TextureSlot* Surface(const std::string& id) { return Core::GetSurface(id).texture; }

private:
    static ButtonImages Make() {
        ButtonImages images;
        images.folder = TestPaths::MakeTempFolder("button").string();
        std::string list = "<Textures>\n";
        for (const char* id : {"bt_normal", "bt_over", "bt_down", "bt_disabled"}) {
            const std::string path = std::string("button_test/") + id + ".png";
            Core::GetTextureByPath(path, false)->texture = MakeCpuTexture(40, 20);
            list += std::string("<texture id=\"") + id + "\" path=\"" + path + "\"/>\n";
        }
        list += "</Textures>\n";
        const std::string listPath = images.folder + "/textures.xml";
        std::ofstream(listPath) << list;
        load_textures(listPath);

        images.filePath = "button_test/bt_file.png";
        Core::GetTextureByPath(images.filePath, false)->texture = MakeCpuTexture(8, 8);

        Core::GetTextureByPath(images.folder + "/bt_sheet.png", false)->texture = MakeCpuTexture(64, 32);
        images.atlasPath = images.folder + "/bt_atlas.xml";
        std::ofstream(images.atlasPath) << "<TextureAtlas imagePath=\"bt_sheet.png\" width=\"64\" height=\"32\">\n"
                                           "  <sprite n=\"n.png\" x=\"0\" y=\"0\" w=\"30\" h=\"10\"/>\n"
                                           "  <sprite n=\"o.png\" x=\"0\" y=\"10\" w=\"30\" h=\"10\"/>\n"
                                           "  <sprite n=\"d.png\" x=\"0\" y=\"20\" w=\"30\" h=\"10\"/>\n"
                                           "</TextureAtlas>\n";
        load_atlas(images.atlasPath);
        if (Atlas* atlas = get_atlas(images.atlasPath)) atlas->load();
        std::filesystem::remove_all(images.folder);
        return images;
    }
};

// A temporary working folder holding "audio/<sound>.ogg" (one second; "click" unless named),
// for the click sound of a button; the old working folder and a fresh sound system come back
// at the end.
class ClickSoundFolder {
public:
    explicit ClickSoundFolder(const std::string& sound = "click") : old_(std::filesystem::current_path()) {
        dir_ = TestPaths::MakeTempFolder("click");
        if (dir_.empty()) return;
        std::filesystem::create_directories(dir_ / "audio");
        std::filesystem::current_path(dir_);
        written_ = soundtest::WriteOgg("audio/" + sound + ".ogg", 1.0f);
    }
    ~ClickSoundFolder() {
        ShutdownGameSound();
        std::filesystem::current_path(old_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    ClickSoundFolder(const ClickSoundFolder&) = delete;
    ClickSoundFolder& operator=(const ClickSoundFolder&) = delete;
    bool Ready() const { return written_; }

private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
    bool written_ = false;
};

// The texture-list entry "white_hole" (64 x 64, in memory) that rectangular hit areas stretch.
inline void EnsureWhiteHole() {
    static const bool registered = [] {
        // A name relative to the game folder, as content gives it; no file is read.
        const std::string path = "button_test/white_hole.png";
        Core::GetTextureByPath(path, false)->texture = MakeCpuTexture(64, 64);
        const TestPaths::TempFolder folder("white_hole");
        const std::string list = folder / "list.xml";
        std::ofstream(list) << "<Textures><texture id=\"white_hole\" path=\"" << path << "\"/></Textures>";
        load_textures(list);
        std::filesystem::remove(list);
        return true;
    }();
    (void)registered;
}

// A layer on the stack that records every message posted to the layers.
class MessageRecorder : public Core::CLayer {
public:
    MessageRecorder() : CLayer("recorder", "test", 0) {}
    void PostMessage(const Message& message) override { messages.push_back(message); }
    std::vector<Message> messages;
};

class ButtonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ButtonImages::Get();
        recorder_ = std::make_shared<MessageRecorder>();
        g_LayerStack.push_back(recorder_);
    }
    void TearDown() override {
        g_LayerStack.clear();
        ShutdownGameSound();
    }
    std::vector<std::pair<std::string, std::string>> Clicks() const {
        std::vector<std::pair<std::string, std::string>> clicks;
        for (const auto& m : recorder_->messages) clicks.emplace_back(m.command, m.message);
        return clicks;
    }

    std::shared_ptr<MessageRecorder> recorder_;
};

}  // namespace uitest
