/*
 * OrderedTable: a table keyed by name that keeps the order in which names
 * were first stored, with hashed lookup by string_view. Replacing the entry
 * of a name keeps its place; removing a name and storing it again puts it at
 * the end. Used for variable scopes and the target table, whose listings
 * (.VARIABLES, the JSON export) follow definition order.
 *
 * Entries are held by shared_ptr so that their addresses stay put while the
 * table grows; the key is a view of the name held by the entry itself, which
 * must never change while the entry is stored. A small table is searched in
 * order; one that grows past kLinearLimit entries gets a hash index.
 */
#ifndef RECIPE_LOOM_BASE_ORDERED_TABLE_H
#define RECIPE_LOOM_BASE_ORDERED_TABLE_H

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
        std::size_t slot = locate(name);
        return slot == kNone ? nullptr : slots_[slot].entry.get();
    }

    // The entry stored under the name, looked for first at the slot `hint`,
    // which then names the slot after the entry found. Names looked up in
    // the order they were stored are found at once.
    T* find_from(std::string_view name, std::size_t& hint) const
    {
        std::size_t slot = hint < slots_.size() && slots_[hint].entry && slots_[hint].key == name ? hint : locate(name);
        if (slot == kNone) {
            return nullptr;
        }
        hint = slot + 1;
        return slots_[slot].entry.get();
    }

    std::shared_ptr<T> find_shared(std::string_view name) const
    {
        std::size_t slot = locate(name);
        return slot == kNone ? nullptr : slots_[slot].entry;
    }

    // Stores the entry under key, a view of a name owned by the entry.
    void put(std::string_view key, std::shared_ptr<T> entry)
    {
        std::size_t slot = locate(key);
        if (slot != kNone) {
            if (indexed_) {
                // The old key viewed the replaced entry's name: re-key it.
                index_.erase(slots_[slot].key);
                index_.emplace(key, slot);
            }
            slots_[slot] = Slot{key, std::move(entry)};
            return;
        }
        put_new(key, std::move(entry));
    }

    // Stores the entry at the end under a key that the table does not hold
    // yet, without looking for it first.
    void put_new(std::string_view key, std::shared_ptr<T> entry)
    {
        if (indexed_) {
            index_.emplace(key, slots_.size());
        }
        slots_.push_back(Slot{key, std::move(entry)});
        ++live_;
        if (!indexed_ && live_ > kLinearLimit) {
            build_index();
        }
    }

    bool erase(std::string_view name)
    {
        std::size_t slot = locate(name);
        if (slot == kNone) {
            return false;
        }
        if (indexed_) {
            index_.erase(slots_[slot].key);
        }
        slots_[slot].entry.reset();
        --live_;
        ++holes_;
        if (holes_ > 32 && holes_ * 2 > slots_.size()) {
            compact();
        }
        return true;
    }

    // Room for n entries in all without growing.
    void reserve(std::size_t n)
    {
        if (n > slots_.capacity()) {
            slots_.reserve(n);
        }
        if (indexed_) {
            index_.reserve(n);
        }
    }

    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }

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

    // Calls fn(const std::shared_ptr<T>&) for every entry in order.
    template <typename Fn>
    void for_each_entry(Fn&& fn) const
    {
        for (const auto& slot : slots_) {
            if (slot.entry) {
                fn(slot.entry);
            }
        }
    }

    // The entries in order.
    std::vector<std::shared_ptr<T>> entries() const
    {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(live_);
        for (const auto& slot : slots_) {
            if (slot.entry) {
                out.push_back(slot.entry);
            }
        }
        return out;
    }

    void clear()
    {
        index_.clear();
        slots_.clear();
        holes_ = 0;
        live_ = 0;
        indexed_ = false;
    }

private:
    // Up to this many entries a table is searched in order, without a hash
    // index: most scopes (a rule's automatic variables, a target's own
    // variables, a function's arguments) are that small.
    static constexpr std::size_t kLinearLimit = 32;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Slot {
        std::string_view key;
        std::shared_ptr<T> entry;
    };

    std::size_t locate(std::string_view name) const
    {
        if (indexed_) {
            auto it = index_.find(name);
            return it == index_.end() ? kNone : it->second;
        }
        for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
            // A removed entry's key viewed its name: look at live ones only.
            const Slot& at = slots_[slot];
            if (at.key.size() == name.size() && at.entry
                && (name.empty() || (at.key[0] == name[0] && at.key.compare(1, name.size() - 1, name.substr(1)) == 0))) {
                return slot;
            }
        }
        return kNone;
    }

    void build_index()
    {
        index_.reserve(slots_.size() * 2);
        for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
            if (slots_[slot].entry) {
                index_.emplace(slots_[slot].key, slot);
            }
        }
        indexed_ = true;
    }

    void compact()
    {
        std::vector<Slot> kept;
        kept.reserve(live_);
        for (auto& slot : slots_) {
            if (slot.entry) {
                if (indexed_) {
                    index_[slot.key] = kept.size();
                }
                kept.push_back(std::move(slot));
            }
        }
        slots_ = std::move(kept);
        holes_ = 0;
    }

    std::vector<Slot> slots_;
    std::unordered_map<std::string_view, std::size_t, NameHash, std::equal_to<>> index_;
    std::size_t holes_ = 0;
    std::size_t live_ = 0;
    bool indexed_ = false;
};

}  // namespace recipe_loom

#endif
