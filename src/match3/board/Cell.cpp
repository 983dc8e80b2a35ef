#include "match3/board/Cell.h"

#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#if defined(__SANITIZE_ADDRESS__)
#include <deque>

#include <sanitizer/asan_interface.h>
#define STONEROW_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define STONEROW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#define STONEROW_CELL_QUARANTINE 1
#else
#define STONEROW_POISON(p, n) ((void)(p), (void)(n))
#define STONEROW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "app/Constants.h"
#include "core/ActionRandom.h"
#include "core/Geometry.h"
#include "match3/board/GameField.h"
#include "media/Emitter.h"

namespace Match {
namespace {

constexpr float kShakeStep = 0.02f;  // seconds between two jitter offsets

glm::vec2 CellSize() { return {static_cast<float>(kCellWidth), static_cast<float>(kCellHeight)}; }

// T(position) R(rotation) S(scale) T(-pivot): the sprite's centre lands on position.
glm::mat4 PlaceSprite(const glm::vec2& position, float rotation, const glm::vec2& scale, const glm::vec2& pivot) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(position, 0.0f));
    m = glm::rotate(m, glm::radians(rotation), glm::vec3(0.0f, 0.0f, 1.0f));
    m = glm::scale(m, glm::vec3(scale, 1.0f));
    return glm::translate(m, glm::vec3(-pivot, 0.0f));
}

const glm::vec2 kCellPivot{static_cast<float>(kHalfCellWidth), static_cast<float>(kHalfCellHeight)};
const glm::vec2 kTilePivot{static_cast<float>(kHalfChipWidth), static_cast<float>(kHalfChipHeight)};

// Drops an effect whose emitter has reported the end of its effect.
void UpdateEffect(std::shared_ptr<CEmitter>& effect, float dt) {
    if (!effect) return;
    effect->Update(dt);
    if (effect->IsFinished()) effect.reset();
}

// The blocks cells are made in. A free place holds the next free place in its first bytes,
// the most recently freed first: handing a cell back writes only into its own place, which
// its destructor has just read (a list of its own, mostly untouched until the level's end,
// cost that frame its fresh pages).
struct CellPool {
    static constexpr std::size_t kCellsPerBlock = 1024;
    static constexpr std::size_t kPlace = (sizeof(Cell) + alignof(Cell) - 1) / alignof(Cell) * alignof(Cell);
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    void* free = nullptr;
    std::size_t alive = 0;
#if defined(STONEROW_CELL_QUARANTINE)
    // Under the address sanitizer a freed place stays poisoned, out of the free list, until a
    // whole table's worth of places has been freed after it, as the sanitizer keeps freed heap
    // memory: the next board is made in other places, so a cell pointer kept across a level's
    // restart reads poisoned memory (and is reported) instead of another board's live cell.
    static constexpr std::size_t kQuarantinePlaces = std::size_t(kGridCellCount);
    std::deque<void*> quarantine;
#endif
};

// Never destroyed: cells held by other static objects may go after it at the program's end.
CellPool& Pool() {
    static CellPool* pool = new CellPool;
    return *pool;
}

void*& NextFree(void* place) { return *static_cast<void**>(place); }

}  // namespace

void* Cell::operator new(std::size_t size) {
    // A class derived from Cell (none is) would be larger than a place.
    if (size != sizeof(Cell)) return ::operator new(size);
    static_assert(alignof(Cell) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks are aligned as new aligns");
    static_assert(sizeof(Cell) >= sizeof(void*), "a free place holds the next one");
    CellPool& pool = Pool();
    if (!pool.free) {
        // Linked so that the block's places are handed out in order.
        pool.blocks.emplace_back(new unsigned char[CellPool::kPlace * CellPool::kCellsPerBlock]);
        unsigned char* block = pool.blocks.back().get();
        for (std::size_t i = CellPool::kCellsPerBlock; i-- > 0;) {
            void* place = block + i * CellPool::kPlace;
            NextFree(place) = pool.free;
            pool.free = place;
        }
        // A free place is poisoned for the address sanitizer, as freed heap memory is.
        STONEROW_POISON(block, CellPool::kPlace * CellPool::kCellsPerBlock);
    }
    void* place = pool.free;
    STONEROW_UNPOISON(place, sizeof(Cell));
    pool.free = NextFree(place);
    ++pool.alive;
    return place;
}

void Cell::operator delete(void* cell, std::size_t size) noexcept {
    if (!cell) return;
    if (size != sizeof(Cell)) {
        ::operator delete(cell);
        return;
    }
    CellPool& pool = Pool();
    --pool.alive;
#if defined(STONEROW_CELL_QUARANTINE)
    STONEROW_POISON(cell, sizeof(Cell));
    pool.quarantine.push_back(cell);
    if (pool.quarantine.size() <= CellPool::kQuarantinePlaces) return;
    cell = pool.quarantine.front();
    pool.quarantine.pop_front();
    STONEROW_UNPOISON(cell, sizeof(void*));
#endif
    NextFree(cell) = pool.free;
    pool.free = cell;
    STONEROW_POISON(cell, sizeof(Cell));
}

std::size_t Cell::PooledCellsAlive() { return Pool().alive; }

std::size_t Cell::PooledCellsHeld() { return Pool().blocks.size() * CellPool::kCellsPerBlock; }

Cell::Cell(int x, int y) {
    Reset();
    boardPos = {x, y};
    key = CellKey(x, y);
    updateCellTransform();
}

Cell::~Cell() = default;

bool Cell::AdvanceGeometryTransition(float dt) {
    auto& t = geometryTransition;
    if (!t) return false;
    t->elapsed += dt;
    t->progress = t->elapsed / t->duration;
    if (t->elapsed >= t->duration) {
        if (t->looping) {
            t->phase = !t->phase;
            t->elapsed = t->progress = 0.0f;
        } else if (!t->phase) {
            t->phase = true;
            t->elapsed = t->progress = 0.0f;
        }
    }
    if (t->looping || !t->phase || t->elapsed < t->duration) return false;
    if (ownLayer) ownLayer->geometry = t->newGeometry;
    t.reset();
    return true;
}

void Cell::Reset() {
    visible = true;
    explored = false;
    chipOffset = {0.0f, 0.0f};
    chipScale = {1.0f, 1.0f};
    chipRotation = 0.0f;
    chipAlpha = 1.0f;
    fadeAlpha = 1.0f;
    cellOffset = {0.0f, 0.0f};
    boardPos = {0, 0};
    cellType = CT_Empty;
    obstacleid = -1;
    areaIndex = -1;
    chipType = 0;
    tileType = TT_Normal_1;
    tileTransform.reset();
    hiddenItem = -1;
    locked = false;
    enabled = false;
    highlighted = false;
    inWave = false;
    chipAttributes.clear();
    tileAttributes.clear();
    geometryTransition.reset();
    ownLayer.reset();
    fade.reset();
    shake.reset();
    borderLayers.clear();
    borderEmbellishmentLayers.clear();
    overlayGeometries.clear();
    tileMatrix = glm::mat4(1.0f);
    chipMatrix = glm::mat4(1.0f);
    cellMatrix = glm::mat4(1.0f);
    chipEffect.reset();
    cellEffect.reset();
    hoverAction.reset();
    squeezeAction.reset();
    key = 0;
}

glm::vec2 Cell::GetPixelPosition() const { return glm::vec2(boardPos) * CellSize(); }

namespace {

std::unique_ptr<CellLayer> MakeLayer(const Cell& cell, Core::Geometry* geometry, int areaIndex, float rotation,
                                     const glm::vec2& scale) {
    auto layer = std::make_unique<CellLayer>();
    layer->geometry = geometry;
    layer->shown = areaIndex < 1;
    layer->areaIndex = areaIndex;
    layer->rotation = rotation;
    layer->scale = scale;
    layer->transform =
        PlaceSprite(cell.cellOffset + glm::vec2(cell.boardPos) * CellSize(), rotation, scale, kCellPivot);
    return layer;
}

}  // namespace

void Cell::setCellGeometry(Core::Geometry* geometry, int index, float rotation, const glm::vec2& scale) {
    ownLayer = MakeLayer(*this, geometry, index, rotation, scale);
    updateCellTransform();
}

void Cell::setBorderGeometry(Core::Geometry* geometry, int index, float rotation, const glm::vec2& scale) {
    borderLayers.push_back(MakeLayer(*this, geometry, index, rotation, scale));
}

void Cell::setBorderEmbelishmentGeometry(Core::Geometry* geometry, int index, float rotation, const glm::vec2& scale) {
    borderEmbellishmentLayers.push_back(MakeLayer(*this, geometry, index, rotation, scale));
}

void Cell::setTileTransformData(float rotation, const glm::vec2& scale) {
    tileTransform = std::make_unique<TileTransformData>(TileTransformData{rotation, scale});
}

void Cell::updateCellTransform() {
    const float rotation = ownLayer ? ownLayer->rotation : 0.0f;
    const glm::vec2 scale = ownLayer ? ownLayer->scale : glm::vec2(1.0f, 1.0f);
    cellMatrix = PlaceSprite(cellOffset + glm::vec2(boardPos) * CellSize(), rotation, scale, kCellPivot);
}

void Cell::updateChipTransform() {
    const glm::vec2 centre = chipOffset + glm::vec2(boardPos) * CellSize();
    chipMatrix = PlaceSprite(centre, chipRotation, chipScale, kCellPivot);
    if (chipEffect) chipEffect->SetPosition(centre);
}

void Cell::updateTileTransform() {
    const float rotation = tileTransform ? tileTransform->rotation : 0.0f;
    const glm::vec2 scale = tileTransform ? tileTransform->scale : glm::vec2(1.0f, 1.0f);
    tileMatrix = PlaceSprite(cellOffset + glm::vec2(boardPos) * CellSize(), rotation, scale, kTilePivot);
}

void Cell::SwapChip(Cell& other) {
    std::swap(chipType, other.chipType);
    std::swap(chipAttributes, other.chipAttributes);
    std::swap(chipEffect, other.chipEffect);
    chipOffset = {0.0f, 0.0f};
    other.chipOffset = {0.0f, 0.0f};
    updateChipTransform();
    other.updateChipTransform();
}

void Cell::Update(float dt) {
    UpdateEffect(chipEffect, dt);
    UpdateEffect(cellEffect, dt);

    if (fade) {
        fade->elapsed = std::min(fade->elapsed + dt, fade->duration);
        const float t = fade->duration > 0.0f ? fade->elapsed / fade->duration : 1.0f;
        fade->value = (1.0f - t) * fade->from + t * fade->to;
        fadeAlpha = fade->value;
        if (fade->elapsed >= fade->duration) fade.reset();
    }

    if (!shake) return;
    shake->remaining = std::max(shake->remaining - dt, 0.0f);
    shake->accumulator += dt;
    if (shake->accumulator >= kShakeStep) {
        shake->x = RandomFloat(-shake->amplitude, shake->amplitude);
        shake->y = RandomFloat(-shake->amplitude, shake->amplitude);
        shake->accumulator = 0.0f;
    }
    chipOffset = {shake->x, shake->y};
    if (shake->remaining <= 0.0f) {
        chipOffset = {0.0f, 0.0f};
        shake.reset();
    }
    updateChipTransform();
}

std::unique_ptr<Core::Geometry, Core::GeometryRelease> StartSheetCrossFade(Cell& cell, Core::TextureSlot* sheet,
                                                                           float duration) {
    if (!cell.ownLayer || !cell.ownLayer->geometry) return nullptr;
    std::unique_ptr<Core::Geometry, Core::GeometryRelease> made(new Core::Geometry());
    made->CopyFrom(*cell.ownLayer->geometry);
    // The copy keeps the tile's place on the sheet: the other sheet has the same layout.
    glm::vec2 uvMin, uvMax;
    bool rotated = false;
    cell.ownLayer->geometry->GetUvRect(uvMin, uvMax, rotated);
    made->SetUvRect(uvMin, uvMax, rotated);
    made->Transform(cell.ownLayer->transform, 1.0f);
    made->set_texture(sheet);
    auto t = std::make_unique<CellGeometryTransition>();
    t->newGeometry = made.get();
    t->oldGeometry = cell.ownLayer->geometry;
    t->duration = duration;
    cell.geometryTransition = std::move(t);
    return made;
}

}  // namespace Match
