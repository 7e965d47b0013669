/*
 * The parent command id in a child's environment (see zul_parent_env.h).
 */
#include "child/zul_parent_env.h"

#include <stdio.h>
#include <string.h>

namespace {

// Keeps the id to hand on as one ready-made text in static storage, so making a child's vector
// only copies pointers. The caller sizes its array with zul_parent_env_slots, then
// zul_parent_env_for_child fills it. The vector points to g_entry itself, so a later
// zul_parent_env_set_id changes its text too.
constexpr char kName[] = "ZUL_PCOMMAND_ID=";
constexpr size_t kNameLength = sizeof kName - 1;

/* "ZUL_PCOMMAND_ID=" and at most ten digits. */
char g_entry[kNameLength + 16] = "";

bool names_parent(const char* entry) { return strncmp(entry, kName, kNameLength) == 0; }

}  // namespace

void zul_parent_env_set_id(int32_t id)
{
    if (id <= 0 || snprintf(g_entry, sizeof g_entry, "%s%d", kName, static_cast<int>(id)) <= 0) {
        g_entry[0] = '\0';
    }
}

const char* zul_parent_env_entry() { return g_entry[0] != '\0' ? g_entry : nullptr; }

size_t zul_parent_env_slots(char* const* envp)
{
    size_t count = 0;
    while (envp != nullptr && envp[count] != nullptr) {
        ++count;
    }
    // One slot for an entry that envp lacks, one for the null.
    return count + 2;
}

char* const* zul_parent_env_for_child(char* const* envp, char** slots)
{
    if (g_entry[0] == '\0') {
        return envp;
    }
    size_t used = 0;
    // With id 9, {A=1, ZUL_PCOMMAND_ID=3, B=2, ZUL_PCOMMAND_ID=4} becomes {A=1, ZUL_PCOMMAND_ID=9,
    // B=2}.
    bool placed = false;
    for (size_t i = 0; envp != nullptr && envp[i] != nullptr; ++i) {
        if (!names_parent(envp[i])) {
            slots[used++] = envp[i];
        } else if (!placed) {
            slots[used++] = g_entry;
            placed = true;
        }
    }
    if (!placed) {
        slots[used++] = g_entry;
    }
    slots[used] = nullptr;
    return slots;
}
