/*
 * Keeps layers and levels in two vectors used as stacks: the newest is tried first, entries still
 * shared are dropped on the way, and a new object is made when none is left. Taking a level can
 * also refill the layer list, since recycling the level gives its layers back here.
 */
#include "input/ScannerInputBufferPool.h"

#include "input/ScannerInputBuffer.h"
#include "input/ScannerInputBufferStack.h"

ScannerInputBufferPool::BufferPtr ScannerInputBufferPool::TakeLayer()
{
    while (!layers.empty()) {
        // Moving the pointer out leaves no second reference in the vector, so a use count of 1
        // below means this local is the sole owner.
        BufferPtr layer = std::move(layers.back());
        layers.pop_back();
        // Held elsewhere as well: the holder keeps it, the pool lets it go.
        if (layer.use_count() == 1) {
            layer->Recycle();
            return layer;
        }
    }
    return std::make_shared<ScannerInputBuffer>();
}

ScannerInputBufferPool::LevelPtr ScannerInputBufferPool::TakeLevel()
{
    while (!levels.empty()) {
        LevelPtr level = std::move(levels.back());
        levels.pop_back();
        if (level.use_count() == 1) {
            level->Recycle(*this);
            return level;
        }
    }
    return std::make_shared<ScannerInputBufferStack>();
}

void ScannerInputBufferPool::GiveLayer(BufferPtr layer)
{
    if (layer != nullptr && !layer->IsScannerFileBuffer() && layer->WorkCapacity() <= MAX_KEPT_BYTES &&
        layers.size() < MAX_KEPT) {
        layers.push_back(std::move(layer));
    }
}

void ScannerInputBufferPool::GiveLevel(LevelPtr level)
{
    if (level != nullptr && levels.size() < MAX_KEPT) {
        levels.push_back(std::move(level));
    }
}

void ScannerInputBufferPool::Clear()
{
    layers.clear();
    levels.clear();
}
