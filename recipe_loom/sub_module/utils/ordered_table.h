/*
 * OrderedTable: a table keyed by name that keeps the order in which names
 * were first stored, with hashed lookup by string_view. Replacing the entry
 * of a name keeps its place; removing a name and storing it again puts it at
 * the end. Used for variable scopes and the target table, whose listings
 * (.VARIABLES, the JSON export) follow definition order.
 *
 * Entries are held by shared_ptr so that their addresses stay put while the
 * table grows; the key is a view of the name held by the entry itself, which
 * must never change while the entry is stored.
 */
#ifndef RECIPE_LOOM_UTILS_ORDERED_TABLE_H
#define RECIPE_LOOM_UTILS_ORDERED_TABLE_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace recipe_loom {

// Transparent hash so that lookups by string_view allocate nothing.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept
    {
        return std::hash<std::string_view>{}(text);
    }
};

template <typename T>
class OrderedTable {
public:
    // The entry stored under the name, or null.
    T* find(std::string_view name) const
    {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : slots_[it->second].entry.get();
    }

    std::shared_ptr<T> find_shared(std::string_view name) const
    {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : slots_[it->second].entry;
    }

    // Stores the entry under key, a view of a name owned by the entry.
    void put(std::string_view key, std::shared_ptr<T> entry)
    {
        auto it = index_.find(key);
        if (it != index_.end()) {
            std::size_t slot = it->second;
            // The old key viewed the replaced entry's name: re-key it.
            index_.erase(it);
            index_.emplace(key, slot);
            slots_[slot] = Slot{key, std::move(entry)};
            return;
        }
        index_.emplace(key, slots_.size());
        slots_.push_back(Slot{key, std::move(entry)});
    }

    bool erase(std::string_view name)
    {
        auto it = index_.find(name);
        if (it == index_.end()) {
            return false;
        }
        std::size_t slot = it->second;
        index_.erase(it);
        slots_[slot].entry.reset();
        ++holes_;
        if (holes_ > 32 && holes_ * 2 > slots_.size()) {
            compact();
        }
        return true;
    }

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }

    // Calls fn(T&) for every entry in order.
    template <typename Fn>
    void for_each(Fn&& fn) const
    {
        for (const auto& slot : slots_) {
            if (slot.entry) {
                fn(*slot.entry);
            }
        }
    }

    // The entries in order.
    std::vector<std::shared_ptr<T>> entries() const
    {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(index_.size());
        for_each_slot([&](const std::shared_ptr<T>& entry) { out.push_back(entry); });
        return out;
    }

    void clear()
    {
        index_.clear();
        slots_.clear();
        holes_ = 0;
    }

private:
    struct Slot {
        std::string_view key;
        std::shared_ptr<T> entry;
    };

    template <typename Fn>
    void for_each_slot(Fn&& fn) const
    {
        for (const auto& slot : slots_) {
            if (slot.entry) {
                fn(slot.entry);
            }
        }
    }

    void compact()
    {
        std::vector<Slot> kept;
        kept.reserve(index_.size());
        for (auto& slot : slots_) {
            if (slot.entry) {
                index_[slot.key] = kept.size();
                kept.push_back(std::move(slot));
            }
        }
        slots_ = std::move(kept);
        holes_ = 0;
    }

    std::vector<Slot> slots_;
    std::unordered_map<std::string_view, std::size_t, NameHash, std::equal_to<>> index_;
    std::size_t holes_ = 0;
};

}  // namespace recipe_loom

#endif
