#pragma once
// Particles::Manager: the one particle manager of the program. It knows the emitters of the
// effect files loaded so far (by name), loads "effects/" + name + ".ptc" through the path
// resolver when a name is first asked for, makes running copies of emitters, deletes copies
// by handle and advances every copy by elapsed milliseconds. The drawing side fills its hooks
// (pictures for particle types, textures for changed images, the random seed source);
// without them particles simulate and draw without pictures, which is what headless tests use.
//
// Created on first use; Destroy frees every emitter and copy. A copy is shared between the
// manager and its owner, so an owner that outlives the manager still holds valid memory
// (no longer advanced), and deleting by handle after Destroy does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/particles/ParticleEmitter.h"

namespace Particles {

struct ManagerHooks {
    // The picture of a particle type, asked once when its effect file is loaded.
    std::function<ParticleImage(const ParticleTypeDesc&)> bindImage;
    // A texture made from R, G, B, A pixels (rows packed), for Emitter::ChangeImage.
    std::function<std::optional<ParticleImage>(int width, int height, const std::uint8_t* rgba)> makeImage;
    // Gives back a picture that makeImage made.
    std::function<void(const ParticleImage&)> releaseImage;
    // Seeds of copies in random mode.
    std::function<std::uint32_t()> seed;
    // Reports an effect file that does not read (a line with the file's path). Standard
    // output when not set.
    std::function<void(const std::string&)> report;
};

// How emitters loaded from now on start: loop mode 0 plays once, 1 loops, 2 keeps the file's
// choice; position mode 0 off, 1 on, 2 keeps the file's choice.
struct LoadModes {
    int loop = 2;
    int position = 2;
};

class Manager {
public:
    using Handle = std::uint32_t;

    // The manager, created on first use.
    static Manager& Get();
    // True while it exists.
    static bool Exists();
    // Frees every emitter and copy, then the manager. Later calls of Get make a new one.
    static void Destroy();

    ManagerHooks& Hooks() { return *hooks_; }
    void SetLoadModes(LoadModes modes) { modes_ = modes; }

    // Whether an emitter of that name is known (loaded).
    bool Has(const std::string& name) const;
    // Loads every emitter of "effects/" + name + ".ptc" unless that file was tried before.
    // A missing file is silent; one that does not read is reported with its path. Emitters
    // already known keep their first definition. True when the name is known afterwards.
    bool Load(const std::string& name);
    // Loads the emitters of an effect file given by path (each path once). False when it
    // could not be read or did not parse.
    bool LoadFile(const std::string& path);

    struct Copy {
        Handle handle = 0;
        std::shared_ptr<Emitter> emitter;  // null when the name is unknown
    };
    // A new copy of a known emitter (empty, stopped at its beginning); nothing when unknown.
    Copy MakeCopy(const std::string& name);
    // Deletes a copy; an unknown handle does nothing.
    void DeleteCopy(Handle handle);
    // Deletes a copy when the manager exists (owners call this from their destructors).
    static void DeleteCopyIfAlive(Handle handle);

    // Advances every copy.
    void Update(float milliseconds);
    // Stops every copy (state 0).
    void StopAll();

    int CopyCount() const { return int(copies_.size()); }
    int EmitterCount() const { return int(prototypes_.size()); }

private:
    Manager();
    ~Manager();

    struct Prototype {
        std::shared_ptr<const EmitterDesc> desc;
        std::vector<ParticleImage> images;
    };
    struct Entry {
        Handle handle;
        std::shared_ptr<Emitter> emitter;
    };

    std::shared_ptr<ManagerHooks> hooks_;
    LoadModes modes_;
    std::unordered_map<std::string, Prototype> prototypes_;
    std::set<std::string> triedFiles_;  // a missing or broken file is read only once
    std::vector<Entry> copies_;
    Handle nextHandle_ = 1;
};

}  // namespace Particles
