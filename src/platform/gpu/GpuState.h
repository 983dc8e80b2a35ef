#pragma once
// What the device's three parts share: the state of the context and of the window's frame,
// and the functions each part offers the others. Gpu.cpp holds the context, the states it
// applies and the draws; GpuTextures.cpp the textures (storing, deferred making, opaque
// masks); GpuFrame.cpp the window's frame record and the partial redraw (damage, occlusion,
// showing the frame). Nothing outside src/platform/gpu includes this file.

#include <GL/glcorearb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <SDL_syswm.h>
#include <glm/mat4x4.hpp>

#include "platform/gpu/Gpu.h"

namespace Gpu {

// Set only through DriverDraws.h (benchmarks and tests): the GL calls that clear, upload and
// draw are left out.
extern bool g_DriverDrawsSkipped;

using CopySubBuffer = void (*)(Display*, ::Window, int, int, int, int);

// A rectangle of the window's frame buffer: x0, y0, x1, y1 (GL rows).
using Box = std::array<int, 4>;

// A draw (or a clear) with every state it is drawn with.
struct Command {
    bool clear = false;
    float color[4] = {};
    GLenum mode = GL_TRIANGLES;
    bool indexed = false;
    long count = 0;
    Texture* texture = nullptr;  // null: the white texture
    std::uint64_t version = 0;
    GLint filter = GL_LINEAR;
    GLint address = GL_CLAMP_TO_EDGE;
    int blend = 1;
    glm::mat4 matrix{1.0f};
    Texture* target = nullptr;  // null: the window
    int viewport[4] = {};       // x, y (GL, from the bottom), width, height
    unsigned firstVertex = 0;   // into the frame's vertex and index copies
    unsigned vertexCount = 0;
    unsigned firstIndex = 0;
    unsigned indexCount = 0;
    int box[4] = {};    // pixels the command may touch: x0, y0, x1, y1 (GL rows)
    int cover[4] = {};  // pixels it surely paints opaque (whatever was below), or none
};

// The window's draws of one frame, in order, with copies of their vertices and indices.
struct FrameRecord {
    std::vector<Command> commands;
    std::vector<BatchVertex> vertices;
    std::vector<std::uint16_t> indices;
    // Some of its commands were issued with the driver's draws skipped: the frame buffer
    // does not hold this frame, so the next one is not compared with it.
    bool undrawn = false;
    // A texture one of its draws reads was released since: the record may not be drawn again.
    bool released = false;
    void Clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
        undrawn = false;
        released = false;
    }
};

// A render target whose frames are kept (KeepTargetFrames): a frame drawn into it from a
// clear on is held like the window's, compared with the frame its pixels hold and drawn
// again only where the two differ.
struct KeptTarget {
    Texture* texture = nullptr;
    FrameRecord frame;     // the frame being drawn into it, held
    FrameRecord previous;  // the frame its pixels hold
    bool previousValid = false;
    bool recording = false;   // a frame was begun by a clear and is not drawn yet
    long long lastDrawn = 0;  // pixels its last frame drew again
    // What its last frames changed: from the texture's version before to the one after, the
    // boxes drawn again (GL rows of the target). A window draw that reads it with the same
    // vertices changed only there.
    struct Change {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        std::vector<Box> boxes;
    };
    std::vector<Change> changes;
    // KeptTargetDrawnBoxes' finding for the frame its pixels hold, kept for as long as the
    // frames after it change none of its pixels: their draws then reach the same cells (a
    // draw that moved, grew or went away changes pixels; one that changed beneath a later
    // opaque draw stays inside that draw's cells).
    std::vector<std::array<int, 4>> drawnBoxes;
    bool drawnBoxesKnown = false;
    // For finding a later frame's: the frame they were found for, and the cells (x0, y0, x1,
    // y1, in cells) each of its commands reaches, those of command i from drawnCellsStart[i]
    // on; a command the same at the same place in the later frame reaches the same cells.
    FrameRecord drawnFrom;
    std::vector<std::array<int, 4>> drawnCells;
    std::vector<std::size_t> drawnCellsStart;
};

// What the GL context is set to (so that states are set only when they change).
struct Applied {
    int program = -1;  // index into State::programs
    GLuint framebuffer = ~0u;
    GLuint texture = 0;
    GLint filter = GL_LINEAR;
    GLint address = GL_CLAMP_TO_EDGE;
    int blend = -1;
    int addColor = -1;  // u_AddColor of the program in use: 2 premultiplied, 1 add, 0 multiply, -1 not yet set
    bool matrixSet = false;
    glm::mat4 matrix{1.0f};
    float target[3] = {0.0f, 0.0f, 0.0f};
    bool targetSet = false;
    int viewport[4] = {-1, -1, -1, -1};
    bool upperLeft = false;  // glClipControl's origin is the upper left (a retained target)
};

// A shader program and its uniforms.
struct Program {
    GLuint id = 0;
    GLint matrixLocation = -1;
    GLint targetLocation = -1;
    GLint addColorLocation = -1;
};
// The programs: every vertex's colour passed on, or none (every vertex opaque white), or an
// opaque texture's texels copied as they are (every vertex opaque white, blending off), or
// the texel sampled written as it is (every vertex opaque white), the one program the
// software rasteriser's fixed-point path takes (see kFragmentShader in Gpu.cpp).
constexpr int kColorProgram = 0;
constexpr int kWhiteProgram = 1;
constexpr int kCopyProgram = 2;
constexpr int kTexelProgram = 3;
constexpr int kPrograms = 4;

struct State {
    SDL_GLContext context = nullptr;
    // GL_MAX_TEXTURE_SIZE, read once when the context opens so that image loaders on worker
    // threads can check sizes without a GL call.
    int maxTextureSize = 0;
    Program programs[kPrograms];
    // A program made at first use that would not build (reported once).
    bool programRefused[kPrograms] = {};
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint sampler = 0;
    GLuint whiteTexture = 0;
    unsigned vertexCapacity = 0;
    unsigned indexCapacity = 0;
    unsigned vertexOffset = 0;  // where the next batch is appended in the dynamic buffers
    unsigned indexOffset = 0;
    unsigned orphans = 0;                       // times the dynamic buffers were given up for fresh storage
    unsigned indexBufferCapacity = 0;           // indices the index buffer holds (twice a batch's)
    bool quadRuns = false;                      // batches drawn in quad runs where they pay (SoftwarePath.h)
    std::vector<std::uint16_t> quadRunIndices;  // a batch's indices laid out in quad runs
    std::vector<BatchVertex> texelVertices;     // a texel draw's vertices, spans widened (WidenTexelSpans)
    std::vector<std::uint8_t> cornerUses;       // quads each of its vertices is a corner of
    std::uint64_t driverDraws = 0;              // the driver's draw calls since Open
    bool shortcuts = true;                      // SetSamplingShortcuts
    bool clipControl = false;                   // retained targets drawn with the clip origin upper left
    std::uint64_t copiedDraws = 0;              // draws made by the copy program since Open
    std::uint64_t nearestDraws = 0;             // draws sampled nearest since Open
    std::uint64_t texelDraws = 0;               // draws made by the texel program since Open
    bool swapSynchronised = false;              // vsync was asked for and the driver took it
    DrawPath path = DrawPath::Plain;            // chosen at Open (see DrawPath in Gpu.h)
    // The states the next draw is made with.
    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    Texture* texture = nullptr;
    GLint filter = GL_LINEAR;
    GLint address = GL_CLAMP_TO_EDGE;
    int blend = 1;
    Texture* target = nullptr;  // null: the window
    int targetWidth = 0;
    int targetHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int viewport[4] = {0, 0, 1, 1};  // GL coordinates
    Applied applied;
    // Partial redraw: the window's back buffer is never swapped, only the rectangles that
    // changed are copied to the window (GLX_MESA_copy_sub_buffer), so it keeps the last frame.
    CopySubBuffer copySubBuffer = nullptr;
    Display* display = nullptr;
    ::Window drawable = 0;
    bool partialAllowed = true;  // SetPartialRedraw
    bool partialRedraw = false;  // allowed, and the window can show part of its back buffer
    // The next frame is shown by a real swap (which also takes a new window size); the back
    // buffer is then undefined, so the frame after it is drawn and copied whole.
    bool swapNext = true;
    std::vector<Box> shown;                         // what this frame changed in the back buffer, apart
    std::vector<std::unique_ptr<KeptTarget>> kept;  // KeepTargetFrames
    FrameRecord frame;                              // this frame's window draws
    // BeginStatesAhead: window draws are kept here instead, for EndStatesAhead.
    bool statesAhead = false;
    bool targetsAhead = false;  // render targets' draws and clears are kept too
    FrameRecord ahead;
    FrameRecord previous;  // the frame the window's frame buffer holds
    bool previousValid = false;
    std::size_t issued = 0;   // commands of `frame` already drawn
    bool drawAtOnce = false;  // the rest of this frame is drawn as it comes
    long long lastRedrawn = 0;
    // A texture of 1 MB or more whose storage was made at the start went this frame: the heap
    // holds that storage, handed back after the frame.
    bool releaseFreed = false;
    unsigned heapTrims = 0;  // trims so far (HeapTrims)
    double trimMs = 0.0;     // processor time trimming, since TakeTextureWork
    bool scissor = false;    // the scissor test is on (a box of a partial redraw)
    // The drawing states handed to the driver since Open (DriverStateKey) while they were
    // counted, sorted, and the driver calls timed (SetDriverCallTiming) since
    // TakeSlowDriverCalls.
    std::vector<std::uint32_t> statesUsed;
    bool statesCounted = false;  // SetDrawingStatesCounted
    double slowCallMs = 0.0;     // above 0: driver calls are timed (and their states counted)
    PresentWork present;         // while timed, since TakePresentWork
    std::vector<DriverCall> slowCalls;
};

extern State g_State;

// ---- Gpu.cpp: the context and its states ----

// A number never handed out before (texture versions).
std::uint64_t NextVersion();
// Draws go to the window's back buffer or to a render target's frame buffer.
GLuint WindowFramebuffer();
void ApplyFramebuffer(GLuint framebuffer);
// Sets the context to a command's target, viewport, matrix, blend mode and texture; `copied`:
// its texels are written with blending off.
void ApplyDrawStates(const Command& c, bool copied);
// Binds a texture for an upload or a read-back; RestoreBinding puts stage 0 back.
void BindForTransfer(GLuint id);
void RestoreBinding();
// Turns the scissor test on with that box (GL rows), or off for null.
void SetScissor(const Box* box);
// Clears the frame buffer of a command's target (within the scissor box, when on).
void ClearTarget(const Command& c);
// Appends a command's vertices (and indices) to the dynamic buffers and draws it.
void UploadAndDraw(const Command& c, const BatchVertex* vertices, const std::uint16_t* indices);
// Whether the X server holds the window's buffer at the frame's size.
bool DrawableHasFrameSize();

// ---- GpuTextures.cpp: textures ----

std::size_t MaskBytes(std::size_t count);
bool MaskBit(const std::vector<std::uint8_t>& mask, std::size_t i);
// Makes the deferred textures among `textures` (each once), their sources side by side.
void MakeTextures(std::vector<Texture*> textures);
// Drops the pixels being made ahead of use (the context closes).
void DropStartedTextures();

// ---- GpuFrame.cpp: the window's frame and the partial redraw ----

// Draws a held command from its frame record.
void IssueCommand(const Command& c, const FrameRecord& record);
// Draws what this frame holds, and the rest of the frame as it comes.
void DrawFrameNow();
// Before the pixels of `texture` change (or it goes): the held draws that read it are drawn.
void BeforeTextureChanges(const Texture* texture);
// A command with the states the next draw is made with.
Command CurrentCommand();
// Copies a command's vertices and indices to the end of a frame record's and points the
// command at the copies.
void CopyGeometry(FrameRecord& f, Command& c, const BatchVertex* vertices, const std::uint16_t* indices);
// Keeps a window command (with copies of its vertices and indices) for this frame.
void HoldCommand(Command c, const BatchVertex* vertices, const std::uint16_t* indices);
// Keeps a command drawn into a kept target for the frame it is recording.
void HoldTargetCommand(KeptTarget& kept, Command c, const BatchVertex* vertices, const std::uint16_t* indices);
// The kept target of that texture, or null.
KeptTarget* FindKept(const Texture* texture);
// Draws a kept target's held frame where it changed (nothing when none is held).
void FinishTargetFrame(KeptTarget& kept);
// Draws the held frames of every kept target.
void FinishTargetFrames();

}  // namespace Gpu
