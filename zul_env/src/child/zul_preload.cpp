/*
 * LD_PRELOAD without this library, and child environments (see
 * zul_preload.h).
 */
#include "child/zul_preload.h"

#include <stdlib.h>
#include <string.h>

#include "base/zul_busy.h"
#include "util/zul_text.h"

// Filters this library out of LD_PRELOAD, either in the calling process or in a separate vector
// for one child. Both ways rest on zul_preload_without_shim, which splits the value and asks
// zul_is_shim_entry about each item. The child's vector borrows its other entries from environ, so
// it must not outlive a change to them.
extern char** environ;

namespace {

constexpr const char kPreloadItem[] = "LD_PRELOAD=";
constexpr size_t kPreloadItemLength = sizeof kPreloadItem - 1;

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ':' || c == '\n'; }

}  // namespace

bool zul_is_shim_entry(const char* entry, size_t length)
{
    const char* base = entry;
    for (size_t i = 0; i < length; ++i) {
        if (entry[i] == '/') {
            base = entry + i + 1;
        }
    }
    // The whole file name must match: "/opt/libzul_env.so" is ours, "/opt/libzul_env.so.1" is not.
    size_t base_length = length - static_cast<size_t>(base - entry);
    static const char* const kNames[] = {"libzul_env.so", "zul_env.so"};
    for (const char* name : kNames) {
        if (strlen(name) == base_length && memcmp(base, name, base_length) == 0) {
            return true;
        }
    }
    return false;
}

// "/a/libzul_env.so:/b/x.so::y.so" gives "/b/x.so y.so".
char* zul_preload_without_shim(const char* value)
{
    size_t length = value != nullptr ? strlen(value) : 0;
    // The result never outgrows the value: a blank is written only between two kept entries, which
    // had at least one separator between them.
    char* kept = static_cast<char*>(zul_malloc_and_init(static_cast<long>(length + 1)));
    if (kept == nullptr) {
        return nullptr;
    }
    size_t filled = 0;
    for (size_t i = 0; i < length;) {
        while (i < length && is_separator(value[i])) {
            ++i;
        }
        size_t start = i;
        while (i < length && !is_separator(value[i])) {
            ++i;
        }
        size_t entry_length = i - start;
        // An empty entry comes from separators at the end of the value.
        if (entry_length == 0 || zul_is_shim_entry(value + start, entry_length)) {
            continue;
        }
        if (filled > 0) {
            kept[filled++] = ' ';
        }
        memcpy(kept + filled, value + start, entry_length);
        filled += entry_length;
    }
    kept[filled] = '\0';
    return kept;
}

extern "C" void zul_recover_ldpreload(void)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    const char* value = getenv("LD_PRELOAD");
    if (value == nullptr || value[0] == '\0') {
        return;
    }
    char* kept = zul_preload_without_shim(value);
    if (kept == nullptr) {
        return;
    }
    // An empty result removes the variable, and an unchanged one is not written back. A value with
    // colons counts as changed, since the entries are joined by blanks.
    if (kept[0] == '\0') {
        unsetenv("LD_PRELOAD");
    } else if (strcmp(kept, value) != 0) {
        setenv("LD_PRELOAD", kept, 1);
    }
    free(kept);
}

ZulChildEnv::ZulChildEnv(ZulPreloadPolicy policy)
{
    size_t count = 0;
    const char* preload_value = nullptr;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (strncmp(*e, kPreloadItem, kPreloadItemLength) == 0) {
            // Of several LD_PRELOAD entries the first one counts, and none is included in count.
            if (preload_value == nullptr) {
                preload_value = *e + kPreloadItemLength;
            }
        } else {
            ++count;
        }
    }
    if (policy == ZulPreloadPolicy::WithoutShim && preload_value != nullptr) {
        char* kept = zul_preload_without_shim(preload_value);
        // Returning here leaves envp_ null, which is how a failure shows to the user of the
        // object.
        if (kept == nullptr) {
            return;
        }
        bool ok = true;
        if (kept[0] != '\0') {
            preload_ = zul_append_filename_suffix(kPreloadItem, kept);
            ok = preload_ != nullptr;
        }
        free(kept);
        if (!ok) {
            return;
        }
    }
    // Room for the counted entries, one LD_PRELOAD item and the null.
    envp_ = static_cast<char**>(zul_malloc_and_init(static_cast<long>((count + 2) * sizeof(char*))));
    if (envp_ == nullptr) {
        return;
    }
    size_t filled = 0;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (strncmp(*e, kPreloadItem, kPreloadItemLength) != 0) {
            // Only the pointer is taken; the text stays with the process's environment.
            envp_[filled++] = *e;
        }
    }
    if (preload_ != nullptr) {
        envp_[filled++] = preload_;
    }
    envp_[filled] = nullptr;
}

// Frees the array and the one text made here, not the borrowed entries.
ZulChildEnv::~ZulChildEnv()
{
    free(envp_);
    free(preload_);
}
