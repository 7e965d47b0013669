/*
 * The follow-up tools named in the environment: ZUL_TRACE_TOOLNAME
 * (forward, before each traced command of the programs in
 * ZUL_TRACE_BUILDLIST) and ZUL_TRACE_BACKWARD_TOOLNAME (backward, after it),
 * up to five tool paths each, separated by blanks.
 *
 * A tool is started by its path (no PATH search) with the command id and
 * the traced command's arguments, in the process's environment with this
 * library removed from LD_PRELOAD (other preloaded libraries stay), and is
 * waited for. It reads /dev/null and writes to the process's standard
 * error: the traced program's own input and output are never touched. A
 * tool that cannot be started is skipped; the traced program's own result
 * is never changed.
 */
#ifndef ZUL_CHILD_FOLLOW_TOOLS_H
#define ZUL_CHILD_FOLLOW_TOOLS_H

#define ZUL_TOOL_LIST_MAX 5

extern "C" {

/* A copy of a traced command's arguments, kept for the backward tools. */
struct zul_arg_bak {
    int argc;
    char** argv;  /* copied texts and a null end mark */
    int cmd_id;
};

/* Fills list (max + 1 slots) with copies of the first max blank-separated
 * items of the variable and a null end mark: 0 when at least one item was
 * found, 1 otherwise. The items are freed with zul_free_str_list. */
int zul_split_env_2_list(char** list, const char* var, int max);

/* Starts one tool with (tool, command id, argv...) and waits for it: 0, or
 * -1 when it could not be started. */
int zul_forward_cmd_with_execve(int argc, char* const* argv, const char* tool, int cmd_id);

/* The forward tools, for a program of ZUL_TRACE_BUILDLIST. */
void zul_forward_build_command(int argc, char* const* argv, int cmd_id);

/* A copy of the arguments when the program is in ZUL_TRACE_BUILDLIST and
 * ZUL_TRACE_BACKWARD_TOOLNAME is set, else null. */
struct zul_arg_bak* zul_copyargv_if_backcall_enable(int argc, char* const* argv, int cmd_id);

/* The backward tools. */
void zul_backward_build_command(int argc, char* const* argv, int cmd_id);

/* Releases a copy made by zul_copyargv_if_backcall_enable. */
void zul_free_arg_bak(struct zul_arg_bak* copy);
}

#endif
