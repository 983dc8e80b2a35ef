// The names the game's C++ code asks for, held in one list per kind (src/media/SoundNames.h
// for sounds, src/app/AtlasParts.h for atlas parts): every listed name ships, and no sound or
// atlas call in src/ names one outside its list. Every failure names the file and the name.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AtlasParts.h"
#include "media/SoundNames.h"

namespace code_names {

namespace fs = std::filesystem;

const fs::path kGameDir = STONEROW_GAME_DIR;
const fs::path kSourceDir = fs::path(STONEROW_TEST_DATA).parent_path().parent_path() / "src";
constexpr char kSoundList[] = "media/SoundNames.h";
constexpr char kPartList[] = "app/AtlasParts.h";

std::string Lines(const std::vector<std::string>& failures) {
    std::string text;
    for (const std::string& f : failures) text += f + "\n";
    return text;
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> names;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ';');) names.push_back(name);
    return names;
}

// The part names ("n" attributes) of a shipped atlas; empty when it does not read.
std::set<std::string> PartsOf(const std::string& atlas) {
    std::ifstream in(kGameDir / atlas);
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> parts;
    static const std::regex name(R"re(\sn="([^"]*)")re");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), name); it != std::sregex_iterator(); ++it)
        parts.insert((*it)[1]);
    return parts;
}

// A source file of the game with its comments blanked out (string literals kept), so that
// offsets and line numbers stay those of the file.
struct Source {
    std::string path;  // relative to src/
    std::string code;
    int LineOf(size_t offset) const { return 1 + int(std::count(code.begin(), code.begin() + long(offset), '\n')); }
    std::string Where(size_t offset) const { return "src/" + path + ":" + std::to_string(LineOf(offset)); }
};

std::string BlankComments(const std::string& text) {
    std::string code = text;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '"' || code[i] == '\'') {
            const char quote = code[i];
            for (++i; i < code.size() && code[i] != quote; ++i)
                if (code[i] == '\\') ++i;
        } else if (code.compare(i, 2, "//") == 0) {
            for (; i < code.size() && code[i] != '\n'; ++i) code[i] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t end = code.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? code.size() : end + 2;
            for (; i < stop; ++i)
                if (code[i] != '\n') code[i] = ' ';
            --i;
        }
    }
    return code;
}

std::vector<Source> Sources() {
    std::vector<Source> sources;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        sources.push_back({fs::relative(entry.path(), kSourceDir).string(), BlankComments(text)});
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return sources;
}

struct Literal {
    size_t offset;
    std::string text;
};

// The string literals of a stretch of code (raw strings are not used in src/).
std::vector<Literal> LiteralsIn(const std::string& code, size_t begin, size_t end) {
    std::vector<Literal> literals;
    for (size_t i = begin; i < end; ++i) {
        if (code[i] == '\'') {
            for (++i; i < end && code[i] != '\''; ++i)
                if (code[i] == '\\') ++i;
        } else if (code[i] == '"') {
            const size_t start = i;
            std::string text;
            for (++i; i < end && code[i] != '"'; ++i) {
                if (code[i] == '\\') ++i;
                text += code[i];
            }
            literals.push_back({start, text});
        }
    }
    return literals;
}

// Where the argument list opened at `open` closes.
size_t CloseOf(const std::string& code, size_t open) {
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i) {
        if (code[i] == '"' || code[i] == '\'') {
            const char quote = code[i];
            for (++i; i < code.size() && code[i] != quote; ++i)
                if (code[i] == '\\') ++i;
        } else if (code[i] == '(') {
            ++depth;
        } else if (code[i] == ')' && --depth == 0) {
            return i;
        }
    }
    return code.size();
}

bool InsideLiteral(const std::string& code, size_t offset) {
    const size_t lineStart = code.rfind('\n', offset);
    bool inside = false;
    for (size_t i = lineStart == std::string::npos ? 0 : lineStart + 1; i < offset; ++i) {
        if (code[i] == '\\' && inside)
            ++i;
        else if (code[i] == '"')
            inside = !inside;
    }
    return inside;
}

// The literals handed to calls of the named functions (a name standing as a whole word before
// its opening parenthesis), outside the list file: each one
// "src/<file>:<line>: <call>(... \"<literal>\" ...)". A literal given to XmlAttr inside the
// arguments is an attribute's key (the name then comes from a content file) and is let be.
std::vector<std::string> LiteralsHandedTo(const std::vector<Source>& sources, const std::vector<std::string>& calls,
                                          const std::string& list) {
    std::vector<std::string> found;
    const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (const Source& source : sources) {
        if (source.path == list) continue;
        const std::string& code = source.code;
        for (const std::string& call : calls) {
            for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
                if ((at > 0 && wordChar(code[at - 1])) || InsideLiteral(code, at)) continue;
                const size_t open = code.find_first_not_of(" \t\n", at + call.size());
                if (open == std::string::npos || code[open] != '(') continue;
                const size_t close = CloseOf(code, open);
                for (const Literal& literal : LiteralsIn(code, open, close)) {
                    const size_t keyAt = code.rfind("XmlAttr(", literal.offset);
                    if (keyAt != std::string::npos && keyAt > open && CloseOf(code, keyAt + 7) > literal.offset)
                        continue;
                    found.push_back(source.Where(at) + ": " + call + "(... \"" + literal.text + "\" ...)");
                }
            }
        }
    }
    return found;
}

// Every sound name the code asks for, from the list.
std::vector<std::string> ListedSounds() {
    std::vector<std::string> names(Sounds::kAll.begin(), Sounds::kAll.end());
    for (const Sounds::Numbered& family : Sounds::kAllNumbered)
        for (int n = 1; n <= family.count; ++n) names.push_back(family(n));
    for (const char* list : Sounds::kAllLists)
        for (const std::string& name : Split(list)) names.push_back(name);
    return names;
}

// Every sound the code names ships as audio/<name>.ogg.
TEST(CodeNames, EverySoundTheCodeAsksForShips) {
    std::vector<std::string> failures;
    const std::vector<std::string> names = ListedSounds();
    for (const std::string& name : names) {
        const std::string file = "audio/" + name + ".ogg";
        if (!fs::is_regular_file(kGameDir / file))
            failures.push_back("sound \"" + name + "\" (src/" + kSoundList + "): " + file + " does not ship");
    }
    EXPECT_GT(names.size(), 70u);
    EXPECT_TRUE(failures.empty()) << Lines(failures);
}

// No sound call is handed a name of its own, and no shipped sound's name is written outside
// the list (so a name kept in a variable or a table comes from the list too).
TEST(CodeNames, NoSoundIsNamedOutsideTheList) {
    const std::vector<Source> sources = Sources();
    ASSERT_GT(sources.size(), 100u);
    const std::vector<std::string> calls = {
        "PlaySound",      "PlayEffect",          "PlayVoice",         "FadeInSound",       "PlayAmbient",
        "StopSound",      "IsSoundPlaying",      "CountPlayingSound", "PreloadSound",      "UnloadSound",
        "QueuePlaySound", "MakePlaySoundAction", "PlaySoundByName",   "ChangeMusic",       "PlayMusic",
        "FadeInMusic",    "DecodeAhead",         "PlayRandomMusic",   "PlayRandomAmbients"};
    std::vector<std::string> failures = LiteralsHandedTo(sources, calls, kSoundList);
    for (std::string& failure : failures) failure += ": a sound named outside src/" + std::string(kSoundList);

    std::set<std::string> shipped;
    for (const auto& entry : fs::recursive_directory_iterator(kGameDir / "audio"))
        if (entry.path().extension() == ".ogg")
            shipped.insert(fs::relative(entry.path(), kGameDir / "audio").replace_extension().string());
    ASSERT_GT(shipped.size(), 50u);
    for (const Source& source : sources) {
        if (source.path == kSoundList) continue;
        for (const Literal& literal : LiteralsIn(source.code, 0, source.code.size())) {
            if (!shipped.count(literal.text)) continue;
            // A node looked up by name ("bomb" in a help animation) is no sound.
            const size_t before = source.code.find_last_not_of(" \t\n", literal.offset - 1);
            if (before != std::string::npos && before >= 5 && source.code.compare(before - 5, 6, "Child(") == 0)
                continue;
            failures.push_back(source.Where(literal.offset) + ": the sound \"" + literal.text +
                               "\" is written outside src/" + kSoundList);
        }
    }
    std::sort(failures.begin(), failures.end());
    failures.erase(std::unique(failures.begin(), failures.end()), failures.end());
    EXPECT_TRUE(failures.empty()) << Lines(failures);
}

// Every atlas part the code names is in the atlas it is asked of, numbered ones over their
// whole range, and every loose picture it names ships.
TEST(CodeNames, EveryAtlasPartTheCodeAsksForIsInItsAtlas) {
    std::vector<std::string> failures;
    size_t named = 0;
    std::map<std::string, std::set<std::string>> atlases;
    auto need = [&](const char* atlas, const std::string& name) {
        ++named;
        const std::string where = "\"" + name + "\" (src/" + kPartList + "): ";
        if (!atlas) {
            if (!fs::is_regular_file(kGameDir / name)) failures.push_back(where + name + " does not ship");
            return;
        }
        if (!fs::is_regular_file(kGameDir / atlas))
            failures.push_back(where + "its atlas " + atlas + " does not ship");
        else if (!atlases.try_emplace(atlas, PartsOf(atlas)).first->second.count(name))
            failures.push_back(where + atlas + " holds no such part");
    };
    for (const Parts::AtlasList& list : Parts::kAtlases)
        for (const char* part : list.parts) need(list.atlas, part);
    for (const Parts::Family& family : Parts::kFamilies)
        for (int a = family.first0; a <= family.last0; ++a)
            for (int b = family.first1; b <= std::max(family.first1, family.last1); ++b)
                need(family.atlas, family(a, b));
    for (const char* button : Parts::EditorButtons::kAll)
        need(nullptr, std::string(Parts::EditorButtons::kFolder) + button);
    EXPECT_GT(named, 250u);
    EXPECT_TRUE(failures.empty()) << Lines(failures);
}

// No atlas call is handed a part name of its own and no part name ("<name>.png") is written
// outside the list, so a part asked for by a new literal cannot pass unchecked.
TEST(CodeNames, NoAtlasPartIsNamedOutsideTheList) {
    const std::vector<Source> sources = Sources();
    ASSERT_GT(sources.size(), 100u);
    const std::vector<std::string> calls = {"get_part",
                                            "NeedPart",
                                            "SetAtlasFrame",
                                            "AtlasFrameSize",
                                            "SetAtlasImage",
                                            "SetAtlasImageWithPivot",
                                            "SetMinigameAtlasImageWithPivot",
                                            "ShowAtlasPart",
                                            "UiSprite",
                                            "SetRingImage",
                                            "SetPartKeepingPivot",
                                            "LevelBuildMakeSprite",
                                            "CreateMatch3UiSprite",
                                            "MakePart",
                                            "MakePiece",
                                            "NetPiece",
                                            "WirePointMakeSprite"};
    std::vector<std::string> failures = LiteralsHandedTo(sources, calls, kPartList);
    for (std::string& failure : failures) failure += ": an atlas part named outside src/" + std::string(kPartList);
    for (const Source& source : sources) {
        if (source.path == kPartList) continue;
        for (const Literal& literal : LiteralsIn(source.code, 0, source.code.size())) {
            const std::string& text = literal.text;
            if (!text.ends_with(".png") || text.find('/') != std::string::npos) continue;
            // A test of a file's kind names no part.
            if (source.code.rfind("ends_with(", literal.offset) + 10 == literal.offset) continue;
            failures.push_back(source.Where(literal.offset) + ": the part \"" + text + "\" is written outside src/" +
                               kPartList);
        }
    }
    std::sort(failures.begin(), failures.end());
    failures.erase(std::unique(failures.begin(), failures.end()), failures.end());
    EXPECT_TRUE(failures.empty()) << Lines(failures);
}

}  // namespace code_names
