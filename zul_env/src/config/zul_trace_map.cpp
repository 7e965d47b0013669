/*
 * ZUL_TRACE_MAP: items name:tool let a program be traced as another tool.
 * The map keeps 32 names with their target tools.
 */
#include <string.h>

#include "base/zul_diag.h"
#include "bounded/bounded.h"
#include "config/zul_config.h"

namespace {

/* Copies length bytes of text into a name slot; false when they do not fit. */
bool copy_slot(char* slot, const char* text, size_t length)
{
    int err = strncpy_s(slot, ZUL_PROG_NAME_MAX, text, length);
    if (err != SEC_EOK) {
        zul_log("strcpy_s failed, err = %d, function %s line %d\n", err, "zul_init_trace_map", __LINE__);
        return false;
    }
    return true;
}

bool slot_equals(const char* slot, const char* text, size_t length)
{
    // Text is a stretch of the item without its own terminator, so the lengths are compared first.
    // The name "gc" therefore does not match a slot holding "gcc".
    return strlen(slot) == length && memcmp(slot, text, length) == 0;
}

}  // namespace

// Returns the length of the name when the item is stored and the full item length when it is not.
// For "cc:gcc" that is 2 or 6; the two cannot coincide, as the colon lies inside the item.
size_t zul_store_trace_map_item(const char* item, size_t length)
{
    const char* colon = static_cast<const char*>(memchr(item, ':', length));
    // An empty name is refused because an empty first byte marks a free slot.
    if (colon == nullptr || colon == item) {
        return length;
    }
    const size_t name_length = static_cast<size_t>(colon - item);
    const char* target = colon + 1;
    const size_t target_length = length - name_length - 1;
    for (int i = 0; i < ZUL_TMAP_SLOTS; ++i) {
        char* name = g_zul_tmap.name[i];
        // Slots fill from the front without gaps, so the first free one proves that the name is
        // not stored further on.
        if (name[0] == '\0') {
            if (!copy_slot(name, item, name_length)) {
                return length;
            }
            if (!copy_slot(g_zul_tmap.tool[i], target, target_length)) {
                // Frees the slot again, or lookups would find a name without its target.
                name[0] = '\0';
                return length;
            }
            return name_length;
        }
        if (slot_equals(name, item, name_length)) {
            if (!copy_slot(g_zul_tmap.tool[i], target, target_length)) {
                return length;
            }
            return name_length;
        }
    }
    return length;
}

extern "C" const char* zul_get_trace_map(const char* tool)
{
    if (tool == nullptr) {
        return nullptr;
    }
    if (g_zul_cfg->prog_known && (g_zul_cfg->prog[0].mask & ZUL_KIND_TRACE_MAP) == 0) {
        return nullptr;
    }
    // The result points into the shared map, so the caller must not free it.
    for (int i = 0; i < ZUL_TMAP_SLOTS && g_zul_tmap.name[i][0] != '\0'; ++i) {
        if (strcmp(g_zul_tmap.name[i], tool) == 0) {
            return g_zul_tmap.tool[i];
        }
    }
    return nullptr;
}

extern "C" struct zul_trace_map* zul_get_tmap_cfg(void) { return &g_zul_tmap; }
