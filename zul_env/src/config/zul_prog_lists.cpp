/*
 * The list variables: which programs each ZUL_ list names, the program table
 * used when the program's own name is unknown (table mode), and the per-kind
 * decision that every replacement asks.
 */
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "base/zul_diag.h"
#include "bounded/bounded.h"
#include "config/zul_config.h"

// Turns the list variables into bit masks and answers from them whether a kind applies to this
// program. init_zul_process_list splits a variable at blanks; for a known program it sets the bit
// in entry 0, otherwise insert_zul_blacklist stores the items in the table that
// zul_get_program_mask searches later. lists_present records which variables were set, so that
// is_in_zul_process_list can tell a missing list from one that leaves the program out. The rows
// are read in this order.
const ZulListVariable kZulListVariables[] = {
    {"ZUL_TIMELIST", ZUL_KIND_TIME},
    {"ZUL_CGTLIST", ZUL_KIND_CGT},
    {"ZUL_FILE_TIME_LIST", ZUL_KIND_FILE_TIME},
    {"ZUL_WHITELIST", ZUL_KIND_WHITE},
    {"ZUL_GTDLIST", ZUL_KIND_GTD},
    {"ZUL_PRO_TIMES_LIST", ZUL_KIND_TIMES},
    {"ZUL_DIRLIST", ZUL_KIND_DIR},
    {"ZUL_NFTWLIST", ZUL_KIND_NFTW},
    {"ZUL_RANDOMLIST", ZUL_KIND_RANDOM},
    {"ZUL_UIDLIST", ZUL_KIND_UID},
    {"ZUL_INOLIST", ZUL_KIND_INODE},
    {"ZUL_DEVIDLIST", ZUL_KIND_DEVID},
    {"ZUL_NAMELIST", ZUL_KIND_HOSTNAME},
    {"ZUL_SYSINFOLIST", ZUL_KIND_SYSINFO},
    {"ZUL_TRACE_WHITELIST", ZUL_KIND_TRACE_WHITE},
    {"ZUL_DIRONCELIST", ZUL_KIND_DIR_ONCE},
    {"ZUL_TRACE_BUILDLIST", ZUL_KIND_TRACE_BUILD},
    {"ZUL_TRACE_MAP", ZUL_KIND_TRACE_MAP},
    {"ZUL_DIRSIZELIST", ZUL_KIND_DIR_SIZE},
    {"ZUL_FILESIZELIST", ZUL_KIND_FILE_SIZE},
    {"ZUL_REPLAYLIST", ZUL_KIND_REPLAY},
};
const size_t kZulListVariableCount = sizeof kZulListVariables / sizeof kZulListVariables[0];

namespace {

constexpr uint32_t kTimeKinds = ZUL_KIND_TIME | ZUL_KIND_CGT | ZUL_KIND_FILE_TIME;
// One past the last usable index, so it cannot be mistaken for a slot. Unlike -1, which rejects a
// single item, it tells the caller to stop.
constexpr int kTableFull = ZUL_PROG_ENTRIES;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

/* True when the item (not terminated) equals the name. */
bool item_equals(const char* item, size_t length, const char* name)
{
    // The equal length is checked first, which keeps memcmp inside the name; the item itself runs
    // on into the rest of the variable.
    return name != nullptr && strlen(name) == length && memcmp(item, name, length) == 0;
}

/* True when the item names the program: its name, its GNU form, or either
 * without the version. */
bool item_names(const char* item, size_t length, const char* name, const char* gnu)
{
    const char* const forms[] = {name, gnu};
    for (const char* form : forms) {
        // An item may give the full name or the name without its version. For python3.11 the
        // versionless length is 7, so python3 matches and python does not.
        if (form != nullptr && (item_equals(item, length, form) ||
                                (zul_versionless_length(form) == length && memcmp(item, form, length) == 0))) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int insert_zul_blacklist(const char* name, uint32_t bit)
{
    if (name == nullptr) {
        return -1;
    }
    // Entry 0 is reserved for the program itself, so the table starts at 1.
    for (int i = 1; i < ZUL_PROG_ENTRIES; ++i) {
        struct zul_prog_entry* entry = &g_zul_cfg->prog[i];
        // Slots are filled without gaps, so the first empty one proves that the name is not stored
        // yet.
        if (entry->name[0] == '\0') {
            if (strcpy_s(entry->name, sizeof entry->name, name) != SEC_EOK) {
                return -1;
            }
            entry->mask |= bit;
            return i;
        }
        if (strcmp(entry->name, name) == 0) {
            entry->mask |= bit;
            return i;
        }
    }
    zul_log("ZUL: blacklist config has reach the max entry %d !!!\n", ZUL_PROG_ENTRIES - 1);
    return kTableFull;
}

extern "C" void init_zul_process_list(const char* prog, const char* var, uint32_t bit)
{
    const char* gnu = zul_convert_gnu_cmd(prog);
    const char* value = getenv(var);
    const bool present = value != nullptr && value[0] != '\0';
    if (present) {
        // Presence is recorded before the items are looked at, so a list that names other
        // programs, or holds nothing but blanks, still counts as set.
        g_zul_cfg->lists_present |= bit;
        const bool is_map = bit == ZUL_KIND_TRACE_MAP;
        const char* p = value;
        while (*p != '\0') {
            while (is_blank(*p)) {
                ++p;
            }
            if (*p == '\0') {
                break;
            }
            const char* item = p;
            while (*p != '\0' && !is_blank(*p)) {
                ++p;
            }
            size_t length = static_cast<size_t>(p - item);
            if (is_map) {
                // From here on only the name part of a name:tool item is compared or inserted.
                length = zul_store_trace_map_item(item, length);
            }
            if (prog != nullptr) {
                if (item_names(item, length, prog, gnu)) {
                    g_zul_cfg->prog[0].mask |= bit;
                    break;
                }
            } else {
                char name[ZUL_PROG_NAME_MAX];
                // Starting at -1 means that an item too long for the buffer is passed over and the
                // walk goes on; only a full table ends it.
                int inserted = -1;
                if (strncpy_s(name, sizeof name, item, length) == SEC_EOK) {
                    inserted = insert_zul_blacklist(name, bit);
                }
                if (inserted == kTableFull) {
                    break;
                }
            }
        }
    }
    // Without a white list the time kinds are marked as present, so is_in_zul_process_list goes by
    // their own bits. Otherwise an unset ZUL_TIMELIST would apply the fixed time to every program,
    // as none would have the white bit.
    if (bit == ZUL_KIND_WHITE && !present) {
        g_zul_cfg->lists_present |= kTimeKinds;
    }
}

extern "C" uint32_t zul_get_program_mask(void)
{
    const char* name = program_invocation_short_name;
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    const char* gnu = zul_convert_gnu_cmd(name);
    for (int i = 1; i < ZUL_PROG_ENTRIES; ++i) {
        const struct zul_prog_entry* entry = &g_zul_cfg->prog[i];
        if (entry->name[0] == '\0') {
            break;
        }
        // The first entry that names the program decides; masks of later entries are not joined to
        // it.
        if (item_names(entry->name, strlen(entry->name), name, gnu)) {
            return entry->mask;
        }
    }
    return 0;
}

extern "C" int is_in_zul_process_list(uint32_t kind)
{
    // With no known program the table is searched again at each call, so a short name that was not
    // yet set at load time is still found.
    const uint32_t mask = g_zul_cfg->prog_known ? g_zul_cfg->prog[0].mask : zul_get_program_mask();
    const uint32_t present = g_zul_cfg->lists_present;
    switch (kind) {
    case ZUL_KIND_TIME:
        if (present & ZUL_KIND_TIME) {
            return (mask & ZUL_KIND_TIME) != 0;
        }
        // With no list of its own, the kind applies to all programs outside the white list, and to
        // zip even when it is on that list.
        return (mask & ZUL_KIND_WHITE) == 0 || strcmp(g_zul_cfg->prog[0].name, "zip") == 0;
    case ZUL_KIND_FILE_TIME:
        if (present & ZUL_KIND_FILE_TIME) {
            return (mask & ZUL_KIND_FILE_TIME) != 0;
        }
        return (mask & ZUL_KIND_WHITE) == 0;
    default:
        // These kinds have no fallback: a program that is not named gets 0, whether or not the
        // variable was set. ZUL_KIND_CGT is among them, although it counts as a time list when
        // reading.
        return (mask & kind) != 0;
    }
}
