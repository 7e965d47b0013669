/*
 * Forward and backward tools (see zul_follow_tools.h).
 */
#include "child/zul_follow_tools.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "child/zul_preload.h"
#include "child/zul_spawn.h"
#include "config/zul_config.h"
#include "util/zul_text.h"

namespace {

// Splits an environment variable into tool names and runs the tools one after another with the
// traced command's id and arguments. The forward run uses the arguments as they are passed in; for
// the backward run they can be copied beforehand and released with zul_free_arg_bak. The build
// list is tested in the forward call and when copying, but not in the backward call, which relies
// on its caller for that.
constexpr const char kForwardVariable[] = "ZUL_TRACE_TOOLNAME";
constexpr const char kBackwardVariable[] = "ZUL_TRACE_BACKWARD_TOOLNAME";

/* Runs every tool of the variable in list order. */
void run_tools(const char* var, int argc, char* const* argv, int cmd_id)
{
    // The extra slot holds the closing null when the list is full, because the split writes
    // list[count] after each item.
    char* tools[ZUL_TOOL_LIST_MAX + 1] = {};
    if (zul_split_env_2_list(tools, var, ZUL_TOOL_LIST_MAX) == 0) {
        for (char** tool = tools; *tool != nullptr; ++tool) {
            zul_forward_cmd_with_execve(argc, argv, *tool, cmd_id);
        }
    }
    zul_free_str_list(tools);
}

bool in_build_list() { return is_in_zul_process_list(ZUL_KIND_TRACE_BUILD) != 0; }

}  // namespace

extern "C" int zul_split_env_2_list(char** list, const char* var, int max)
{
    if (list == nullptr || var == nullptr || max < 0) {
        return 1;
    }
    list[0] = nullptr;
    const char* value = getenv(var);
    int count = 0;
    // The value " a  b" gives the items a and b and the result 0; an unset, empty or blank value
    // gives 1.
    for (const char* p = value; p != nullptr && *p != '\0' && count < max;) {
        while (zul_is_blank(*p)) {
            ++p;
        }
        const char* start = p;
        while (*p != '\0' && !zul_is_blank(*p)) {
            ++p;
        }
        // Only blanks were left, so there is no further item.
        if (p == start) {
            break;
        }
        size_t length = static_cast<size_t>(p - start);
        char* item = static_cast<char*>(zul_malloc_and_init(static_cast<long>(length + 1)));
        if (item == nullptr) {
            // Items split before a failed allocation stay in the list and still count as success.
            break;
        }
        memcpy(item, start, length);
        list[count++] = item;
        list[count] = nullptr;
    }
    return count > 0 ? 0 : 1;
}

extern "C" int zul_forward_cmd_with_execve(int argc, char* const* argv, const char* tool, int cmd_id)
{
    if (tool == nullptr || tool[0] == '\0' || argc < 0 || (argc > 0 && argv == nullptr)) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char id_text[kZulIdTextSize];
    zul_format_id(id_text, cmd_id);
    // The three extra slots are the tool, the id and the closing null. With argc 2 the arguments
    // land in slots 2 and 3 and the null in slot 4.
    char** tool_argv = static_cast<char**>(zul_malloc_and_init(static_cast<long>((argc + 3) * sizeof(char*))));
    if (tool_argv == nullptr) {
        return -1;
    }
    tool_argv[0] = const_cast<char*>(tool);
    tool_argv[1] = id_text;
    for (int i = 0; i < argc; ++i) {
        // A null argument would end the list early for the tool, so an empty string keeps the
        // later ones in place.
        tool_argv[i + 2] = argv[i] != nullptr ? argv[i] : const_cast<char*>("");
    }
    tool_argv[argc + 2] = nullptr;
    // The traced program's standard output is often a generated file: what
    // a tool prints goes to standard error (or nowhere when that is closed).
    int devnull = -1;
    int out = STDERR_FILENO;
    // F_GETFD fails on a closed descriptor, which makes it a test without side effects.
    if (fcntl(out, F_GETFD) == -1) {
        out = devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    ZulChildEnv env(ZulPreloadPolicy::WithoutShim);
    ZulChildSpec spec;
    spec.path = tool;
    spec.argv = tool_argv;
    spec.envp = env.envp();
    spec.stdout_fd = out;
    // The array and id_text, which lives on this stack frame, must last until the child has been
    // started; both are released only after the wait.
    int status = out >= 0 ? zul_spawn_and_wait(spec) : -1;
    if (devnull >= 0) {
        close(devnull);
    }
    free(tool_argv);
    // Any status other than -1 counts as success, so a tool that runs and exits with an error
    // still gives 0.
    return status == -1 ? -1 : 0;
}

extern "C" void zul_forward_build_command(int argc, char* const* argv, int cmd_id)
{
    if (!in_build_list()) {
        return;
    }
    run_tools(kForwardVariable, argc, argv, cmd_id);
}

extern "C" struct zul_arg_bak* zul_copyargv_if_backcall_enable(int argc, char* const* argv, int cmd_id)
{
    const char* backward = getenv(kBackwardVariable);
    // Null means that no backward run is wanted, and also that an allocation below failed; the two
    // look the same to the caller.
    if (backward == nullptr || backward[0] == '\0' || !in_build_list() || argc < 0 || argv == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<struct zul_arg_bak*>(zul_malloc_and_init(sizeof(struct zul_arg_bak)));
    if (copy == nullptr) {
        return nullptr;
    }
    // The caller owns the result, which no longer depends on the original argument strings.
    copy->argv = zul_copy_str_list(argv, argc);
    if (copy->argv == nullptr) {
        free(copy);
        return nullptr;
    }
    copy->argc = argc;
    copy->cmd_id = cmd_id;
    return copy;
}

extern "C" void zul_backward_build_command(int argc, char* const* argv, int cmd_id)
{
    run_tools(kBackwardVariable, argc, argv, cmd_id);
}

extern "C" void zul_free_arg_bak(struct zul_arg_bak* copy)
{
    if (copy == nullptr) {
        return;
    }
    // This releases the strings but not the array holding them, as its use on the stack array in
    // run_tools shows, so the array needs its own free.
    zul_free_str_list(copy->argv);
    free(copy->argv);
    free(copy);
}
