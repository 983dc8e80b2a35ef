#pragma once
// A private game folder for the glyphs tests: the two atlases the puzzle builds its pieces
// from (frames only; no image is needed to hit-test) and level files written by the test.
// The working directory is the folder while a test runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "TempFolder.h"
#include "core/Atlas.h"

namespace glyphstest {

class GlyphsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        dir_ = TestPaths::MakeTempFolder("glyphs");
        std::filesystem::create_directories(dir_ / "art/minigames");
        std::filesystem::create_directories(dir_ / "Data/MinigameLevels");
        std::ofstream(dir_ / "art/minigames/minigames_atlas.xml")
            << "<TextureAtlas imagePath=\"minigames_atlas.png\" width=\"64\" height=\"64\">\n"
               "  <sprite n=\"MT_TempBox.png\" x=\"0\" y=\"0\" w=\"64\" h=\"64\"/>\n"
               "</TextureAtlas>\n";
        std::ofstream(dir_ / "art/minigames/glyphs_atlas.xml")
            << "<TextureAtlas imagePath=\"glyphs_atlas.png\" width=\"512\" height=\"512\">\n"
               "  <sprite n=\"GL_grid.png\" x=\"0\" y=\"0\" w=\"440\" h=\"440\"/>\n"
               "  <sprite n=\"GL_Selection.png\" x=\"0\" y=\"440\" w=\"40\" h=\"40\"/>\n"
               "</TextureAtlas>\n";
        std::filesystem::current_path(dir_);
        // The atlas registry lives as long as the program; the first test registers them.
        testing::internal::CaptureStdout();
        for (const char* atlas : {"art/minigames/minigames_atlas.xml", "art/minigames/glyphs_atlas.xml"}) {
            load_atlas(atlas);
            // Binds the (missing) image: the frames keep their declared sizes and hit-test.
            if (Atlas* a = get_atlas(atlas)) a->load();
        }
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A glyphs level file of that size with the cells given row by row.
    static void WriteLevel(int level, int width, int height, const std::vector<int>& cells) {
        std::ofstream out("Data/MinigameLevels/Glyphs_" + std::to_string(level));
        out << "<Level width=\"" << width << "\" height=\"" << height << "\">";
        for (int c : cells) out << "<" << c << "/>";
        out << "</Level>\n";
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path dir_;
    std::filesystem::path old_;
};

}  // namespace glyphstest
