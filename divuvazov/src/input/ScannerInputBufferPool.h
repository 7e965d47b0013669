/*
 * The input layers and levels a scanner handle is done with, kept for its
 * next pushes: an expansion pushes a level and a few text layers and drops
 * them again, many thousand times in a run, and a kept layer brings its
 * work queue's storage along.
 *
 * A kept object is handed out again only when nothing but the pool holds it,
 * so a caller that still holds a layer or a level (to compare it with the
 * current one, say) never sees it reused under it; it is reset as it is
 * handed out. File layers are never kept: they are few, and a weak reference
 * to one must not come back to life as another file's layer.
 */
#ifndef DIVUVAZOV_SCANNERINPUTBUFFERPOOL_H
#define DIVUVAZOV_SCANNERINPUTBUFFERPOOL_H

#include <cstddef>
#include <memory>
#include <vector>

class ScannerInputBuffer;
class ScannerInputBufferStack;

class ScannerInputBufferPool {
public:
    using BufferPtr = std::shared_ptr<ScannerInputBuffer>;
    using LevelPtr = std::shared_ptr<ScannerInputBufferStack>;

    // Most objects kept of each kind; more are let go, and so is a layer
    // whose storage grew past MAX_KEPT_BYTES (a long expansion's).
    static constexpr std::size_t MAX_KEPT = 256;
    static constexpr std::size_t MAX_KEPT_BYTES = 64 * 1024;

    // A fresh text layer / level: a kept one reset, or a new one.
    BufferPtr TakeLayer();
    LevelPtr TakeLevel();
    // Keeps a layer (a text layer) or a level the handle no longer uses.
    void GiveLayer(BufferPtr layer);
    void GiveLevel(LevelPtr level);
    void Clear();

    std::size_t KeptLayers() const { return layers.size(); }
    std::size_t KeptLevels() const { return levels.size(); }

private:
    std::vector<BufferPtr> layers;
    std::vector<LevelPtr> levels;
};

#endif /* DIVUVAZOV_SCANNERINPUTBUFFERPOOL_H */
