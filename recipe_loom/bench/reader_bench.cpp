// Reading makefiles and choosing their rules, beside "make -n" on the same
// trees: a project of 50 folders with 100 C files each (a makefile per
// folder, included by the top one, a dependency file per object, the
// built-in compile rule), and a chain of 5,000 targets each depending on the
// next. recipe_loom's side reads the makefiles, turns the suffix rules into
// pattern rules, walks the goal's prerequisites choosing a pattern rule for
// every target without a recipe and expands every recipe line, with its log
// at the INFO level; GNU make's side is the whole "make -n" process. Prints
// the median times and their ratio (recipe_loom / make -n); then the same
// with the log at the ERROR level, to show the log's share.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/large_stack.h"
#include "base/make_logger.h"
#include "base/path_text.h"
#include "eval/default_variable.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/recipe_loom.h"
#include "eval/vpath_directive.h"

namespace {

namespace fs = std::filesystem;
using namespace recipe_loom;

constexpr int kRuns = 5;

void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// 50 folders of 100 C files; one makefile per folder, and with_deps, one
// dependency file per object.
void make_project(const fs::path& top, bool with_deps)
{
    std::string makefile = "CFLAGS = -O2 -Wall\nall: app\n";
    for (int d = 0; d < 50; ++d) {
        std::string dir = "mod" + std::to_string(d);
        std::string module = dir + "_OBJS :=";
        for (int f = 0; f < 100; ++f) {
            std::string stem = dir + "/file" + std::to_string(f);
            write(top / (stem + ".c"), "int f(void) { return 0; }\n");
            if (with_deps) {
                write(top / (stem + ".d"), stem + ".o: " + stem + ".c " + dir + "/common.h\n");
            }
            module += " " + stem + ".o";
        }
        write(top / dir / "common.h", "#define X 1\n");
        std::string deps = with_deps ? "-include $(" + dir + "_OBJS:.o=.d)\n" : "$(" + dir + "_OBJS): " + dir + "/common.h\n";
        write(top / dir / "module.mk",
              module + "\nOBJS += $(" + dir + "_OBJS)\n" + deps + dir + "/%.o: CFLAGS += -I" + dir + "\n");
        makefile += "include " + dir + "/module.mk\n";
    }
    makefile += "app: $(OBJS)\n\t$(CC) $(LDFLAGS) $^ -o $@\n";
    write(top / "Makefile", makefile);
}

// t0: t1, t1: t2, ..., t4999: t5000.
void make_chain(const fs::path& top)
{
    std::string makefile;
    for (int i = 0; i < 5000; ++i) {
        makefile += "t" + std::to_string(i) + ": t" + std::to_string(i + 1) + "\n\t@echo making $@ from $<\n";
    }
    makefile += "t5000:\n\t@echo last\n";
    write(top / "Makefile", makefile);
}

class Walk {
public:
    explicit Walk(MakeContext& context) : context_(context) {}

    // The bytes of expanded recipe text below the goal.
    std::size_t visit(const std::string& name)
    {
        if (!seen_.insert(name).second) {
            return 0;
        }
        Target* target = context_.add_prerequisite_to_target_list(name);
        if (target->rules.empty()) {
            target->rules.push_back(std::make_shared<Rule>());
        }
        context_.pattern_rule_mgr.add_pattern_specific_var(*target);
        std::size_t bytes = 0;
        for (const std::shared_ptr<Rule>& rule : std::vector<std::shared_ptr<Rule>>(target->rules)) {
            if (rule->commands.empty()) {
                context_.pattern_rule_mgr.search_pattern_rule(name, rule);
            }
            for (const Prerequisite& prerequisite : rule->prerequisites) {
                bytes += visit(prerequisite.name);
            }
            VariableList scope(&target->var_list, target->name);
            context_.setup_automatic_variables(*rule, *target, scope);
            for (const std::shared_ptr<Command>& command : rule->commands) {
                bytes += expand(command->command_str, scope, context_).size();
            }
        }
        return bytes;
    }

private:
    MakeContext& context_;
    std::set<std::string> seen_;
};

std::size_t ours(const fs::path& top)
{
    std::size_t bytes = 0;
    run_with_large_stack([&] {
        MakeContext context({"."});
        context.file_search_info.work_dir = top.string();
        DefaultVariable::add_builtins_before_parse(context);
        read_makefile(context, (top / "Makefile").string(), "Makefile");
        parse_general_vpath(context);
        DefaultVariable::add_builtins_after_parse(context);
        bytes = Walk(context).visit(expand("$(.DEFAULT_GOAL)", context.global_variables(), context));
    });
    return bytes;
}

void gnu_make_n(const fs::path& top)
{
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(top.c_str()) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr) {
            ::_exit(127);
        }
        ::execlp("make", "make", "-n", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

double median_seconds(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void compare(const std::string& name, const fs::path& top)
{
    std::size_t bytes = ours(top);
    double mine = median_seconds([&] { ours(top); });
    double gnu = median_seconds([&] { gnu_make_n(top); });
    std::printf("%-40s recipe_loom %8.1f ms   make -n %8.1f ms   ratio %5.2f   (%zu bytes of recipes)\n", name.c_str(),
                mine * 1e3, gnu * 1e3, mine / gnu, bytes);
}

}  // namespace

int main()
{
    fs::path base = fs::temp_directory_path() / ("recipe_loom_bench_" + std::to_string(::getpid()));
    fs::create_directories(base / "log");
    make_project(base / "project", false);
    make_project(base / "project_deps", true);
    make_chain(base / "chain");
    for (const char* level : {"INFO", "ERROR"}) {
        load_make_log_config(level, (base / "log").string(), std::nullopt, true);
        std::string log = std::string(", log ") + level;
        compare("50 x 100 C files" + log, base / "project");
        compare("50 x 100 C files, .d files" + log, base / "project_deps");
        compare("chain of 5000 targets" + log, base / "chain");
        reset_make_log();
    }
    if (std::getenv("RECIPE_LOOM_BENCH_KEEP") != nullptr) {
        std::printf("kept %s\n", base.c_str());
        return 0;
    }
    std::printf("log written: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(base / "log" / "makefile.log")));
    fs::remove_all(base);
    return 0;
}
