// voicegen: renders a murmur for every voice-over the dialogs speak, so the dialogs play with
// voices before real ones are recorded.
//
// Usage: voicegen <content folder> <soundsynth> <description folder> <output folder>
//
// Reads the text list and "Data/Dialogs.xml" from the content folder, walks every dialog as
// the dialog viewer counts its phrases (ListDialogVoices) and, for each voice name, writes a
// soundsynth description "<description folder>/DIALOGS.<name>.txt" and renders it to
// "<output folder>/DIALOGS.<name>.ogg": syllables by the text's words, pitch and timbre by
// the speaker. "Woof" and "Woof2" are barks. The cut scenes ("Data/CutScenes/*") speak too:
// every subtitle gets "<output folder>/CUTSCENES.<name>.ogg", the narrator's murmur of its
// text "CUTSCENES.<name>". "voices.list" in the output folder lists the names. A name that
// cannot be a file name is reported and skipped.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/DialogTable.h"
#include "app/GameDatabase.h"
#include "core/ResourceXml.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "story/dialogs/DialogVoices.h"

namespace {

// Turns voice names and texts into soundsynth descriptions and runs the synthesizer on them, one
// child process at a time. main fixes its paths, enters the content folder, loads the texts and
// the dialog table, and gathers voices into maps keyed by name, so the order is stable and a
// repeated name within a map is rendered once. Murmur and Bark only build description text; Run
// does the rendering. Random values derive from the voice name, so the same input gives the same
// descriptions.
struct VoiceColour {
    double pitch;      // Hz of a plain syllable
    const char* wave;  // soundsynth wave
    double cutoff;     // low-pass of the voice
};

// Speakers match exactly, case included; any other, such as NARRATOR, gets the last colour.
VoiceColour ColourOf(const std::wstring& speaker) {
    if (speaker == L"YSOLDE") return {235.0, "triangle", 2600.0};
    if (speaker == L"QOREN") return {138.0, "saw", 1500.0};
    if (speaker == L"BRAM") return {104.0, "square", 1100.0};
    return {175.0, "triangle", 2000.0};
}

// FNV-1a taken over whole characters instead of bytes, wrapping at 32 bits. Murmur draws both its
// random sequence and its seed from this, so a change here alters the murmurs.
uint32_t Hash(const std::wstring& s) {
    uint32_t h = 2166136261u;
    for (wchar_t c : s) h = (h ^ static_cast<uint32_t>(c)) * 16777619u;
    return h;
}

std::string Murmur(const DialogVoiceLine& line, const char* group = "DIALOGS") {
    const VoiceColour colour = ColourOf(line.speaker);
    // Seeded by the name, not the text, so rewording a line keeps its random sequence.
    uint32_t state = Hash(line.name) | 1u;
    auto random = [&state] {  // 0 .. 1
        // A linear congruential step that relies on unsigned wrap-around. The weak low 8 bits are
        // dropped; the other 24, divided by 2^24, give a value from 0 up to but not including 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    };
    std::ostringstream tones;
    tones.setf(std::ios::fixed);
    tones.precision(3);
    double t = 0.05;
    constexpr double kLongest = 8.0;
    std::wstring word;
    auto speakWord = [&](wchar_t after) {
        if (word.empty()) return;
        // One syllable per three characters, rounded up and capped at 4: 7 characters give 9 / 3 =
        // 3.
        const int syllables = std::clamp(static_cast<int>(word.size() + 2) / 3, 1, 4);
        for (int s = 0; s < syllables && t < kLongest; ++s) {
            // Each draw has its own statement, which fixes the order in which the sequence is
            // used. With a pitch of 138, f0 lies between 124.2 and 158.7, and f1 between 0.92 and
            // 1.04 times f0, so most syllables fall.
            const double length = 0.10 + 0.06 * random();
            const double f0 = colour.pitch * (0.9 + 0.25 * random());
            const double f1 = f0 * (0.92 + 0.12 * random());
            tones << "tone " << t << ' ' << length << ' ' << f0 << ':' << f1 << " wave=" << colour.wave
                  << " gain=0.22 attack=0.02 decay=0.05 sustain=0.8 release=0.05 vibrato=5:0.01 cutoff="
                  << colour.cutoff << '\n';
            t += length + 0.015;
        }
        // The pause depends only on the character that ended the word. In "Yes, sir" the comma
        // adds 0.14, and the space after it finds an empty word and adds nothing.
        t += (after == L'.' || after == L'!' || after == L'?') ? 0.30 : (after == L',' ? 0.14 : 0.06);
        word.clear();
    };
    for (wchar_t c : line.text) {
        if (std::iswalnum(static_cast<wint_t>(c)) || c == L'\'')
            word += c;
        else
            speakWord(c);
    }
    // Speaks a last word that no punctuation closed; after "Go!" the word is already empty and
    // this does nothing.
    speakWord(L'.');
    std::ostringstream out;
    // t can pass kLongest through pauses, hence the min: the length stays between 0.6 and 8.2. An
    // empty text has no tones and gets 0.6.
    out << "# The murmur of " << Core::WideToUtf8(line.speaker) << " for VO/" << group << '.'
        << Core::WideToUtf8(line.name) << "\nlength " << std::max(0.6, std::min(t, kLongest) + 0.2)
        << "\nquality 0.2\nseed " << (Hash(line.name) % 1000) << '\n'
        << tones.str();
    return out.str();
}

// Two barks 0.32 apart, each a tone falling to 60% of its pitch (470 to 282) with a shorter noise
// burst on top.
std::string Bark(const std::wstring& name) {
    const double pitch = name == L"Woof2" ? 560.0 : 470.0;
    std::ostringstream out;
    out << "# A dog's bark for VO/DIALOGS." << Core::WideToUtf8(name) << "\nlength 1.0\nquality 0.3\nseed 21\n";
    for (double start : {0.0, 0.32}) {
        out << "tone " << start << " 0.14 " << pitch << ':' << pitch * 0.6
            << " wave=saw gain=0.45 attack=0.005 decay=0.08 sustain=0.4 release=0.08 cutoff=1800\n";
        out << "tone " << start
            << " 0.10 1 wave=noise gain=0.25 attack=0.003 decay=0.06 sustain=0.2 release=0.05 "
               "cutoff=2500 highpass=300\n";
    }
    return out.str();
}

// The subtitles of every cut-scene file, by name (the narrator speaks them).
std::map<std::wstring, DialogVoiceLine> ListCutSceneVoices() {
    std::map<std::wstring, DialogVoiceLine> voices;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // The path is relative, so main must have entered the content folder first. With the error
    // code, a folder that cannot be opened yields no files instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("Data/CutScenes", ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified. Sorting settles which file wins when two share a subtitle
    // name: the later one overwrites.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // rapidxml nodes point into the parsed buffer, so it must live as long as the document is
        // used.
        std::vector<char> buffer;
        rapidxml::xml_document<> doc;
        if (!Core::ReadXmlListFile(buffer, doc, file.string())) continue;
        rapidxml::xml_node<>* frames = doc.first_node("Frames");
        for (auto* frame = frames ? frames->first_node() : nullptr; frame; frame = frame->next_sibling()) {
            rapidxml::xml_node<>* subs = frame->first_node("subs");
            for (auto* sub = subs ? subs->first_node() : nullptr; sub; sub = sub->next_sibling()) {
                const std::wstring name = Core::Utf8ToWide(Core::XmlAttr(sub, "name"));
                if (name.empty()) continue;
                voices[name] = {name, L"NARRATOR", Core::GetTextById(L"CUTSCENES." + name)};
            }
        }
    }
    return voices;
}

// Succeeds only if the child exits normally with 0; a failed fork, a signal or any other exit code
// gives false. No shell is involved, so spaces in paths need no quoting.
bool Run(const std::string& program, const std::string& in, const std::string& out) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), in.c_str(), out.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit keeps the child from running the parent's exit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: voicegen <content folder> <soundsynth> <description folder> <output folder>\n");
        return 2;
    }
    // These must become absolute before current_path changes, or relative arguments would resolve
    // inside the content folder.
    const std::filesystem::path descriptions = std::filesystem::absolute(argv[3]);
    const std::filesystem::path output = std::filesystem::absolute(argv[4]);
    const std::string soundsynth = std::filesystem::absolute(argv[2]).string();
    std::filesystem::create_directories(descriptions);
    std::filesystem::create_directories(output);
    std::filesystem::current_path(argv[1]);
    Core::LoadTextList("");
    LoadDialogTable();

    std::vector<std::wstring> ids;
    for (const auto& [id, entry] : g_GameDatabase().Dialogs) ids.push_back(id);
    // emplace below keeps the first line found for a name, so sorted ids make that choice
    // repeatable.
    std::sort(ids.begin(), ids.end());
    std::map<std::wstring, DialogVoiceLine> voices;
    for (const std::wstring& id : ids)
        for (DialogVoiceLine& line : ListDialogVoices(id)) voices.emplace(line.name, std::move(line));

    // Written under a temporary name, so an existing voices.list stays intact until the run
    // succeeds.
    std::ofstream list(output / "voices.list.new");
    int failures = 0;
    for (const auto& [name, line] : voices) {
        if (!IsSafeVoiceName(name)) {
            std::fprintf(stderr, "voicegen: the voice name \"%s\" cannot be a file name; skipped\n",
                         Core::WideToUtf8(name).c_str());
            continue;
        }
        const std::string base = "DIALOGS." + Core::WideToUtf8(name);
        const std::filesystem::path desc = descriptions / (base + ".txt");
        {
            // The inner scope closes the file, flushing the description before soundsynth reads
            // it.
            std::ofstream file(desc);
            file << ((name == L"Woof" || name == L"Woof2") ? Bark(name) : Murmur(line));
        }
        if (!Run(soundsynth, desc.string(), (output / (base + ".ogg")).string())) {
            std::fprintf(stderr, "voicegen: soundsynth failed on %s\n", desc.string().c_str());
            // A failure does not stop the loop, so one run reports all failing voices; the exit
            // code is settled at the end.
            ++failures;
            continue;
        }
        list << "VO/" << base << '\n';
    }
    const std::map<std::wstring, DialogVoiceLine> cutVoices = ListCutSceneVoices();
    for (const auto& [name, line] : cutVoices) {
        if (!IsSafeVoiceName(name)) {
            std::fprintf(stderr, "voicegen: the subtitle name \"%s\" cannot be a file name; skipped\n",
                         Core::WideToUtf8(name).c_str());
            continue;
        }
        const std::string base = "CUTSCENES." + Core::WideToUtf8(name);
        const std::filesystem::path desc = descriptions / (base + ".txt");
        {
            std::ofstream file(desc);
            // The group only changes the description's heading comment; the random sequence still
            // depends on the name alone.
            file << Murmur(line, "CUTSCENES");
        }
        if (!Run(soundsynth, desc.string(), (output / (base + ".ogg")).string())) {
            std::fprintf(stderr, "voicegen: soundsynth failed on %s\n", desc.string().c_str());
            ++failures;
            continue;
        }
        list << "VO/" << base << '\n';
    }
    // Closed before the rename so that the buffered names are written out first.
    list.close();
    // After any failed render the old voices.list remains and the partial list stays beside it as
    // voices.list.new. Skipped names do not count as failures.
    if (failures) return 1;
    std::filesystem::rename(output / "voices.list.new", output / "voices.list");
    std::printf("voicegen: %zu voice-overs, %zu subtitle voices\n", voices.size(), cutVoices.size());
    return 0;
}
