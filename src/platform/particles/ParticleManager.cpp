#include "platform/particles/ParticleManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/os/Path.h"

namespace Particles {

namespace {

Manager* g_Manager = nullptr;

}  // namespace

Manager::Manager() : hooks_(std::make_shared<ManagerHooks>()) {}

Manager::~Manager() {
    // Copies that their owners still hold stay valid but call no hook of a drawing side that
    // may be gone by now.
    *hooks_ = ManagerHooks{};
}

Manager& Manager::Get() {
    if (!g_Manager) g_Manager = new Manager();
    return *g_Manager;
}

bool Manager::Exists() { return g_Manager != nullptr; }

void Manager::Destroy() {
    delete g_Manager;
    g_Manager = nullptr;
}

bool Manager::Has(const std::string& name) const { return prototypes_.count(name) != 0; }

bool Manager::Load(const std::string& name) {
    if (Has(name)) return true;
    const std::string path = "effects/" + name + ".ptc";
    if (triedFiles_.count(path)) return false;
    // A missing file is not reported: an unknown effect name stays silent.
    if (!Os::PathExists(path)) {
        triedFiles_.insert(path);
        return false;
    }
    LoadFile(path);
    return Has(name);
}

bool Manager::LoadFile(const std::string& path) {
    if (!triedFiles_.insert(path).second) return false;
    auto report = [&](const std::string& line) {
        if (hooks_->report) {
            hooks_->report(line);
        } else {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
    };
    std::string text;
    std::error_code ec;
    // Only a regular file is read (a folder or a device under that name is not).
    if (!std::filesystem::is_regular_file(Os::ResolvePath(path), ec) || !Os::ReadWholeFile(path, text)) {
        report("Can't read effect file " + path);
        return false;
    }
    text.push_back('\0');
    std::vector<EmitterDesc> emitters;
    std::string message;
    if (!ReadEffects(text.data(), emitters, message)) {
        report("Effect file " + path + " does not read: " + message);
        return false;
    }
    if (!message.empty()) report("Effect file " + path + ": " + message);
    for (EmitterDesc& d : emitters) {
        if (Has(d.name)) continue;  // the first definition of a name stays
        if (modes_.loop == 0 || modes_.loop == 1) d.looped = modes_.loop == 1;
        if (modes_.position == 0 || modes_.position == 1) d.attached = modes_.position == 1;
        Prototype p;
        for (const ParticleTypeDesc& t : d.types)
            p.images.push_back(hooks_->bindImage ? hooks_->bindImage(t) : ParticleImage{});
        const std::string name = d.name;
        p.desc = std::make_shared<const EmitterDesc>(std::move(d));
        prototypes_.emplace(name, std::move(p));
    }
    return true;
}

Manager::Copy Manager::MakeCopy(const std::string& name) {
    const auto it = prototypes_.find(name);
    if (it == prototypes_.end()) return {};
    Copy c;
    c.handle = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;
    c.emitter = std::make_shared<Emitter>(it->second.desc, it->second.images, hooks_);
    copies_.push_back({c.handle, c.emitter});
    return c;
}

void Manager::DeleteCopy(Handle handle) {
    const auto it = std::find_if(copies_.begin(), copies_.end(), [&](const Entry& e) { return e.handle == handle; });
    if (it == copies_.end()) return;
    // Swap-remove: the order of updates does not matter.
    std::swap(*it, copies_.back());
    copies_.pop_back();
}

void Manager::DeleteCopyIfAlive(Handle handle) {
    if (g_Manager) g_Manager->DeleteCopy(handle);
}

void Manager::Update(float milliseconds) {
    for (const Entry& e : copies_) e.emitter->Update(milliseconds);
}

void Manager::StopAll() {
    for (const Entry& e : copies_) e.emitter->SetState(0);
}

}  // namespace Particles
