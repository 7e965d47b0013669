/*
 * The masks of tar and hostname (see zul_tool_cfg.h).
 */
#include "process/zul_tool_cfg.h"

#include <string.h>

#include "config/zul_config.h"

namespace {

// Narrows the fixed-value mask of configuration entry 0 to what a tar or hostname command line
// asks for. modify_build_tool_cfg picks the parser by short name and changes the shared mask in
// place, while the parsers only read their arguments and return a result.
bool holds(const char* text, char c) { return text != nullptr && strchr(text, c) != nullptr; }

}  // namespace

extern "C" int zul_parse_tar_command(int argc, char** argv)
{
    if (argv == nullptr) {
        return 0;
    }
    // The old option style without a dash, as in "tar xf a.tar", counts only in the first
    // argument, so a later file name with an x decides nothing.
    if (argc > 1 && argv[1] != nullptr && argv[1][0] != '-' && holds(argv[1], 'x')) {
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr || arg[0] != '-') {
            continue;
        }
        if (strcmp(arg, "--extract") == 0 || strcmp(arg, "--get") == 0) {
            return 1;
        }
        // "-xzf" matches here, while the second dash keeps long options such as "--exclude" out.
        if (arg[1] != '-' && holds(arg + 1, 'x')) {
            return 1;
        }
    }
    return 0;
}

extern "C" uint32_t zul_parse_hostname_command(int argc, char** argv, uint32_t mask)
{
    const bool had_name = (mask & ZUL_KIND_HOSTNAME) != 0;
    mask &= ZUL_KIND_HOSTNAME;
    if (!had_name || argv == nullptr) {
        return mask;
    }
    mask &= ~static_cast<uint32_t>(ZUL_KIND_HOSTNAME);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr || arg[0] != '-') {
            continue;
        }
        // The leading '-' was checked, so the text is never empty and the index is at least 0. The
        // last deciding option wins: "-s -i" ends with the bit cleared.
        switch (arg[strlen(arg) - 1]) {
        case 's':
        case 'A':
        case 'f':
            mask |= ZUL_KIND_HOSTNAME;
            break;
        case 'a':
        case 'i':
        case 'I':
            mask &= ~static_cast<uint32_t>(ZUL_KIND_HOSTNAME);
            break;
        case 'F':
            ++i;
            break;
        default:
            break;
        }
    }
    return mask;
}

extern "C" void modify_build_tool_cfg(int argc, char** argv)
{
    const char* name = zul_short_name();
    uint32_t& mask = g_zul_cfg->prog[0].mask;
    if (strcmp(name, "tar") == 0) {
        if (zul_parse_tar_command(argc, argv) == 1) {
            mask = 0;
        }
    } else if (strcmp(name, "hostname") == 0 && argc > 1) {
        // Without arguments the parser would clear the bit, so a bare hostname does not come here
        // and keeps its mask.
        mask = zul_parse_hostname_command(argc, argv, mask);
    }
}
