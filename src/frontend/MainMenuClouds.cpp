#include "frontend/MainMenuClouds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/SlowFrames.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/MinigameComponent.h"
#include "core/PartialRedraw.h"
#include "core/Random.h"
#include "core/RenderDevice.h"
#include "core/ResourceXml.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "media/Emitter.h"

namespace {

constexpr int kCloudStartX = 2230;
constexpr int kFirstCloudStartX = 1100;
constexpr float kCloudEndX = -310.0f;
constexpr int kForeCloudBaseY = 400;
constexpr int kMiddleCloudBaseY = 250;
constexpr float kFirstForePause = 13.0f;
constexpr float kBackWidth = kLayoutWidth;
// The second copy's place after a jump back: one unit of overlap hides the seam.
constexpr float kBackSecondAfterReset = 1919.0f;
constexpr float kHazeTurnsDownAbove = 0.95f;
const glm::vec2 kCloudPivot{306.0f, 107.0f};
// What moves here is slow (a cloud crosses 2540 units in 45 s or more, two or three units a
// frame at this rate; the haze fades over seconds): it is drawn at this rate while the player
// is idle.
constexpr int kFramesPerSecond = 24;

float MainMenuCloudsFloatAttr(Core::XmlNode* xml, const char* name, float fallback) {
    if (!Core::XmlHasAttr(xml, name)) return fallback;
    return static_cast<float>(std::atof(Core::XmlAttr(xml, name).c_str()));
}

int IntAttr(Core::XmlNode* xml, const char* name, int fallback) {
    if (!Core::XmlHasAttr(xml, name)) return fallback;
    return Core::ParseLeadingInt(Core::XmlAttr(xml, name));
}

std::shared_ptr<CMinigameComponent> MakePicture(const std::string& path, const glm::vec2& pivot,
                                                const glm::vec2& position) {
    auto picture = std::make_shared<CMinigameComponent>();
    picture->SetImageWithPivot(path, pivot);
    picture->SetPosition(position);
    return picture;
}

constexpr std::uint32_t kMainMenuCloudsWhite = 0xffffffffu;

// A node drawn as its geometry plainly: visible, at full opacity, its vertices white, neither
// turned nor mirrored.
bool DrawnPlainly(const std::shared_ptr<CMinigameComponent>& node) {
    const Core::Geometry* g = node->GetGeometry();
    if (!node->IsVisible() || node->GetOpacity() < 1.0f || node->GetInheritedOpacity() < 1.0f) return false;
    if (!g || !g->texture() || !g->texture()->texture || g->GetColor() != kMainMenuCloudsWhite ||
        !g->GetQuadColors().empty())
        return false;
    const glm::mat4 m = node->GetWorldMatrix();
    return m[0][1] == 0.0f && m[1][0] == 0.0f && m[0][0] > 0.0f && m[1][1] > 0.0f;
}

glm::vec2 Transformed(const glm::mat4& m, glm::vec2 p) { return glm::vec2(m * glm::vec4(p, 0.0f, 1.0f)); }

}  // namespace

MainMenuClouds::MainMenuClouds(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

MainMenuClouds::~MainMenuClouds() { ReleaseWindowCopies(); }

void MainMenuClouds::InitFromXml(const std::shared_ptr<MainMenuClouds>&, Core::XmlNode* xml) {
    SetGeometry(nullptr);
    ReadSettings(xml);
    Build();
}

void MainMenuClouds::ReadSettings(Core::XmlNode* xml) {
    Settings& s = m_Settings;
    // Every number is checked against what the backdrop can use; one outside it keeps its
    // default, with a line naming the element and the value (a pause of 0 would spawn a cloud
    // every frame, a speed of 0 would never move one).
    auto keep = [&](const char* attribute, float fallback) {
        Core::LogPrint("Backdrop \"%s\": %s=\"%s\" is out of range, %g kept\n", GetName().c_str(), attribute,
                       Core::XmlAttr(xml, attribute).c_str(), double(fallback));
    };
    auto positive = [&](const char* attribute, float& field) {
        const float value = MainMenuCloudsFloatAttr(xml, attribute, field);
        if (std::isfinite(value) && value > 0.0f)
            field = value;
        else
            keep(attribute, field);
    };
    auto unit = [&](const char* attribute, float& field) {
        const float value = MainMenuCloudsFloatAttr(xml, attribute, field);
        if (value >= 0.0f && value <= 1.0f)
            field = value;  // NaN fails both
        else
            keep(attribute, field);
    };
    auto pause = [&](const char* minName, const char* maxName, int& min, int& max) {
        const int newMin = IntAttr(xml, minName, min);
        const int newMax = IntAttr(xml, maxName, max);
        // A pause is at least a second, and at most a day.
        if (newMin < 1 || newMin > 86400)
            keep(minName, float(min));
        else
            min = newMin;
        if (newMax < min || newMax > 86400)
            keep(maxName, float(std::max(max, min)));
        else
            max = newMax;
        max = std::max(max, min);
    };
    positive("cloudsspeedfore", s.cloudsSpeedFore);
    positive("cloudsspeedmiddle", s.cloudsSpeedMiddle);
    positive("cloudsspeedback", s.cloudsSpeedBack);
    positive("hazeblinkspeed", s.hazeBlinkSpeed);
    unit("hazeopacitymin", s.hazeOpacityMin);
    unit("cloudsopacitymin", s.cloudsOpacityMin);
    pause("appear_fore_min", "appear_fore_max", s.appearForeMin, s.appearForeMax);
    pause("appear_middle_min", "appear_middle_max", s.appearMiddleMin, s.appearMiddleMax);
    s.moveBackClouds = Core::XmlAttr(xml, "movebackclouds") == "true";
}

void MainMenuClouds::Build() {
    m_ForeImage = MakePicture(kForePath, {0.0f, 0.0f}, ScalePointI(0, 458));
    attach_node(m_ForeImage);

    m_Waterfall = CEmitter::Create("Waterfall");
    m_Waterfall->SetLooped(true);
    m_Waterfall->SetPosition(ScalePointI(880, 520));
    m_Waterfall->SetScale({1.0f, 1.0f});
    attach_node(m_Waterfall);
    m_WaterfallGlow = CEmitter::Create("WaterfallGlow");
    m_WaterfallGlow->SetLooped(true);
    m_WaterfallGlow->SetPosition(ScalePointI(880, 750));
    m_WaterfallGlow->SetScale({1.0f, 1.0f});
    attach_node(m_WaterfallGlow);

    m_Haze = MakePicture(kHazePath, {0.0f, 0.0f}, ScalePointI(340, 583));
    attach_node(m_Haze);

    const int backCount = m_Settings.moveBackClouds ? 2 : 1;
    for (int i = 0; i < backCount; ++i) {
        auto back = MakePicture(kBackPath, {0.0f, 0.0f}, {0.0f, 0.0f});
        m_BackImages.push_back(back);
        attach_node(back);
    }
    m_BackSpeed = kBackWidth / m_Settings.cloudsSpeedBack;
    if (m_Settings.moveBackClouds) ResetBack();

    SpawnFirstForeCloud();
    SpawnMiddleCloud();
    BlinkHaze();
}

float MainMenuClouds::Pause(int min, int max) {
    // Equal bounds would take a remainder by zero, and max below min gives no range at all.
    if (max <= min) return static_cast<float>(min);
    const int whole = Core::Rand() % (max - min) + min;
    const int tenths = Core::Rand() % 10;
    return static_cast<float>(whole) - static_cast<float>(tenths) * 0.1f;
}

std::shared_ptr<CMinigameComponent> MainMenuClouds::SpawnCloud(bool fore, int startX, float duration) {
    int& mirror = fore ? m_ForeMirror : m_MiddleMirror;
    mirror = -mirror;
    const int y = Core::Rand() % 100 + (fore ? kForeCloudBaseY : kMiddleCloudBaseY);
    const glm::vec2 start = ScalePointI(startX, y);
    const glm::vec2 end{kCloudEndX, static_cast<float>(y)};

    auto cloud = MakePicture(kCloudPath, kCloudPivot, start);
    cloud->SetScale({static_cast<float>(mirror), 1.0f});
    if (fore) cloud->SetOpacity(m_Settings.cloudsOpacityMin);
    (fore ? m_ForeClouds : m_MiddleClouds).push_back(cloud);
    attach_node(cloud);

    m_Worker.AddParallelAction(MakeMoveAction(cloud, duration, start, end))->AddNext(DoExecute([this, fore, cloud] {
        if (fore)
            RemoveForeCloud(cloud);
        else
            RemoveMiddleCloud(cloud);
    }));
    return cloud;
}

void MainMenuClouds::ScheduleSpawn(float pause, void (MainMenuClouds::*spawner)()) {
    m_Worker.AddParallelAction(MakeWaitAction(pause))->AddNext(DoExecute([this, spawner] { (this->*spawner)(); }));
}

void MainMenuClouds::SpawnFirstForeCloud() {
    SpawnCloud(true, kFirstCloudStartX, m_Settings.cloudsSpeedFore * 0.5f);
    ScheduleSpawn(kFirstForePause, &MainMenuClouds::SpawnForeCloud);
}

void MainMenuClouds::SpawnForeCloud() {
    SpawnCloud(true, kCloudStartX, m_Settings.cloudsSpeedFore);
    ScheduleSpawn(Pause(m_Settings.appearForeMin, m_Settings.appearForeMax), &MainMenuClouds::SpawnForeCloud);
}

void MainMenuClouds::SpawnMiddleCloud() {
    SpawnCloud(false, kCloudStartX, m_Settings.cloudsSpeedMiddle);
    ScheduleSpawn(Pause(m_Settings.appearMiddleMin, m_Settings.appearMiddleMax), &MainMenuClouds::SpawnMiddleCloud);
}

void MainMenuClouds::BlinkHaze() {
    const float from = m_Haze->GetOpacity();
    const float to = from > kHazeTurnsDownAbove ? m_Settings.hazeOpacityMin : 1.0f;
    m_Worker.AddParallelAction(MakeOpacityAction(m_Haze, m_Settings.hazeBlinkSpeed, from, to))
        ->AddNext(DoExecute([this] { BlinkHaze(); }));
}

void MainMenuClouds::RemoveCloud(std::vector<std::shared_ptr<CMinigameComponent>>& list,
                                 const std::shared_ptr<CMinigameComponent>& cloud) {
    const auto it = std::find(list.rbegin(), list.rend(), cloud);
    if (it == list.rend()) return;
    RemoveChild(cloud);
    list.erase(std::next(it).base());
}

void MainMenuClouds::RemoveForeCloud(const std::shared_ptr<CMinigameComponent>& cloud) {
    RemoveCloud(m_ForeClouds, cloud);
}

void MainMenuClouds::RemoveMiddleCloud(const std::shared_ptr<CMinigameComponent>& cloud) {
    RemoveCloud(m_MiddleClouds, cloud);
}

void MainMenuClouds::ResetBack() {
    m_BackX = 0.0f;
    m_BackImages[0]->SetPosition({0.0f, 0.0f});
    m_BackImages[1]->SetPosition({kBackSecondAfterReset, 0.0f});
    ShapeBackImages();
}

void MainMenuClouds::Update(float dt) {
    m_Worker.UpdateActions(dt);
    if (!m_Settings.moveBackClouds) return;
    const float x = m_BackX - m_BackSpeed * dt;
    if (x <= -kBackWidth) {
        ResetBack();
        return;
    }
    m_BackX = x;
    // The pictures stand on whole units (the exact place is kept apart): a slow scroll then
    // changes the picture a few times a second, not every frame, so the sky is redrawn only
    // then. Where the window shows a unit smaller than a pixel, on whole pixels: a step of a
    // unit would move every pixel of the moving sky by a part of a pixel, more often.
    const float step = m_PixelsPerUnit > 0.0f && m_PixelsPerUnit < 1.0f ? 1.0f / m_PixelsPerUnit : 1.0f;
    const float shown = step == 1.0f ? std::ceil(x) : std::ceil(x / step) * step;
    const glm::vec2 was = m_BackImages[0]->GetPosition();
    const bool moved = shown != was.x || m_BackImages[1]->GetPosition().x != shown + kBackWidth;
    m_BackImages[0]->SetPosition({shown, was.y});
    m_BackImages[1]->SetPosition({shown + kBackWidth, was.y});
    if (moved) ShapeBackImages();
}

float MainMenuClouds::ShownHazeOpacity(float opacity, float lowest) {
    // In steps of 1/32: the haze's brightest texel (alpha 160) then changes a pixel by at most
    // two levels a step, and the fade over the valley, which every step redraws, changes about
    // 7 times a second instead of every frame. Its ends stay exact.
    if (opacity >= 1.0f || opacity <= lowest) return opacity;
    const float shown = std::round(opacity * kHazeSteps) / kHazeSteps;
    return std::clamp(shown, lowest, 1.0f);
}

void MainMenuClouds::TrimForeImage() {
    m_ForeTrimmed = true;
    Core::Geometry* g = m_ForeImage->GetGeometry();
    if (!g || g->va().size() != 4 || !g->texture() || !g->texture()->texture) return;
    Texture* t = g->texture()->texture;
    std::vector<std::uint8_t> alpha;
    if (t->levelWidth <= 0 || t->levelHeight <= 0 ||
        !Core::ReadTextureAlphas(t, 0, 0, t->levelWidth, t->levelHeight, alpha))
        return;
    // Placed at scale 1 on the backdrop, as the factory builds it (a scale other than 1 would
    // move its texels).
    m_SkyPieces = SkyPieces(alpha, t->levelWidth, t->levelHeight, m_ForeImage->GetPosition(),
                            glm::vec2(float(t->width), float(t->height)) * m_ForeImage->GetScale(), int(kLayoutWidth),
                            int(kLayoutHeight));
    LearnStillSky();
    ShapeBackImages();
    const std::size_t width = std::size_t(t->levelWidth);
    int top = 0;
    while (top < t->levelHeight && std::all_of(alpha.begin() + std::ptrdiff_t(width * std::size_t(top)),
                                               alpha.begin() + std::ptrdiff_t(width * std::size_t(top + 1)),
                                               [](std::uint8_t a) { return a == 0; }))
        ++top;
    // Two rows of margin: a pixel left out then samples only see-through rows, even filtered
    // and scaled down into the window, so the picture is the same pixel for pixel.
    const int from = top - 2;
    if (from <= 0 || top >= t->levelHeight) return;
    // The quad's top corners (BuildQuadFromTexture: top left, top right, bottom right, bottom
    // left) move down to that row, in local units and in texture coordinates.
    const float y = float(from) * float(t->height) / float(t->levelHeight);
    const float v = float(from) / float(t->levelHeight);
    for (int corner : {0, 1}) {
        g->va()[std::size_t(corner)].position.y = y;
        g->va()[std::size_t(corner)].uv.y = v;
    }
    g->SetDirty(true);
}

std::vector<MainMenuClouds::Piece> MainMenuClouds::SkyPieces(const std::vector<std::uint8_t>& alpha, int texelsWide,
                                                             int texelsHigh, const glm::vec2& place,
                                                             const glm::vec2& size, int width, int height) {
    std::vector<Piece> pieces;
    if (width <= 0 || height <= 0) return pieces;
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    // open[y * w + x]: the back picture may show at unit (x, y), outside the foreground or at a
    // texel of it that is not opaque.
    std::vector<char> open(w * h, 1);
    const bool read = texelsWide > 0 && texelsHigh > 0 && size.x > 0.0f && size.y > 0.0f &&
                      alpha.size() == std::size_t(texelsWide) * std::size_t(texelsHigh);
    for (std::size_t y = 0; read && y < h; ++y) {
        const float ty = std::floor((float(y) + 0.5f - place.y) * float(texelsHigh) / size.y);
        if (ty < 0.0f || ty >= float(texelsHigh)) continue;
        for (std::size_t x = 0; x < w; ++x) {
            const float tx = std::floor((float(x) + 0.5f - place.x) * float(texelsWide) / size.x);
            if (tx < 0.0f || tx >= float(texelsWide)) continue;
            open[y * w + x] = alpha[std::size_t(ty) * std::size_t(texelsWide) + std::size_t(tx)] < 255;
        }
    }
    // Widened by the margin along the rows, then down the columns (a running count of the open
    // units within the margin of each).
    auto widen = [&](std::size_t count, std::size_t lines, auto at) {
        const std::size_t m = std::size_t(kSkyMargin);
        std::vector<char> line(count);
        for (std::size_t l = 0; l < lines; ++l) {
            for (std::size_t i = 0; i < count; ++i) line[i] = open[at(l, i)];
            std::size_t near = 0;
            for (std::size_t i = 0; i < std::min(count, m); ++i) near += std::size_t(line[i] != 0);
            for (std::size_t i = 0; i < count; ++i) {
                if (i + m < count) near += std::size_t(line[i + m] != 0);
                if (i > m) near -= std::size_t(line[i - m - 1] != 0);
                open[at(l, i)] = near > 0;
            }
        }
    };
    widen(w, h, [w](std::size_t row, std::size_t x) { return row * w + x; });
    widen(h, w, [w](std::size_t column, std::size_t y) { return y * w + column; });
    // The rows open all across, from the top, are one piece; below them, in bands of kSkyBand
    // rows, the runs of columns with an open unit (runs closer than kSkyGap joined). The pieces
    // are few and tall: the partial redraw redraws each one's box apart, where thin ones would
    // be joined into boxes around the cliffs.
    std::size_t top = 0;
    while (top < h && std::all_of(open.begin() + std::ptrdiff_t(top * w), open.begin() + std::ptrdiff_t((top + 1) * w),
                                  [](char c) { return c != 0; }))
        ++top;
    if (top > 0) pieces.push_back({0.0f, 0.0f, float(width), float(top)});
    std::vector<char> shows(w);
    for (std::size_t from = top; from < h; from += std::size_t(kSkyBand)) {
        const std::size_t to = std::min(h, from + std::size_t(kSkyBand));
        std::fill(shows.begin(), shows.end(), 0);
        std::size_t y0 = to, y1 = from;  // the band's rows that hold an open unit
        for (std::size_t y = from; y < to; ++y) {
            bool any = false;
            for (std::size_t x = 0; x < w; ++x)
                if (open[y * w + x]) shows[x] = 1, any = true;
            if (any) y0 = std::min(y0, y), y1 = y + 1;
        }
        const std::size_t bandFirst = pieces.size();
        for (std::size_t x = 0; x < w;) {
            if (!shows[x]) {
                ++x;
                continue;
            }
            std::size_t end = x;
            while (end < w && shows[end]) ++end;
            if (pieces.size() > bandFirst && float(x) - pieces.back().x1 < float(kSkyGap))
                pieces.back().x1 = float(end);
            else
                pieces.push_back({float(x), float(y0), float(end), float(y1)});
            x = end;
        }
    }
    return pieces;
}

std::vector<MainMenuClouds::SkyBand> MainMenuClouds::StillSky(const std::uint8_t* bgra, int pitch, int texelsWide,
                                                              int texelsHigh) {
    std::vector<SkyBand> bands;
    if (!bgra || texelsWide <= 0 || texelsHigh <= 0 || pitch < texelsWide * 4) return bands;
    const int w = texelsWide, h = texelsHigh, m = kSkyMargin;
    auto texel = [&](int x, int y) {
        const std::uint8_t* p = bgra + std::size_t(y) * std::size_t(pitch) + std::size_t(x) * 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    std::vector<std::uint64_t> hash(static_cast<std::size_t>(w), 0);
    std::vector<std::uint64_t> sorted;
    std::vector<char> same(static_cast<std::size_t>(w)), still(static_cast<std::size_t>(w));
    int previous = -1;
    for (int y0 = 0; y0 < h; y0 += kStillBand) {
        const int y1 = std::min(h, y0 + kStillBand);
        // The rows a filtered pixel of the band may read.
        const int r0 = std::max(0, y0 - m), r1 = std::min(h, y1 + m);
        for (int x = 0; x < w; ++x) {
            std::uint64_t v = 1469598103934665603ull;
            for (int y = r0; y < r1; ++y) v = (v ^ texel(x, y)) * 1099511628211ull;
            hash[std::size_t(x)] = v;
        }
        sorted = hash;
        std::sort(sorted.begin(), sorted.end());
        std::uint64_t common = sorted[0];
        std::size_t most = 0;
        for (std::size_t i = 0; i < sorted.size();) {
            std::size_t j = i;
            while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
            if (j - i > most) most = j - i, common = sorted[i];
            i = j;
        }
        int reference = previous >= 0 && hash[std::size_t(previous)] == common ? previous : -1;
        for (int x = 0; reference < 0 && x < w; ++x)
            if (hash[std::size_t(x)] == common) reference = x;
        // Columns whose texels are the reference's (compared whole: a hash only picks it).
        for (int x = 0; x < w; ++x) {
            bool equal = hash[std::size_t(x)] == common;
            for (int y = r0; equal && y < r1; ++y) equal = texel(x, y) == texel(reference, y);
            same[std::size_t(x)] = equal;
        }
        // Still: every column within the margin the same (a filtered pixel reads its
        // neighbours; past the picture's edges it reads the edge's, as the quads clamp).
        int differing = 0;
        for (int x = 0; x < std::min(w, m); ++x) differing += !same[std::size_t(x)];
        for (int x = 0; x < w; ++x) {
            if (x + m < w) differing += !same[std::size_t(x + m)];
            if (x - m - 1 >= 0) differing -= !same[std::size_t(x - m - 1)];
            still[std::size_t(x)] = differing == 0;
        }
        SkyBand band;
        band.y0 = y0, band.y1 = y1;
        if (still[std::size_t(reference)]) {
            band.column = reference;
        } else {
            for (int x = 0; x < w && band.column < 0; ++x)
                if (still[std::size_t(x)]) band.column = x;
        }
        if (band.column < 0) {
            band.moving.emplace_back(0, w);
        } else {
            for (int x = 0; x < w;) {
                if (still[std::size_t(x)]) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < w && !still[std::size_t(end)]) ++end;
                if (!band.moving.empty() && x - band.moving.back().second < kSkyGap)
                    band.moving.back().second = end;
                else
                    band.moving.emplace_back(x, end);
                x = end;
            }
        }
        previous = band.column;
        bands.push_back(std::move(band));
    }
    return bands;
}

void MainMenuClouds::LearnStillSky() {
    m_StillSky.clear();
    if (m_BackImages.empty()) return;
    Core::Geometry* g = m_BackImages[0]->GetGeometry();
    if (!g || !g->texture() || !g->texture()->texture) return;
    Texture* t = g->texture()->texture;
    if (t->levelWidth <= 0 || t->levelHeight <= 0) return;
    Core::LockTexture(t, true);
    if (t->lockBits) m_StillSky = StillSky(t->lockBits, t->lockPitch, t->levelWidth, t->levelHeight);
    Core::UnlockTexture(t);
}

void MainMenuClouds::ShapeBackImages() {
    if (m_SkyPieces.empty()) return;
    bool first = true;
    for (const auto& back : m_BackImages) {
        Core::Geometry* g = back->GetGeometry();
        if (!g || !g->texture() || !g->texture()->texture) continue;
        const Texture* t = g->texture()->texture;
        // The whole picture's quad (BuildQuadFromTexture) maps these units to texels.
        const float w = float(t->width), h = float(t->height);
        const float su = t->levelWidth > 0 ? w / float(t->levelWidth) : 1.0f;
        const float sv = t->levelHeight > 0 ? h / float(t->levelHeight) : 1.0f;
        // Units of a texel column or row.
        const float ux = t->levelWidth > 0 ? w / float(t->levelWidth) : 1.0f;
        const float uy = t->levelHeight > 0 ? h / float(t->levelHeight) : 1.0f;
        const glm::vec2 at = back->GetPosition();
        std::vector<Core::Vertex>& va = g->va();
        std::vector<std::uint16_t>& ia = g->ia();
        va.clear();
        ia.clear();
        // A quad of local units [x0, x1) x [y0, y1) showing texture coordinates [u0, u1) x [v0, v1).
        auto quad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
            if (x0 >= x1 || y0 >= y1 || va.size() + 4 > 0xffff) return;
            const auto n = static_cast<std::uint16_t>(va.size());
            va.push_back({{x0, y0}, {u0, v0}});
            va.push_back({{x1, y0}, {u1, v0}});
            va.push_back({{x1, y1}, {u1, v1}});
            va.push_back({{x0, y1}, {u0, v1}});
            for (int k : {0, 1, 2, 0, 2, 3}) ia.push_back(static_cast<std::uint16_t>(n + k));
        };
        // The part of backdrop units [x0, x1) x [y0, y1) that the picture covers at its place, as
        // the whole picture shows it.
        auto shown = [&](float x0, float y0, float x1, float y1) {
            x0 = std::max(x0 - at.x, 0.0f), x1 = std::min(x1 - at.x, w);
            y0 = std::max(y0 - at.y, 0.0f), y1 = std::min(y1 - at.y, h);
            quad(x0, y0, x1, y1, x0 / w * su, y0 / h * sv, x1 / w * su, y1 / h * sv);
        };
        if (m_StillSky.empty()) {
            for (const Piece& piece : m_SkyPieces) shown(piece.x0, piece.y0, piece.x1, piece.y1);
        } else {
            if (first) {
                // The still bands, where they meet each piece, consecutive bands of one column as one
                // quad showing that column stretched across. They stand still (local units from the backdrop's whole
                // units less the place).
                for (const Piece& piece : m_SkyPieces) {
                    for (std::size_t b = 0; b < m_StillSky.size();) {
                        const SkyBand& band = m_StillSky[b];
                        std::size_t end = b + 1;
                        while (end < m_StillSky.size() && m_StillSky[end].column == band.column) ++end;
                        const int column = band.column;
                        const float y0 = std::max(piece.y0, float(band.y0) * uy + at.y);
                        const float y1 = std::min(piece.y1, float(m_StillSky[end - 1].y1) * uy + at.y);
                        b = end;
                        if (column < 0 || y0 >= y1) continue;
                        // The column's centre all across: its neighbours hold the same texels, so a filtered
                        // pixel reads that texel alone, and the device samples it as one.
                        const float u = (float(column) + 0.5f) * ux / w * su;
                        quad(piece.x0 - at.x, y0 - at.y, piece.x1 - at.x, y1 - at.y, u, (y0 - at.y) / h * sv, u,
                             (y1 - at.y) / h * sv);
                    }
                }
                first = false;
            }
            // The moving runs at the picture's place, where they meet each piece.
            for (const SkyBand& band : m_StillSky) {
                for (const auto& run : band.moving) {
                    const float x0 = float(run.first) * ux + at.x, x1 = float(run.second) * ux + at.x;
                    const float y0 = float(band.y0) * uy + at.y, y1 = float(band.y1) * uy + at.y;
                    for (const Piece& piece : m_SkyPieces)
                        shown(std::max(x0, piece.x0), std::max(y0, piece.y0), std::min(x1, piece.x1),
                              std::min(y1, piece.y1));
                }
            }
        }
        g->SetDirty(true);
    }
}

bool MainMenuClouds::s_WindowCopies = true;

void MainMenuClouds::UseWindowCopies(bool on) { s_WindowCopies = on; }

void MainMenuClouds::ReleaseWindowCopies() {
    Core::ReleaseWindowCopy(m_BackCopy);
    m_BackSource = {};
}

bool MainMenuClouds::WindowCopies() {
    const Core::WindowPixels window = Core::GetWindowPixels();
    bool wanted =
        s_WindowCopies && m_ForeTrimmed && !m_BackImages.empty() && (window.scale.x != 1.0f || window.scale.y != 1.0f);
    for (const auto& back : m_BackImages) wanted = wanted && DrawnPlainly(back);
    if (!wanted) {
        ReleaseWindowCopies();
        return false;
    }
    // What each copy is made of, and from where it stands.
    auto source = [&](Core::TextureSlot* slot, std::vector<float> quad) {
        const Texture* t = slot->texture;
        CopySource made;
        made.slot = slot;
        // A picture opened from a file is the same once let go and opened again.
        if (t->name != "Manual texture") {
            made.file = t->name;
        } else {
            made.texture = t;
            made.version = Core::GetTextureVersion(t);
        }
        made.quad = std::move(quad);
        for (float v : {window.scale.x, window.scale.y, window.origin.x, window.origin.y}) made.quad.push_back(v);
        return made;
    };

    // The back picture's whole quad (BuildQuadFromTexture), its corner where the first picture
    // stands when its scroll jumps back: each step of it is whole pixels from there.
    Core::Geometry* bg = m_BackImages[0]->GetGeometry();
    Core::TextureSlot* backSlot = bg->texture();
    const Texture* bt = backSlot->texture;
    const glm::mat4 backWorld = m_BackImages[0]->GetWorldMatrix();
    const glm::vec2 backSize =
        glm::vec2(float(bt->width), float(bt->height)) * glm::vec2(backWorld[0][0], backWorld[1][1]);
    const glm::vec2 backUv(bt->levelWidth > 0 ? float(bt->width) / float(bt->levelWidth) : 1.0f,
                           bt->levelHeight > 0 ? float(bt->height) / float(bt->levelHeight) : 1.0f);
    const glm::vec2 backCorner =
        Transformed(backWorld, {0.0f, 0.0f}) - glm::vec2(m_BackImages[0]->GetPosition().x, 0.0f);
    const CopySource back =
        source(backSlot, {float(bt->width), float(bt->height), float(bt->levelWidth), float(bt->levelHeight),
                          backCorner.x, backCorner.y, backSize.x, backSize.y});
    if (!(back == m_BackSource)) {
        Core::ReleaseWindowCopy(m_BackCopy);
        m_BackCopy = Core::MakeWindowCopy(backSlot->texture, backCorner, backSize, {0.0f, 0.0f}, backUv);
        m_BackSource = back;
    }

    if (!m_BackCopy.texture) return false;
    // Only the copy is drawn: the full-size picture goes until the window needs it again.
    if (Core::IsTextureMade(backSlot->texture)) Core::UnmakeTexture(backSlot);
    return true;
}

void MainMenuClouds::DrawBackCopies() {
    // The first back picture's copy for both: the factory makes them of one picture.
    const Core::WindowCopy& copy = m_BackCopy;
    std::vector<Core::CopiedPixels> rectangles;
    for (const auto& back : m_BackImages) {
        Core::Geometry* g = back->GetGeometry();
        const Texture* t = g->texture()->texture;
        const glm::mat4 world = back->GetWorldMatrix();
        // Whole pixels from where the copy was made: the first picture's steps are whole pixels;
        // the second picture stands 1920 units (1919 after a jump back) to its right, on the
        // whole pixel before its place.
        const glm::vec2 corner = Core::WindowPointOf(Transformed(world, {0.0f, 0.0f}));
        const glm::ivec2 at = copy.at + glm::ivec2(glm::floor(corner - copy.corner + 1e-3f));
        // Local units of a texel column (the whole quad maps them to texture coordinates).
        const float unitsPerU = t->levelWidth > 0 ? float(t->levelWidth) : float(t->width);
        rectangles.clear();
        const auto& va = g->va();
        for (std::size_t q = 0; q + 4 <= va.size(); q += 4) {
            Core::CopiedPixels r;
            r.pixels = Core::CoveredPixels(Transformed(world, va[q].position), Transformed(world, va[q + 2].position));
            // A still band: one column of the picture held across; the copy's column nearest to it.
            if (va[q].uv.x == va[q + 1].uv.x && va[q].position.x != va[q + 1].position.x) {
                const glm::vec2 column = Core::WindowPointOf(Transformed(world, {va[q].uv.x * unitsPerU, 0.0f}));
                r.column = std::max(0, int(std::lround(column.x)) - at.x);
            }
            rectangles.push_back(r);
        }
        Core::DrawWindowCopy(copy, at, rectangles, g->GetBlendMode());
    }
}

glm::vec2 MainMenuClouds::OnWholePixels(glm::vec2 place, glm::vec2 scale) {
    glm::vec2 shown = place;
    for (int axis = 0; axis < 2; ++axis)
        if (scale[axis] > 0.0f) shown[axis] = std::round(place[axis] * scale[axis]) / scale[axis];
    return shown;
}

void MainMenuClouds::DrawOnWholePixels(CMinigameComponent& cloud, glm::vec2 scale) {
    const glm::vec2 exact = cloud.GetPosition();
    const glm::vec2 shown = OnWholePixels(exact, scale);
    if (shown != exact) cloud.SetPosition(shown);
    cloud.DrawIfVisible();
    if (shown != exact) cloud.SetPosition(exact);
}

void MainMenuClouds::DrawBackOnWholePixels(CMinigameComponent& back, float pixelsPerUnit) {
    const glm::vec2 exact = back.GetPosition();
    glm::vec2 shown = exact;
    if (pixelsPerUnit > 0.0f) shown.x = std::floor(exact.x * pixelsPerUnit + 1e-3f) / pixelsPerUnit;
    if (shown != exact) back.SetPosition(shown);
    back.DrawIfVisible();
    if (shown != exact) back.SetPosition(exact);
}

bool MainMenuClouds::NothingDrawnOver() const {
    if (!g_Transitions.empty()) return false;
    std::shared_ptr<const Core::CNode> root = shared_from_this();
    while (root->GetParent()) root = root->GetParent();
    for (auto it = g_LayerStack.rbegin(); it != g_LayerStack.rend(); ++it) {
        if (!*it || (*it)->GetGroup() == "debug_group") continue;
        return *it == root;
    }
    return false;
}

void MainMenuClouds::Render() {
    if (!IsVisible()) return;
    m_PixelsPerUnit = Core::GetWindowPixels().scale.x;
    if (NothingDrawnOver()) SlowFrames::Ask(kFramesPerSecond);
    // The foreground picture is trimmed once its pixels were made (by the first frame).
    // On the software rasteriser's path only: a GPU draws the sky whole for less than the
    // pieces cost to find and to batch.
    if (!m_ForeTrimmed && m_Rendered++ > 0 && Core::IsSoftwareDrawPath()) TrimForeImage();
    const bool copies = WindowCopies();
    const glm::vec2 scale = Core::GetWindowPixels().scale;
    if (copies) {
        DrawBackCopies();
    } else {
        for (const auto& back : m_BackImages) DrawBackOnWholePixels(*back, scale.x);
    }
    for (const auto& cloud : m_MiddleClouds) DrawOnWholePixels(*cloud, scale);
    m_ForeImage->DrawIfVisible();
    m_Waterfall->Render();
    m_WaterfallGlow->Render();
    for (const auto& cloud : m_ForeClouds) DrawOnWholePixels(*cloud, scale);
    // The haze is drawn at its shown opacity; the fade itself runs on at the exact one.
    const float exact = m_Haze->GetOpacity();
    const float shown = ShownHazeOpacity(exact, m_Settings.hazeOpacityMin);
    if (shown != exact) m_Haze->SetOpacity(shown);
    m_Haze->DrawIfVisible();
    if (shown != exact) m_Haze->SetOpacity(exact);
}
