/*
 * Expansion speed beside GNU make: 50 folders of 100 source names each,
 * their object lists by substitution reference, a chain of 5,000 recursive
 * variables, and the whole list expanded again and again. recipe_loom's
 * expander defines and expands them through its own layers; GNU make reads
 * the same definitions from a makefile and prints the same expansions with
 * $(info) into /dev/null. Prints both times and their ratio.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/variable_parser.h"

using namespace recipe_loom;

namespace {

constexpr int kFolders = 50;
constexpr int kFiles = 100;
constexpr int kChain = 5000;
constexpr int kRounds = 20;

struct Definition {
    std::string name;
    std::string value;
    bool recursive;
};

// Only the SRC_ lists are simply expanded, and they hold plain text. Everything else is recursive
// and stays unexpanded until $(ALL) $(C0) is asked for, which is why OUT can be defined after the
// OBJ_ lists that use it.
std::vector<Definition> definitions()
{
    std::vector<Definition> defs;
    std::string all;
    for (int f = 0; f < kFolders; ++f) {
        std::string src;
        for (int i = 0; i < kFiles; ++i) {
            if (i > 0) {
                src += ' ';
            }
            src.append("dir").append(std::to_string(f)).append("/file").append(std::to_string(i)).append(".c");
        }
        std::string n = std::to_string(f);
        defs.push_back({"SRC_" + n, src, false});
        // Folder 3 gets OBJ_3 = $(SRC_3:%.c=$(OUT)/%.o), which turns dir3/file7.c into
        // build/dir3/file7.o.
        defs.push_back({"OBJ_" + n, "$(SRC_" + n + ":%.c=$(OUT)/%.o)", true});
        all += " $(OBJ_" + n + ")";
    }
    defs.push_back({"OUT", "build", true});
    defs.push_back({"ALL", all, true});
    for (int i = 0; i < kChain; ++i) {
        std::string value = "end";
        // C0 refers to C1 and so on up to C4999, which holds "end"; expanding C0 therefore nests
        // through all kChain variables.
        if (i + 1 < kChain) {
            value = "$(C";
            value.append(std::to_string(i + 1)).append(")");
        }
        defs.push_back({"C" + std::to_string(i), std::move(value), true});
    }
    return defs;
}

// Times the definitions and the expansions together, on a new context for each call. The summed
// length of the expansions over all rounds goes to bytes.
double ours(const std::vector<Definition>& defs, std::size_t& bytes)
{
    auto start = std::chrono::steady_clock::now();
    MakeContext context;
    for (const Definition& def : defs) {
        VariableContext definition;
        definition.name = def.name;
        definition.value = def.value;
        definition.is_recursive = def.recursive;
        VariableParser::process_var_define(context, definition);
    }
    bytes = 0;
    for (int r = 0; r < kRounds; ++r) {
        bytes += expand("$(ALL) $(C0)", context.global_variables(), context).size();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double gnu(const std::vector<Definition>& defs)
{
    std::string path = "/tmp/recipe_loom_expand_bench.mk";
    {
        // The inner scope closes the stream, so the whole makefile is on disk before make opens it
        // and before the clock starts.
        std::ofstream out(path);
        for (const Definition& def : defs) {
            out << def.name << (def.recursive ? " = " : " := ") << def.value << "\n";
        }
        for (int r = 0; r < kRounds; ++r) {
            // make expands $(info) while it reads the makefile, so each of these lines is one
            // round of the same work as in ours().
            out << "$(info $(ALL) $(C0))\n";
        }
        out << "all: ; @:\n";
    }
    // The time covers starting the process as well as reading and expanding.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execlp("make", "make", "-s", "-n", "-r", "-R", "-f", path.c_str(), static_cast<char*>(nullptr));
        // Reached only when execlp fails; _exit leaves without running the exit handlers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unlink(path.c_str());
    return seconds;
}

}  // namespace

int main()
{
    std::vector<Definition> defs = definitions();
    std::size_t bytes = 0;
    double best_ours = 1e9;
    double best_gnu = 1e9;
    // The fastest of three runs counts for each side, which lessens the effect of other load. A
    // ratio below 1 means recipe_loom was faster.
    for (int i = 0; i < 3; ++i) {
        best_ours = std::min(best_ours, ours(defs, bytes));
        best_gnu = std::min(best_gnu, gnu(defs));
    }
    std::printf("expansion of %d folders x %d names, a %d-variable chain, %d rounds (%zu bytes)\n", kFolders, kFiles,
                kChain, kRounds, bytes);
    std::printf("recipe_loom %.4f s, GNU make %.4f s, ratio %.2f\n", best_ours, best_gnu, best_ours / best_gnu);
    return 0;
}
