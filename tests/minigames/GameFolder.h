#pragma once
// A private game folder for one puzzle test: "Data/MinigameLevels" to write levels into, the
// built game's art (and, when asked, its effects) linked in, and the working directory moved
// there while the test runs. The atlases named are registered (the registry lives as long as
// the program) and their images loaded; their messages are swallowed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "core/Atlas.h"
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
    folder_ = fs::temp_directory_path() / ("stonerow_" + prefix + "_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_ / "Data/MinigameLevels");
    fs::create_directory_symlink(fs::path(STONEROW_GAME_DIR) / "art", folder_ / "art");
    if (options.effects) fs::create_directory_symlink(fs::path(STONEROW_GAME_DIR) / "effects", folder_ / "effects");
    fs::current_path(folder_);
    testing::internal::CaptureStdout();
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

 private:
  std::filesystem::path folder_;
  std::filesystem::path old_;
};

}  // namespace minigametest
