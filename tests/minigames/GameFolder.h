#pragma once
// A private game folder for one puzzle test: "Data/MinigameLevels" to write levels into, the
// built game's art (and, when asked, its effects) linked in, and the working directory moved
// there while the test runs. The atlases named are registered (the registry lives as long as
// the program) and their images loaded (again, when a closed device took them); their
// messages are swallowed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "TempFolder.h"
#include "core/Atlas.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "media/TextDatabase.h"

namespace minigametest {

struct GameFolderOptions {
    bool effects = false;       // link the built effects too
    bool texts = false;         // load the game's text list
    bool reloadImages = false;  // free and load the atlas images again (an earlier suite's device took them)
};

class GameFolder {
public:
    void Open(const std::string& prefix, std::initializer_list<const char*> atlases, GameFolderOptions options = {}) {
        namespace fs = std::filesystem;
        old_ = fs::current_path();
        folder_ = TestPaths::MakeTempFolder(prefix);
        fs::create_directories(folder_ / "Data/MinigameLevels");
        fs::create_directory_symlink(fs::path(STONEROW_GAME_DIR) / "art", folder_ / "art");
        if (options.effects) fs::create_directory_symlink(fs::path(STONEROW_GAME_DIR) / "effects", folder_ / "effects");
        fs::current_path(folder_);
        testing::internal::CaptureStdout();
        ForgetTakenImages();
        for (const char* atlas : atlases) {
            load_atlas(atlas);
            if (Atlas* a = get_atlas(atlas)) {
                if (options.reloadImages) free_texture(a->imagePath);
                a->load();
            }
        }
        if (options.texts) Core::LoadTextList(std::string(STONEROW_GAME_DIR) + "/");
        testing::internal::GetCapturedStdout();
    }

    void Close() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    const std::filesystem::path& Path() const { return folder_; }

    // The path-keyed texture registry lives as long as the program, and a device an earlier
    // suite closed took its textures with it (their records stay, empty). The puzzles' images
    // (atlas pages, backgrounds, editor buttons) whose textures went leave the registry, so
    // that this suite's device loads them again.
    static void ForgetTakenImages() {
        namespace fs = std::filesystem;
        const fs::path game(STONEROW_GAME_DIR);
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(game / "art/minigames", ec)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".png" && extension != ".jpg") continue;
            const std::string path = entry.path().lexically_relative(game).generic_string();
            const int count = Core::GetTextureCount();
            const Core::TextureSlot* slot = Core::GetTextureByPath(path, false);
            const bool registeredNow = Core::GetTextureCount() > count;  // not there before: no entry is left
            if (registeredNow || !slot->texture || !slot->texture->gpu) free_texture(path);
        }
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path old_;
};

}  // namespace minigametest
