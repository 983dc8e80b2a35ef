#pragma once
// Pieces of the power-up tests: the game database's power-up and item records of a test,
// the match-3 interface atlas with the frames the power-ups draw (CPU-only texture), and
// panel doubles that log what the power-ups ask of the power-up panel.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "core/Atlas.h"
#include "core/TextureRegistry.h"
#include "match3/AtlasTestSupport.h"
#include "match3/panels/MatchPanels.h"
#include "ui/ButtonTestSupport.h"
#include "ui/Control.h"

namespace poweruptest {

// The records of the seven power-ups and the type-0 one (armed by a click: 1, 3, 6, 7;
// created at once: 2, 4, 5, 7).
inline std::vector<PowerUpInfo> PowerUpRecords() {
    const char* names[] = {"Charge", "Bomb", "Jump", "Lightning", "Wind", "Zoom", "Tornado", "MorningStar"};
    std::vector<PowerUpInfo> records;
    for (int type = 0; type <= 7; ++type) {
        PowerUpInfo info;
        info.Name = names[type];
        info.TextKey = std::string("PowerUp") + names[type];
        info.Type = type;
        info.Flag1 = type == 1 || type == 3 || type == 6 || type == 7;
        info.Flag2 = type == 2 || type == 4 || type == 5 || type == 7;
        info.IconName = type == 0 ? "" : info.TextKey;
        records.push_back(info);
    }
    return records;
}

// Registers "art/match3/ui/match3_ui_atlas.xml" (relative to the working folder, which must
// be the test's own): every power-up icon 40 by 50 (and its charging "...Off" icon), the
// morning star's cursor, a bolt band 128 by 32, a rotated 20 by 60 frame "Turned.png", and the
// power-up button's slot, liquid and lock, 120 by 92 each.
inline void RegisterMatch3UiAtlas() {
    const std::string path = "art/match3/ui/match3_ui_atlas.xml";
    std::filesystem::create_directories("art/match3/ui");
    uitest::UseCpuTexture("art/match3/ui/match3_ui_atlas.png", 512, 256);
    std::ofstream out(path);
    out << R"(<TextureAtlas imagePath="match3_ui_atlas.png" width="512" height="256">)"
        << R"(<sprite n="LightningBolt.png" x="0" y="0" w="128" h="32"/>)"
        << R"(<sprite n="Turned.png" x="0" y="40" w="60" h="20" r="y"/>)";
    int x = 0;
    for (const char* name : {"PowerUpBomb", "PowerUpJump", "PowerUpLightning", "PowerUpWind", "PowerUpZoom",
                             "PowerUpTornado", "PowerUpMorningStar", "PowerUpMorningStarCursor"}) {
        out << "<sprite n=\"" << name << ".png\" x=\"" << x << "\" y=\"100\" w=\"40\" h=\"50\"/>";
        out << "<sprite n=\"" << name << "Off.png\" x=\"" << x + 140 << "\" y=\"0\" w=\"40\" h=\"50\"/>";
        x += 40;
    }
    x = 0;
    for (const char* name : {"PowerUpSlot", "PowerUpSlotFiller", "PowerUpSlotLocked"}) {
        out << "<sprite n=\"" << name << ".png\" x=\"" << x << "\" y=\"160\" w=\"120\" h=\"92\"/>";
        x += 120;
    }
    out << "</TextureAtlas>\n";
    out.close();
    atlastest::UseAtlas(path);
}

class ButtonDouble : public IPowerUpButton {
public:
    ButtonDouble(int type, std::vector<std::string>& log) : type(type), log(log) {}
    void Discharge() override { log.push_back("discharge " + std::to_string(type)); }
    bool CanCharge() override { return chargeable; }
    int type;
    bool chargeable = false;
    std::vector<std::string>& log;
};

// "PowerUpPanel" with a button for each type 1..7.
class PanelDouble : public Core::CControl, public IPowerUpPanel {
public:
    explicit PanelDouble(std::vector<std::string>& log) : CControl("PowerUpPanel"), log(log) {
        for (int type = 1; type <= 7; ++type) buttons.push_back(std::make_shared<ButtonDouble>(type, log));
    }
    std::shared_ptr<IPowerUpButton> GetButton(int type) override {
        return type >= 1 && type <= 7 ? buttons[static_cast<std::size_t>(type - 1)] : nullptr;
    }
    void SetButtonReady(int type) override { log.push_back("ready " + std::to_string(type)); }
    std::vector<std::shared_ptr<ButtonDouble>> buttons;
    std::vector<std::string>& log;
};

}  // namespace poweruptest
