// soundsynth: renders a sound effect or a music loop described in a small text file and writes
// it as Ogg Vorbis.
//
// Usage: soundsynth <description.txt> <output.ogg>
//
// One command per line ('#' starts a comment line):
//   rate 44100 | channels 1|2 | quality 0.3 (Vorbis VBR, -0.1 to 1) | gain 0.8 (master)
//   length SECONDS | tempo BPM + length_beats BEATS      the length of the sound
//   loop 1             the sound loops: what rings on past the end wraps to the start, so the
//                      file plays seamlessly when repeated
//   seed N             seed of the noise and the random placements
//   echo DELAY FEEDBACK MIX
//   instrument NAME OPTIONS...          a named voice for "notes"
//   notes NAME TOKEN...                 tokens "C4/1", "F#3/0.5", "Bb4+D5/2" (chord), "r/1"
//                                       (rest); durations in beats; each instrument keeps a
//                                       cursor that the tokens advance
//   at NAME BEAT                        moves an instrument's cursor
//   tone START DUR FREQ[:FREQ_END] OPTIONS...     one note in seconds and Hz
//   chirps SEED COUNT START END FMIN FMAX OPTIONS  bird-like phrases at seeded times
// OPTIONS: wave=sine|triangle|square|saw|noise|bell|pluck, gain=, attack=, decay=,
// sustain=, release= (seconds / level), pan= (-1 left .. 1 right), vibrato=RATE:DEPTH
// (depth as a fraction of the pitch), tremolo=RATE:DEPTH, cutoff=HZ[:HZ_END] (low-pass),
// highpass=HZ, legato= (part of a note's length that sounds, notes only), octave=N.
// Everything is computed from the description alone: two runs give identical bytes.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Turns a text description into sound in two stages. Reading parses each line into settings or
// into notes in seconds and Hz, each carrying its own copy of its voice and its own noise seed.
// Writing then mixes the notes into two double buffers, folds or cuts the tail, adds echo, limits
// the result and encodes it. Commands act in file order and see only the settings made above them,
// while rate, echo, gain and loop are read at rendering. Errors travel as exceptions up to main,
// which reports them and deletes the output.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

constexpr double kTau = 6.283185307179586;

// The whole word must be a number: "0.5s" fails because strtod stops at the "s", and an empty word
// fails because nothing was consumed.
double Num(const std::string& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != 0) Fail("bad number '" + s + "'");
    return v;
}

// A single value fills both halves, so "800" gives {800, 800}. Rendering compares the halves to
// tell a steady value from a sweep.
std::pair<double, double> Pair(const std::string& s) {
    size_t colon = s.find(':');
    if (colon == std::string::npos) {
        double v = Num(s);
        return {v, v};
    }
    return {Num(s.substr(0, colon)), Num(s.substr(colon + 1))};
}

// A linear congruential generator whose state wraps at 32 bits. Descriptions sound the same from
// run to run only while these constants and the order of the draws stay as they are.
struct Lcg {
    uint32_t state = 1;
    double Next() {  // 0 .. 1
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits are used because the low bits of such a generator repeat quickly. The
        // result can reach 0 but not 1, so int(Next() * 4) yields 0 to 3.
        return double(state >> 8) / 16777216.0;
    }
};

// The sound settings of a note. Times are in seconds, and a cutoff or highpass of 0 leaves that
// filter out.
struct Voice {
    std::string wave = "sine";
    double gain = 0.5, attack = 0.005, decay = 0.0, sustain = 1.0, release = 0.05, pan = 0.0;
    double vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    double cutoff = 0, cutoffEnd = 0, highpass = 0, legato = 1.0;
    int octave = 0;

    void Set(const std::string& key, const std::string& value) {
        if (key == "wave") {
            static const char* waves[] = {"sine", "triangle", "square", "saw", "noise", "bell", "pluck"};
            if (std::find(std::begin(waves), std::end(waves), value) == std::end(waves)) Fail("unknown wave " + value);
            wave = value;
        } else if (key == "gain")
            gain = Num(value);
        else if (key == "attack")
            attack = std::max(0.0, Num(value));
        else if (key == "decay")
            decay = std::max(0.0, Num(value));
        else if (key == "sustain")
            sustain = Num(value);
        else if (key == "release")
            release = std::max(0.0, Num(value));
        else if (key == "pan")
            pan = std::clamp(Num(value), -1.0, 1.0);
        else if (key == "vibrato")
            std::tie(vibRate, vibDepth) = Pair(value);
        else if (key == "tremolo")
            std::tie(tremRate, tremDepth) = Pair(value);
        else if (key == "cutoff")
            std::tie(cutoff, cutoffEnd) = Pair(value);
        else if (key == "highpass")
            highpass = Num(value);
        else if (key == "legato")
            legato = Num(value);
        else if (key == "octave")
            octave = int(Num(value));
        else
            Fail("unknown option " + key);
    }
};

// One sounding pitch in seconds and Hz, gliding from f0 to f1. The voice is a copy, so redefining
// an instrument later leaves the notes already written alone.
struct Note {
    double start = 0, dur = 0, f0 = 440, f1 = 440;
    Voice voice;
    uint32_t seed = 1;
};

// Collects settings and notes in Read, then renders and encodes them in Write. Write depends on
// the positive length that Read has checked.
class Synth {
public:
    void Read(std::istream& in, const std::string& source) {
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#') continue;
            std::istringstream ls(line);
            std::vector<std::string> t;
            std::string w;
            while (ls >> w) t.push_back(w);
            try {
                Command(t);
            } catch (const std::exception& e) {
                // Adds the file and line to whatever Command threw, so the parsing helpers need
                // not know where they are.
                Fail(source + ":" + std::to_string(lineNo) + ": " + e.what());
            }
        }
        if (length_ <= 0) Fail(source + ": no length");
    }

    void Write(const std::string& path) {
        // Rounded to the nearest frame, since for a loop this count is also the repeat period: 1.5
        // s at 44100 gives 66150 frames.
        size_t frames = size_t(std::llround(length_ * rate_));
        std::vector<float> left, right;
        Render(frames, left, right);
        Encode(path, frames, left, right);
    }

private:
    // Applies the KEY=VALUE words from index "from" on. A word without "=" goes to rest, or is an
    // error when rest is null.
    static void Options(const std::vector<std::string>& t, size_t from, Voice& v, std::vector<std::string>* rest) {
        for (size_t i = from; i < t.size(); ++i) {
            size_t eq = t[i].find('=');
            if (eq == std::string::npos) {
                if (!rest) Fail("unexpected '" + t[i] + "'");
                rest->push_back(t[i]);
                continue;
            }
            v.Set(t[i].substr(0, eq), t[i].substr(eq + 1));
        }
    }

    static double NoteFrequency(const std::string& name, int octaveShift) {
        static const std::map<char, int> semis = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                  {'G', 7}, {'A', 9}, {'B', 11}};
        if (name.empty() || !semis.count(name[0])) Fail("bad note " + name);
        int semi = semis.at(name[0]);
        size_t i = 1;
        if (i < name.size() && name[i] == '#') {
            ++semi;
            ++i;
        } else if (i < name.size() && name[i] == 'b') {
            --semi;
            ++i;
        }
        if (i >= name.size()) Fail("bad note " + name);
        int octave = int(Num(name.substr(i))) + octaveShift;
        // MIDI numbering, where A4 is 69 and sounds at 440 Hz. "Bb4" gives 5 * 12 + 10 = 70, about
        // 466.2 Hz. "Cb4" has semitone -1 and gives 59, which is B3, so an accidental may cross
        // the octave without special care.
        int midi = (octave + 1) * 12 + semi;
        return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    }

    void Command(const std::vector<std::string>& t) {
        const std::string& c = t[0];
        auto need = [&](size_t n) {
            // t[0] is the command itself, hence the one extra word.
            if (t.size() < n + 1) Fail(c + " needs " + std::to_string(n) + " values");
        };
        if (c == "rate") {
            need(1);
            rate_ = int(Num(t[1]));
            if (rate_ < 8000 || rate_ > 96000) Fail("bad rate");
        } else if (c == "channels") {
            need(1);
            channels_ = int(Num(t[1]));
            if (channels_ != 1 && channels_ != 2) Fail("channels must be 1 or 2");
        } else if (c == "quality") {
            need(1);
            quality_ = float(Num(t[1]));
        } else if (c == "gain") {
            need(1);
            master_ = Num(t[1]);
        } else if (c == "length") {
            need(1);
            length_ = Num(t[1]);
        } else if (c == "tempo") {
            need(1);
            // Seconds per beat: 120 BPM gives 0.5. Notes and lengths are converted as they are
            // read, so a tempo change affects only the lines below it.
            beat_ = 60.0 / Num(t[1]);
        } else if (c == "length_beats") {
            need(1);
            length_ = Num(t[1]) * beat_;
        } else if (c == "loop") {
            need(1);
            loop_ = Num(t[1]) != 0;
        } else if (c == "seed") {
            need(1);
            // Restarts the sequence for the notes that follow. Those above have already drawn
            // their seeds.
            rng_.state = uint32_t(Num(t[1]));
        } else if (c == "echo") {
            need(3);
            echoDelay_ = Num(t[1]);
            // Kept below 1 so that each pass round the echo path gets quieter instead of building
            // up.
            echoFeedback_ = std::clamp(Num(t[2]), 0.0, 0.95);
            echoMix_ = Num(t[3]);
        } else if (c == "instrument") {
            need(1);
            Voice v;
            Options(t, 2, v, nullptr);
            instruments_[t[1]] = v;
            // Defining a name again also puts its cursor back to beat 0.
            cursors_[t[1]] = 0;
        } else if (c == "at") {
            need(2);
            // Called for its check alone: indexing cursors_ with an unknown name would silently
            // create an entry.
            Instrument(t[1]);
            cursors_[t[1]] = Num(t[2]);
        } else if (c == "notes") {
            need(1);
            const Voice& v = Instrument(t[1]);
            // A reference, so advancing it moves the stored cursor and a later "notes" line for
            // this instrument carries on from there.
            double& cursor = cursors_[t[1]];
            for (size_t i = 2; i < t.size(); ++i) {
                size_t slash = t[i].find('/');
                if (slash == std::string::npos) Fail("note '" + t[i] + "' needs /BEATS");
                double beats = Num(t[i].substr(slash + 1));
                std::string pitches = t[i].substr(0, slash);
                if (pitches != "r") {
                    std::stringstream ps(pitches);
                    std::string p;
                    while (std::getline(ps, p, '+')) {
                        Note n;
                        n.start = cursor * beat_;
                        // Legato shortens the sounding part only, while the cursor moves by the
                        // full beats. At 120 BPM, "C4/1" with legato 0.5 sounds for 0.25 s and the
                        // next token starts 0.5 s later.
                        n.dur = beats * beat_ * v.legato;
                        n.f0 = n.f1 = NoteFrequency(p, v.octave);
                        n.voice = v;
                        n.seed = NextSeed();
                        notes_.push_back(n);
                    }
                }
                // Advanced once per token, after the whole chord, so the pitches joined by "+"
                // start together. A rest only gets this far.
                cursor += beats;
            }
        } else if (c == "tone") {
            need(3);
            Note n;
            n.start = Num(t[1]);
            n.dur = Num(t[2]);
            std::tie(n.f0, n.f1) = Pair(t[3]);
            Options(t, 4, n.voice, nullptr);
            n.seed = NextSeed();
            notes_.push_back(n);
        } else if (c == "chirps") {
            need(6);
            // The phrases have a generator of their own, so their timing and pitch do not depend
            // on the lines above. The noise seeds still come from the shared one.
            Lcg r{uint32_t(Num(t[1]))};
            int count = int(Num(t[2]));
            double start = Num(t[3]), end = Num(t[4]), fmin = Num(t[5]), fmax = Num(t[6]);
            Voice v;
            Options(t, 7, v, nullptr);
            for (int i = 0; i < count; ++i) {
                double at = start + r.Next() * (end - start);
                // Two to five calls per phrase.
                int calls = 2 + int(r.Next() * 4);
                double base = fmin + r.Next() * (fmax - fmin);
                for (int k = 0; k < calls; ++k) {
                    Note n;
                    n.voice = v;
                    n.start = at;
                    n.dur = 0.04 + r.Next() * 0.06;
                    bool up = r.Next() < 0.5;
                    // A rising call runs from 0.8 to 1.2 of the base, a falling one from 1.15 to
                    // 0.75. With a base of 3000 Hz that is 2400 to 3600 or 3450 to 2250.
                    n.f0 = base * (up ? 0.8 : 1.15);
                    n.f1 = base * (up ? 1.2 : 0.75);
                    n.voice.gain = v.gain * (0.6 + 0.4 * r.Next());
                    n.voice.pan = r.Next() * 1.2 - 0.6;
                    n.seed = NextSeed();
                    notes_.push_back(n);
                    // The next call begins 30 to 80 ms after this one ends, so a phrase begun near
                    // the end time can run past it.
                    at += n.dur + 0.03 + r.Next() * 0.05;
                }
            }
        } else {
            Fail("unknown command " + c);
        }
    }

    const Voice& Instrument(const std::string& name) {
        auto it = instruments_.find(name);
        if (it == instruments_.end()) Fail("unknown instrument " + name);
        return it->second;
    }

    // Setting the lowest bit keeps the seed odd and so never zero.
    uint32_t NextSeed() { return uint32_t(rng_.Next() * 4294967295.0) | 1u; }

    enum class Wave { Sine, Triangle, Square, Saw, Noise, Bell, Pluck };

    // Done once per note so that the sample loop need not compare strings. Set has refused unknown
    // names, so what falls through is "sine".
    static Wave WaveOf(const std::string& name) {
        if (name == "triangle") return Wave::Triangle;
        if (name == "square") return Wave::Square;
        if (name == "saw") return Wave::Saw;
        if (name == "noise") return Wave::Noise;
        if (name == "bell") return Wave::Bell;
        if (name == "pluck") return Wave::Pluck;
        return Wave::Sine;
    }

    // phase runs 0..1 per period; bellPhase keeps the bell's inharmonic partials continuous.
    static double Oscillator(Wave wave, double phase, double bellPhase, Lcg& noise) {
        switch (wave) {
            case Wave::Sine:
                return std::sin(kTau * phase);
            case Wave::Triangle:
                // Starts at -1, crosses 0 at phase 0.25, peaks at 1 at 0.5 and comes back.
                return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
            case Wave::Square:
                // The tanh rounds the edges of the square, and dividing by tanh(3) brings its
                // peaks back to 1.
                return std::tanh(3.0 * std::sin(kTau * phase)) / std::tanh(3.0);
            case Wave::Saw: {
                double sum = 0;
                // Eight harmonics instead of a sharp ramp limit aliasing: at 44100 Hz the highest
                // stays below half the rate up to a pitch of about 2750 Hz. The factor 0.55 brings
                // the peak to about 0.92.
                for (int k = 1; k <= 8; ++k) sum += std::sin(kTau * phase * k) / k;
                return sum * 0.55;
            }
            case Wave::Bell:  // inharmonic partials of a small bell
                return 0.6 * std::sin(kTau * bellPhase) + 0.25 * std::sin(kTau * bellPhase * 2.76) +
                       0.15 * std::sin(kTau * bellPhase * 5.4);
            default:
                return noise.Next() * 2 - 1;
        }
    }

    // The level at t seconds into the note: a linear attack, an exponential fall towards sustain
    // with decay as its time constant, then a linear release.
    double Envelope(const Voice& v, double t, double dur) const {
        auto held = [&](double x) {
            if (x < v.attack) return v.attack > 0 ? x / v.attack : 1.0;
            double after = x - v.attack;
            if (v.decay <= 0) return v.sustain;
            return v.sustain + (1.0 - v.sustain) * std::exp(-after / v.decay);
        };
        if (t < dur) return held(t);
        if (v.release <= 0) return 0;
        double r = 1.0 - (t - dur) / v.release;
        // The release starts from the level reached at dur, so a note shorter than its attack does
        // not jump. With attack 0.1, dur 0.05 and release 0.05, it lets go at 0.5 and is at 0.25
        // by t = 0.075.
        return r > 0 ? held(dur) * r : 0;
    }

    void Render(size_t frames, std::vector<float>& left, std::vector<float>& right) {
        // Notes may ring on past the end: render into a longer buffer, then wrap or cut.
        double maxEnd = length_;
        for (const Note& n : notes_)
            maxEnd = std::max(maxEnd, n.start + n.dur + n.voice.release + (n.voice.wave == "pluck" ? 1.0 : 0.0));
        // At least as long as the sound itself, because maxEnd starts from length_. The later
        // resize therefore only ever cuts.
        size_t total = size_t(std::ceil(maxEnd * rate_)) + 1;
        std::vector<double> L(total, 0.0), R(total, 0.0);
        const double dt = 1.0 / rate_;
        for (const Note& n : notes_) {
            const Voice& v = n.voice;
            Lcg noise{n.seed};
            size_t first = size_t(std::max(0.0, n.start) * rate_);
            double span = n.dur + v.release;
            size_t count = size_t(span * rate_) + 1;
            // Equal-power panning over a quarter circle: -1 gives (1, 0), 0 gives about 0.707 on
            // both sides and 1 gives (0, 1). The squares add up to 1, so the loudness holds across
            // the field.
            double lg = std::cos((v.pan + 1) * kTau / 8), rg = std::sin((v.pan + 1) * kTau / 8);
            double phase = 0, bellPhase = 0, lp = 0, hpIn = 0, hpOut = 0;
            const Wave wave = WaveOf(v.wave);
            const bool sweep = n.f0 != n.f1, cutoffSweep = v.cutoff != v.cutoffEnd;
            // Coefficient of a one-pole low-pass: the share of the distance to the input covered
            // per sample.
            double lpA = v.cutoff > 0 ? 1.0 - std::exp(-kTau * v.cutoff * dt) : 0.0;
            const double hpA = 1.0 / (1.0 + kTau * v.highpass * dt);
            // Plucked strings: a noise burst circulating in a damped delay line.
            std::vector<double> ks;
            size_t ksAt = 0;
            if (wave == Wave::Pluck) {
                // The line holds one period: 440 Hz at 44100 gives 100 samples. That length fixes
                // the pitch, so glide and vibrato do not reach a pluck. The 20 Hz floor bounds the
                // size, and two samples are the least that can be averaged.
                ks.resize(std::max<size_t>(2, size_t(rate_ / std::max(20.0, n.f0))));
                for (double& s : ks) s = noise.Next() * 2 - 1;
                // Leaves room for the fade, which lasts at least 10 ms even with a shorter
                // release. The second matches the one added to maxEnd above.
                count += size_t(rate_);
            }
            for (size_t i = 0; i < count && first + i < total; ++i) {
                double t = double(i) * dt;
                double env = wave == Wave::Pluck
                                 ? (t < n.dur ? 1.0 : std::max(0.0, 1 - (t - n.dur) / std::max(v.release, 0.01)))
                                 : Envelope(v, t, n.dur);
                // Silence ends the note only after dur. Before that the level may be 0 for a
                // while, as on the first sample of an attack.
                if (env <= 0 && t > n.dur) break;
                // Progress through the note from 0 to 1, held at 1 during the release so that
                // pitch and cutoff stay at their end values. The small floor avoids dividing by
                // zero for a note of no length.
                double k = std::min(1.0, t / std::max(n.dur, 1e-6));
                // Glides by equal ratios, which the ear hears as even: 440 to 880 Hz passes 622 at
                // the halfway point. Both ends must be above zero.
                double f = sweep ? n.f0 * std::pow(n.f1 / n.f0, k) : n.f0;
                if (v.vibDepth > 0) f *= 1.0 + v.vibDepth * std::sin(kTau * v.vibRate * t);
                double s;
                if (wave == Wave::Pluck) {
                    size_t next = (ksAt + 1) % ks.size();
                    s = ks[ksAt];
                    // Averaging neighbours dulls the high partials first, as on a real string.
                    // Using 0.498 instead of one half makes even the lowest content lose 0.4
                    // percent per round.
                    ks[ksAt] = 0.498 * (ks[ksAt] + ks[next]);
                    ksAt = next;
                } else {
                    s = Oscillator(wave, phase, bellPhase, noise);
                    // Phase is summed step by step, not computed as f * t, so a changing pitch
                    // bends the wave without jumps.
                    phase += f * dt;
                    phase -= std::floor(phase);
                    bellPhase += f * dt;
                    if (bellPhase >= 50.0)  // 2.76 and 5.4 times 50 are whole cycles
                        bellPhase -= 50.0;
                }
                if (v.cutoff > 0) {
                    // The cutoff also moves by equal ratios: 400:1600 is at 800 halfway. It is
                    // recomputed per sample only when it sweeps.
                    if (cutoffSweep) lpA = 1.0 - std::exp(-kTau * v.cutoff * std::pow(v.cutoffEnd / v.cutoff, k) * dt);
                    lp += lpA * (s - lp);
                    s = lp;
                }
                if (v.highpass > 0) {
                    // Passes changes and lets a constant input die away. It needs the previous
                    // input, so hpIn is updated only afterwards.
                    hpOut = hpA * (hpOut + s - hpIn);
                    hpIn = s;
                    s = hpOut;
                }
                // Swings between full level and 1 - depth, starting at full: a depth of 0.4 moves
                // between 1.0 and 0.6.
                if (v.tremDepth > 0) s *= 1.0 - v.tremDepth * 0.5 * (1 - std::cos(kTau * v.tremRate * t));
                s *= env * v.gain;
                L[first + i] += s * lg;
                R[first + i] += s * rg;
            }
        }
        if (loop_)
            for (size_t i = frames; i < total; ++i) {
                // A tail longer than the loop folds over more than once: with 1000 frames, sample
                // 2300 lands on 300. Targets lie below frames and sources at or above it, so no
                // folded sample is folded again.
                L[i % frames] += L[i];
                R[i % frames] += R[i];
            }
        L.resize(frames);
        R.resize(frames);
        if (echoDelay_ > 0 && echoMix_ > 0) {
            size_t d = std::max<size_t>(1, size_t(echoDelay_ * rate_));
            std::vector<double> el(frames, 0.0), er(frames, 0.0);
            // Two passes over a loop let the echoes of its end continue into its start.
            int passes = loop_ ? 2 : 1;
            for (int pass = 0; pass < passes; ++pass)
                for (size_t i = 0; i < frames; ++i) {
                    // In a one-shot sound nothing has echoed yet during the first d frames. A loop
                    // looks back into its own end instead.
                    if (i < d && !loop_) continue;
                    // Adding frames first keeps the unsigned subtraction from going below zero: i
                    // = 2, d = 5, frames = 100 gives 97.
                    size_t j = (i + frames - d) % frames;
                    // Ping-pong: each echo lands on the other side.
                    el[i] = (R[j] + er[j]) * echoFeedback_;
                    // Assigned, not added, so the second pass replaces the first instead of
                    // doubling it. Feedback scales the first echo too: with feedback 0.5 and mix
                    // 0.4, a click of 1 on the left returns as 0.2 on the right, then 0.1 on the
                    // left.
                    er[i] = (L[j] + el[j]) * echoFeedback_;
                }
            // Mixed in only now, because the passes above need L and R still dry.
            for (size_t i = 0; i < frames; ++i) {
                L[i] += el[i] * echoMix_;
                R[i] += er[i] * echoMix_;
            }
        }
        left.resize(frames);
        right.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            // Soft limiter: gentle above 0.8, never past full scale.
            auto limit = [&](double x) {
                x *= master_;
                // The curve meets the straight part at 0.8 with the same slope, so there is no
                // kink. An input of 1.0 comes out at about 0.95.
                return float(std::fabs(x) < 0.8 ? x
                                                : std::copysign(0.8 + 0.2 * std::tanh((std::fabs(x) - 0.8) / 0.2), x));
            };
            if (channels_ == 1) {
                // A centred note has 0.707 on each side, so the scaled sum gives back its own
                // gain.
                left[i] = limit((L[i] + R[i]) * 0.7071);
            } else {
                left[i] = limit(L[i]);
                right[i] = limit(R[i]);
            }
        }
        if (!loop_ && frames > 0) {  // no click at the end of an effect: 5 ms fade-out
            // That is 220 samples at 44100, or the whole sound if it is shorter. The loop below
            // counts back from the last sample, which becomes exactly 0. A loop is left out
            // because the fade would be heard at its seam.
            size_t fade = std::min(frames, size_t(rate_ / 200));
            for (size_t i = 0; i < fade; ++i) {
                float g = float(i) / float(fade);
                left[frames - 1 - i] *= g;
                right[frames - 1 - i] *= g;
            }
        }
    }

    void Encode(const std::string& path, size_t frames, const std::vector<float>& left,
                const std::vector<float>& right) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) Fail("cannot write " + path);
        vorbis_info vi;
        vorbis_info_init(&vi);
        // Decides whether this mix of channels, rate and quality can be encoded. Only vi exists at
        // this point, so it alone is cleared before failing.
        if (vorbis_encode_init_vbr(&vi, channels_, rate_, quality_) != 0) {
            std::fclose(f);
            vorbis_info_clear(&vi);
            Fail("the encoder refused the settings");
        }
        vorbis_comment vc;
        vorbis_comment_init(&vc);
        vorbis_dsp_state vd;
        vorbis_block vb;
        vorbis_analysis_init(&vd, &vi);
        vorbis_block_init(&vd, &vb);
        ogg_stream_state os;
        ogg_stream_init(&os, 0x53544E52);  // fixed serial number: identical files per run
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        // A decoder needs the three headers first and in this order. The flush after them closes
        // their page, so audio starts on a new one.
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        ogg_page og;
        bool ok = true;
        auto writePage = [&](const ogg_page& page) {
            // After one failed write the rest are skipped, but encoding runs on to the end so that
            // the cleanup below is reached.
            ok = ok && std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len);
            ok = ok && std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
        };
        while (ogg_stream_flush(&os, &og)) writePage(og);
        const size_t block = 1024;
        size_t at = 0;
        bool eos = false;
        while (!eos) {
            size_t n = std::min(block, frames - at);
            if (n == 0) {
                // Writing zero samples tells the encoder that the input is over, which lets it
                // release its last blocks and mark the final packet.
                vorbis_analysis_wrote(&vd, 0);
            } else {
                float** buf = vorbis_analysis_buffer(&vd, int(n));
                std::memcpy(buf[0], &left[at], n * sizeof(float));
                // The channels are separate arrays in the encoder's buffer, not interleaved. In
                // mono there is no buf[1] to fill.
                if (channels_ == 2) std::memcpy(buf[1], &right[at], n * sizeof(float));
                vorbis_analysis_wrote(&vd, int(n));
                at += n;
            }
            while (vorbis_analysis_blockout(&vd, &vb) == 1) {
                vorbis_analysis(&vb, nullptr);
                vorbis_bitrate_addblock(&vb);
                ogg_packet op;
                while (vorbis_bitrate_flushpacket(&vd, &op)) {
                    ogg_stream_packetin(&os, &op);
                    // Gives out a page only once enough data has gathered, so small remainders
                    // wait for later packets.
                    while (ogg_stream_pageout(&os, &og)) {
                        writePage(og);
                        if (ogg_page_eos(&og)) eos = true;
                    }
                }
            }
            if (n == 0 && !eos) {
                while (ogg_stream_flush(&os, &og)) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
                // Ends the loop even if no page carried the end mark. With the input used up, n
                // would stay 0 and the loop would not finish.
                eos = true;
            }
        }
        // Cleared in reverse order of setup, with vi last because the encoder state refers to it.
        ogg_stream_clear(&os);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
        // fclose stands first so that it runs even after a failed write. Its result counts because
        // buffered data may only reach the disk here.
        ok = std::fclose(f) == 0 && ok;
        if (!ok) Fail("cannot write " + path);
    }

    int rate_ = 44100, channels_ = 1;
    float quality_ = 0.3f;
    // A length of 0 means none was given, which Read rejects. The default beat of 0.5 s is 120
    // BPM.
    double master_ = 1.0, length_ = 0, beat_ = 0.5;
    bool loop_ = false;
    double echoDelay_ = 0, echoFeedback_ = 0, echoMix_ = 0;
    Lcg rng_;
    std::map<std::string, Voice> instruments_;
    // Positions in beats, kept per instrument so that parts written one after another can sound
    // together.
    std::map<std::string, double> cursors_;
    std::vector<Note> notes_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundsynth <description.txt> <output.ogg>\n");
        // Wrong usage returns 2, any other failure 1.
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "soundsynth: cannot open %s\n", argv[1]);
        return 1;
    }
    try {
        Synth s;
        s.Read(in, argv[1]);
        s.Write(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundsynth: %s\n", e.what());
        // Leaves no half-written file behind. It also runs when the description has an error, so
        // output from an earlier run is removed as well.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
