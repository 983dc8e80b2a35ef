#pragma once
// MainMenuClouds (layer XML type "MainMenuClouds"): the living picture behind the main menu.
// A sky ("art/mainmenu/MainMenuBack.jpg", optionally scrolling sideways in two copies), the
// far hills and the foreground cliffs standing still before it ("MainMenuFore.png"), whose
// mountains hide the sky's lower rows all across, the effects "Waterfall" and
// "WaterfallGlow", clouds that drift from right to left in two layers (middle clouds behind
// the cliffs, fore clouds in front of them) and a haze that pulses. It takes no input and
// talks to nobody; everything is built once by the factory and then runs on its own worker.
//
// Attributes (each optional; floats read as atof, ints as atoi):
//   cloudsspeedfore 70, cloudsspeedmiddle 80   seconds a cloud takes from x 2230 to x -310
//   cloudsspeedback 90                         seconds the back picture scrolls by 1920
//   hazeblinkspeed 1, hazeopacitymin 0.3       one haze fade; its lowest opacity
//   cloudsopacitymin 0.3                       the opacity of every fore cloud
//   appear_fore_min 30, appear_fore_max 90     pause between fore clouds: P(min, max)
//   appear_middle_min 40, appear_middle_max 130
//   movebackclouds                             exactly "true" scrolls the back picture
//
// Rules a careless version gets wrong:
// - a spawn flips its layer's mirror first, then draws y = rand() % 100 + base, then the
//   pause's two draws: P(min, max) = (rand() % (max - min) + min) - (rand() % 10) * 0.1;
//   when max <= min the pause is min and nothing is drawn for it;
// - the first fore cloud starts at x 1100 with half the fore duration and the next one
//   follows after 13 s; fore clouds keep the minimum opacity, middle clouds 1;
// - the haze turns down when its opacity is above 0.95, else up;
// - the back scroll jumps back once the first copy reaches x <= -1920; the second copy then
//   stands at 1919, otherwise exactly 1920 to the right of the first; both stand on whole
//   units (the first at its exact place rounded up), or on whole pixels of the window where a
//   pixel is larger than a unit, the exact place is kept apart;
// - Update runs only the worker and the scroll (children are not updated), and Render draws
//   the pieces in its own order, never the control's geometry or the child walk.
// Drawing it asks for the title's slow frame rate while the player is idle (SlowFrames) when
// its layer is the top one, and
// the haze is drawn at its fade's opacity in steps (ShownHazeOpacity), so the frames that
// change nothing a player could see redraw nothing; the foreground picture's quad leaves out
// its see-through top rows (TrimForeImage), and the back picture is drawn only where it can
// show past the foreground's opaque texels (SkyPieces), so a step of its scroll redraws the
// sky around the cliffs, not the whole window; and there, what its scroll cannot change (the
// sky's gradient, the same along each row, the hills' insides) is drawn standing still from
// one column of the picture stretched across, and only the rest moves (StillSky), so a step
// redraws the sun, the light clouds and the hills' outlines. These pieces, bands and copies
// are taken on the software rasteriser's drawing path only (Core::IsSoftwareDrawPath); on the
// plain path the pictures are drawn whole.
// Where the window scales the layout, the back picture is drawn from a copy made once at the
// window's scale (WindowCopies, Core::WindowCopy), texel for pixel on whole window pixels: the
// same pieces and still bands, each pixel one read of the copy at a texel's centre instead of
// a filtered read of the picture. The first back picture's copy stands where the picture itself would (its steps are
// whole pixels from where the scroll jumps back to), the second on the whole pixel before its
// place (under a pixel to the left). Meanwhile the full-size picture is let go (opened again
// from its file when the window is no longer scaled), and the copy is made again when the
// window's scale or place changes. The foreground is drawn itself: its see-through edges
// blend the filtered texel, which a copy would round first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "core/WindowCopy.h"
#include "ui/Control.h"

class CMinigameComponent;
class CEmitter;

class MainMenuClouds : public Core::CControl {
public:
    static constexpr const char* kBackPath = "art/mainmenu/MainMenuBack.jpg";
    static constexpr const char* kForePath = "art/mainmenu/MainMenuFore.png";
    static constexpr const char* kHazePath = "art/mainmenu/MainMenuHaze.png";
    static constexpr const char* kCloudPath = "art/mainmenu/MainMenuCloud.png";

    struct Settings {
        float cloudsSpeedFore = 70.0f;
        float cloudsSpeedMiddle = 80.0f;
        float cloudsSpeedBack = 90.0f;
        float hazeBlinkSpeed = 1.0f;
        float hazeOpacityMin = 0.3f;
        float cloudsOpacityMin = 0.3f;
        int appearForeMin = 30;
        int appearForeMax = 90;
        int appearMiddleMin = 40;
        int appearMiddleMax = 130;
        bool moveBackClouds = false;
    };

    MainMenuClouds(const std::string& name, Core::XmlNode* xml);
    ~MainMenuClouds() override;

    // Drops the control's own geometry, reads the settings and builds the backdrop.
    void InitFromXml(const std::shared_ptr<MainMenuClouds>& self, Core::XmlNode* xml);

    void Render() override;
    // The worker, then the back scroll; nothing else.
    void Update(float dt) override;

    // The pause before the next cloud, drawing from the game's rand() (see above).
    static float Pause(int min, int max);
    // Steps of the haze's fade as drawn (see ShownHazeOpacity).
    static constexpr float kHazeSteps = 32.0f;
    // The opacity the haze is drawn at while its fade stands at `opacity` (its lowest
    // `lowest`): the nearest of kHazeSteps steps, its ends exact.
    static float ShownHazeOpacity(float opacity, float lowest);

    // Where a cloud at `place` is drawn in a window showing `scale` pixels a unit: the nearest
    // place a whole number of pixels from the backdrop's origin along each axis (the cloud's
    // texels then meet the pixels as the back picture's do, and a cloud is redrawn only when it
    // moved a whole pixel).
    static glm::vec2 OnWholePixels(glm::vec2 place, glm::vec2 scale);

    // A rectangle of the backdrop's own units: left, top, right, bottom.
    struct Piece {
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    };
    // Units round a texel that is not opaque that the sky pieces hold too: a window that scales
    // the picture filters texels a little beyond the place a pixel maps to.
    static constexpr int kSkyMargin = 3;
    // Rows of a band of sky pieces; open runs of a band that lie closer than kSkyGap units are
    // one piece.
    static constexpr int kSkyBand = 64;
    static constexpr int kSkyGap = 32;
    // Where the back picture can show in a `width` by `height` backdrop past a foreground
    // picture of `texelsWide` by `texelsHigh` alphas placed at `place` at `size` units: every
    // unit outside that picture or within kSkyMargin units of a texel that is not opaque (an
    // open unit) lies in a piece. The rows open all across from the top are the first piece;
    // below them, bands of kSkyBand rows, each band's runs of columns holding an open unit
    // (the rows it holds them in) from left to right.
    static std::vector<Piece> SkyPieces(const std::vector<std::uint8_t>& alpha, int texelsWide, int texelsHigh,
                                        const glm::vec2& place, const glm::vec2& size, int width, int height);

    // Rows of a band of the still sky (StillSky).
    static constexpr int kStillBand = 64;
    // A band of the back picture's texel rows as its scroll shows it: outside `moving`, every
    // column holds in the band's rows (and kSkyMargin rows around them) the texels of column
    // `column`, and so do its neighbours within kSkyMargin columns, so the scrolled picture
    // shows there what that one column stretched across shows. `column` is -1 when no column
    // is like that (the whole band moves).
    struct SkyBand {
        int y0 = 0, y1 = 0;
        int column = -1;
        std::vector<std::pair<int, int>> moving;  // runs of texel columns [x0, x1), left to right
    };
    // The bands of kStillBand rows of a `texelsWide` by `texelsHigh` picture (bytes B, G, R, A,
    // rows `pitch` bytes apart). A band's column holds the texels most columns hold (the
    // previous band's column where it does; else the first still column); its moving runs are
    // the columns that are not still, runs closer than kSkyGap joined.
    static std::vector<SkyBand> StillSky(const std::uint8_t* bgra, int pitch, int texelsWide, int texelsHigh);

    // ---- inspection ----
    const Settings& GetSettings() const { return m_Settings; }
    const std::vector<std::shared_ptr<CMinigameComponent>>& GetForeClouds() const { return m_ForeClouds; }
    const std::vector<std::shared_ptr<CMinigameComponent>>& GetMiddleClouds() const { return m_MiddleClouds; }
    const std::vector<std::shared_ptr<CMinigameComponent>>& GetBackImages() const { return m_BackImages; }
    const std::shared_ptr<CMinigameComponent>& GetForeImage() const { return m_ForeImage; }
    const std::shared_ptr<CMinigameComponent>& GetHaze() const { return m_Haze; }
    const std::shared_ptr<CEmitter>& GetWaterfall() const { return m_Waterfall; }
    const std::shared_ptr<CEmitter>& GetWaterfallGlow() const { return m_WaterfallGlow; }
    int GetForeMirror() const { return m_ForeMirror; }
    int GetMiddleMirror() const { return m_MiddleMirror; }
    float GetBackSpeed() const { return m_BackSpeed; }
    // Empty until the first frame made the foreground's pixels; the back picture is drawn whole
    // until then.
    const std::vector<Piece>& GetSkyPieces() const { return m_SkyPieces; }
    // Empty until then too, and when the back picture's pixels could not be read.
    const std::vector<SkyBand>& GetStillSky() const { return m_StillSky; }
    // The copy the last frame drew the back pictures from (WindowCopies); empty when it drew
    // the pictures themselves.
    const Core::WindowCopy& GetBackCopy() const { return m_BackCopy; }
    // On (the default): a scaled window draws the back pictures from the copy. Off: from the
    // pictures themselves, for comparing the two in tests.
    static void UseWindowCopies(bool on);

private:
    void ReadSettings(Core::XmlNode* xml);
    // Whether its layer is the top one shown (the debug layer aside) and no transition runs:
    // only then is all the motion on screen slow (a dialog's caret, the help's demonstrations,
    // the credits' roll run at the display's rate).
    bool NothingDrawnOver() const;
    // The foreground picture's top rows show nothing (the sky above the cliffs shows through
    // them): its quad starts two rows above its first visible texel, so a redrawn pixel up
    // there is not filled once more for nothing. Once, after the first frame made its pixels.
    // Learns the sky pieces from the same alphas.
    void TrimForeImage();
    // Reads the back picture's texels back once (they are made by then) for StillSky.
    void LearnStillSky();
    // The back pictures' geometry: the sky pieces that each covers at its place, each piece
    // showing the texels the whole picture shows there. With the still sky, the first picture's
    // geometry begins with the still bands' quads, standing where the sky pieces are (one
    // column of the picture stretched across), and each picture then covers only its moving
    // runs there.
    void ShapeBackImages();
    // What a copy was made from: the picture (its file, or the texture itself when it has none),
    // the quad and where the window put it. Another one makes the copy again.
    struct CopySource {
        const void* slot = nullptr;
        std::string file;
        const void* texture = nullptr;
        std::uint64_t version = 0;
        std::vector<float> quad;
        bool operator==(const CopySource&) const = default;
    };
    // Keeps the back picture's copy for the window as it is now, made or made again, and lets
    // the full-size picture go; true when the frame draws from it. Releases it where the window
    // is not scaled, before the sky pieces are learnt and while a back picture is not drawn
    // plainly (white, at full opacity, neither turned nor mirrored).
    bool WindowCopies();
    void ReleaseWindowCopies();
    // Draws a cloud at OnWholePixels of its place; its place stays the exact one.
    static void DrawOnWholePixels(CMinigameComponent& cloud, glm::vec2 scale);
    void DrawBackCopies();
    // Draws a back picture itself where its copy would stand (DrawBackCopies): whole window
    // pixels from the place its scroll jumps back to, on the pixel at or before its own place;
    // its place stays the exact one. The scroll steps by whole pixels only where the frames
    // drawn showed the window's scale; a frame that draws the picture itself then shows the
    // same pixels as one drawn from its copy.
    static void DrawBackOnWholePixels(CMinigameComponent& back, float pixelsPerUnit);
    void Build();
    std::shared_ptr<CMinigameComponent> SpawnCloud(bool fore, int startX, float duration);
    void SpawnFirstForeCloud();
    void SpawnForeCloud();
    void SpawnMiddleCloud();
    void BlinkHaze();
    void RemoveForeCloud(const std::shared_ptr<CMinigameComponent>& cloud);
    void RemoveMiddleCloud(const std::shared_ptr<CMinigameComponent>& cloud);
    void RemoveCloud(std::vector<std::shared_ptr<CMinigameComponent>>& list,
                     const std::shared_ptr<CMinigameComponent>& cloud);
    void ResetBack();
    // The next spawn of a layer after `pause` seconds, beside the running actions.
    void ScheduleSpawn(float pause, void (MainMenuClouds::*spawner)());

    CActionWorker m_Worker;
    Settings m_Settings;
    std::shared_ptr<CMinigameComponent> m_ForeImage;
    std::shared_ptr<CMinigameComponent> m_Haze;
    std::vector<std::shared_ptr<CMinigameComponent>> m_ForeClouds;
    std::vector<std::shared_ptr<CMinigameComponent>> m_MiddleClouds;
    std::vector<std::shared_ptr<CMinigameComponent>> m_BackImages;
    int m_ForeMirror = -1;
    int m_MiddleMirror = 1;
    float m_BackSpeed = 0.0f;
    float m_BackX = 0.0f;  // the first back picture's exact place; it is drawn on whole units
    std::shared_ptr<CEmitter> m_Waterfall;
    std::shared_ptr<CEmitter> m_WaterfallGlow;
    bool m_ForeTrimmed = false;
    std::vector<Piece> m_SkyPieces;
    std::vector<SkyBand> m_StillSky;
    int m_Rendered = 0;
    float m_PixelsPerUnit = 1.0f;  // the window's, as the last frame drew the backdrop
    Core::WindowCopy m_BackCopy;
    CopySource m_BackSource;
    static bool s_WindowCopies;
};
