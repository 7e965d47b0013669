/*
 * The configure and test ancestry of a process (see zul_ancestry.h).
 */
#include "process/zul_ancestry.h"

#include <stdlib.h>
#include <string.h>

#include "base/zul_busy.h"
#include "classify/program_groups.h"
#include "util/zul_proc.h"
#include "util/zul_text.h"

namespace {

constexpr size_t kCommSize = 64;
/* A process tree is never this deep; the bound only guards the loop. */
constexpr int kMaxDepth = 4096;
/* The most words of a command line the walk looks at. */
constexpr int kMaxWords = 4096;

const char* const kConfigureScripts[] = {"configure", "dh_auto_configure"};

bool is_configure_script(const char* name)
{
    return zul_starts_with(name, "config.") ||
           zul_match_namelist(sizeof kConfigureScripts / sizeof kConfigureScripts[0], kConfigureScripts, name) == 1;
}

bool is_test_goal(const char* word) { return zul_starts_with(word, "test") || zul_starts_with(word, "check"); }

/* GNU make's options whose value may stand in the next word. */
constexpr const char kMakeShortWithValue[] = "CfIoWE";
/* The options whose value is optional: glued to the letter, or a number
 * in the next word. */
constexpr const char kMakeShortOptionalValue[] = "jlO";
const char* const kMakeLongWithValue[] = {"--directory", "--file",     "--makefile", "--include-dir",
                                          "--old-file",  "--assume-old", "--what-if", "--new-file",
                                          "--assume-new", "--eval"};

bool all_digits(const char* word)
{
    if (word == nullptr || *word == '\0') {
        return false;
    }
    for (; *word != '\0'; ++word) {
        if (*word < '0' || *word > '9') {
            return false;
        }
    }
    return true;
}

/* The number of following words that a cluster of single-letter options
 * takes as its value: 1 when its last letter wants a value, else 0. */
int make_cluster_values(const char* letters, const char* next)
{
    for (const char* c = letters; *c != '\0'; ++c) {
        if (strchr(kMakeShortWithValue, *c) != nullptr) {
            return c[1] == '\0' ? 1 : 0;
        }
        if (strchr(kMakeShortOptionalValue, *c) != nullptr) {
            return c[1] == '\0' && all_digits(next) ? 1 : 0;
        }
    }
    return 0;
}

bool gnu_make_names_test_goal(int argc, const char* const* argv)
{
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word == nullptr) {
            continue;
        }
        if (options && strcmp(word, "--") == 0) {
            options = false;
        } else if (options && zul_starts_with(word, "--")) {
            if (strchr(word, '=') == nullptr &&
                zul_match_namelist(sizeof kMakeLongWithValue / sizeof kMakeLongWithValue[0], kMakeLongWithValue,
                                   word) == 1) {
                ++i;
            }
        } else if (options && word[0] == '-' && word[1] != '\0') {
            i += make_cluster_values(word + 1, i + 1 < argc ? argv[i + 1] : nullptr);
        } else if (strchr(word, '=') == nullptr && is_test_goal(word)) {
            return true;
        }
    }
    return false;
}

/* cmake: its first argument, or a target named after --target or -t
 * (cmake --build DIR --target check). */
bool cmake_names_test_goal(int argc, const char* const* argv)
{
    if (argc > 1 && argv[1] != nullptr && is_test_goal(argv[1])) {
        return true;
    }
    bool targets = false;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word == nullptr) {
            continue;
        }
        if (word[0] == '-') {
            targets = strcmp(word, "--target") == 0 || strcmp(word, "-t") == 0;
        } else if (targets && is_test_goal(word)) {
            return true;
        }
    }
    return false;
}

bool goals_text_names_test_goal(const char* goals)
{
    if (goals == nullptr) {
        return false;
    }
    const char* p = goals;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        if (is_test_goal(p)) {
            return true;
        }
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            ++p;
        }
    }
    return false;
}

/* The comm name of pid, stripped, in buffer; null when unreadable. */
const char* read_comm(pid_t pid, char* buffer, size_t size)
{
    long got = zul_get_proc_info(pid, "comm", buffer, size - 1);
    if (got <= 0) {
        return nullptr;
    }
    buffer[got] = '\0';
    return zul_strstrip(buffer, static_cast<size_t>(got));
}

/* The NUL-separated words of a /proc entry: the text read whole, and
 * pointers to at most kMaxWords of its words. */
class ProcWords {
public:
    /* Reads nothing when entry is null. */
    ProcWords(pid_t pid, const char* entry)
    {
        size_t length = 0;
        text_ = entry != nullptr ? zul_read_proc_entry(pid, entry, &length) : nullptr;
        if (text_ == nullptr || length == 0) {
            return;
        }
        // The text read is terminated: its last word counts without a NUL
        // of its own too.
        size_t count = text_[length - 1] != '\0' ? 1 : 0;
        for (size_t i = 0; i < length; ++i) {
            count += text_[i] == '\0' ? 1 : 0;
        }
        count = count < static_cast<size_t>(kMaxWords) ? count : static_cast<size_t>(kMaxWords);
        words_ = static_cast<const char**>(calloc(count + 1, sizeof(const char*)));
        if (words_ == nullptr) {
            return;
        }
        for (size_t at = 0; at < length && count_ < static_cast<int>(count); at += strlen(text_ + at) + 1) {
            words_[count_++] = text_ + at;
        }
    }
    ~ProcWords()
    {
        free(words_);
        free(text_);
    }
    ProcWords(const ProcWords&) = delete;
    ProcWords& operator=(const ProcWords&) = delete;

    int count() const { return count_; }
    const char* const* words() const { return words_; }

    /* The value of NAME=value among the words, or null. */
    const char* value_of(const char* name) const
    {
        const size_t length = strlen(name);
        for (int i = 0; i < count_; ++i) {
            if (strncmp(words_[i], name, length) == 0 && words_[i][length] == '=') {
                return words_[i] + length + 1;
            }
        }
        return nullptr;
    }

private:
    char* text_ = nullptr;
    const char** words_ = nullptr;
    int count_ = 0;
};

}  // namespace

bool zul_make_arguments_name_test_goal(const char* comm, int argc, const char* const* argv)
{
    if (argv == nullptr) {
        return false;
    }
    return strcmp(comm, "cmake") == 0 ? cmake_names_test_goal(argc, argv) : gnu_make_names_test_goal(argc, argv);
}

const char* zul_interpreter_script(const char* interpreter, int argc, const char* const* argv)
{
    if (argv == nullptr) {
        return nullptr;
    }
    const bool perl = strcmp(interpreter, "perl") == 0;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word == nullptr) {
            continue;
        }
        if (strcmp(word, "--") == 0) {
            return i + 1 < argc ? argv[i + 1] : nullptr;
        }
        if (word[0] != '-' && (perl || word[0] != '+')) {
            return word;
        }
        if (perl) {
            // perl -e CODE and -E CODE run a command text.
            if (word[1] == 'e' || word[1] == 'E') {
                return nullptr;
            }
            continue;
        }
        if (strcmp(word, "--rcfile") == 0 || strcmp(word, "--init-file") == 0) {
            ++i;
        } else if (word[1] != '-') {
            // A cluster of single letters: c runs a command text; o and O
            // take the next word as their value.
            if (strchr(word + 1, 'c') != nullptr) {
                return nullptr;
            }
            if (strchr(word + 1, 'o') != nullptr || strchr(word + 1, 'O') != nullptr) {
                ++i;
            }
        }
    }
    return nullptr;
}

ZulAncestry zul_configure_or_test_step(const ZulProcessWords& process)
{
    const char* comm = process.comm;
    if (comm == nullptr || strcmp(comm, "sshd") == 0) {
        return ZulAncestry::No;
    }
    // A script started as ./configure runs under its own name.
    if (is_configure_script(comm)) {
        return ZulAncestry::Yes;
    }
    if (zul_process_is_make(comm) == 1) {
        if (zul_make_arguments_name_test_goal(comm, process.argc, process.argv) ||
            goals_text_names_test_goal(process.make_goals)) {
            return ZulAncestry::Yes;
        }
        return ZulAncestry::AskParent;
    }
    // The interpreter by its comm name, or by the program its command line
    // names (a script run directly has the script's name as its comm).
    const char* interpreter = nullptr;
    const char* program = process.argc > 0 && process.argv != nullptr && process.argv[0] != nullptr
                              ? zul_base_name(process.argv[0])
                              : nullptr;
    if (zul_process_is_shell(comm) == 1 || strcmp(comm, "perl") == 0) {
        interpreter = comm;
    } else if (program != nullptr && (zul_process_is_shell(program) == 1 || strcmp(program, "perl") == 0)) {
        interpreter = program;
    }
    if (interpreter != nullptr) {
        const char* script = zul_interpreter_script(interpreter, process.argc, process.argv);
        if (script != nullptr && is_configure_script(zul_base_name(script))) {
            return ZulAncestry::Yes;
        }
    }
    return ZulAncestry::AskParent;
}

extern "C" int zul_is_configure_or_test_process(pid_t pid)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    for (int depth = 0; depth < kMaxDepth && pid > 1; ++depth) {
        char comm_buffer[kCommSize];
        const char* comm = read_comm(pid, comm_buffer, sizeof comm_buffer);
        if (comm == nullptr) {
            return 0;
        }
        ProcWords cmdline(pid, "cmdline");
        const bool make = zul_process_is_make(comm) == 1;
        ProcWords environment(pid, make ? "environ" : nullptr);
        const ZulProcessWords process = {comm, cmdline.words(), cmdline.count(),
                                         make ? environment.value_of("MAKECMDGOALS") : nullptr};
        switch (zul_configure_or_test_step(process)) {
        case ZulAncestry::Yes:
            return 1;
        case ZulAncestry::No:
            return 0;
        case ZulAncestry::AskParent:
            break;
        }
        pid = zul_get_ppid_by_proc(pid);
    }
    return 0;
}
