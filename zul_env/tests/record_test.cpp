/*
 * The trace database, written through the library's own functions and read
 * back with SQLite linked into the test: the database is made from the
 * installed schema with the sqlite3 command.
 *
 * Covered: command rows (tool with its checksum from sha256sum, text,
 * start time, parent, working directory, run time), the files of a command
 * at start and exit with their relations, names with an apostrophe, a
 * blank, a backslash and a line feed stored exactly, compiler outputs that
 * take over an earlier row, in-place pairs, source mode, multifiles, the
 * timing row, configure products, open and binding failures, the bounded
 * busy wait, and eight processes writing at once.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "base/zul_diag.h"
#include "config/zul_config.h"
#include "process/zul_reset.h"
#include "record/zul_checksum.h"
#include "record/zul_db_command.h"
#include "record/zul_db_connection.h"
#include "record/zul_db_descriptors.h"
#include "record/zul_db_rows.h"
#include "record/zul_sqlite_api.h"
#include "record/zul_trace_db.h"
#include "trace/zul_trace_record.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Handed over by address in every SetUp and kept between tests. The test of failed binding uses a
// handle of its own, so it can bind this one again afterwards.
void* g_sqlite_handle = nullptr;

// Collects the library's messages through capture; SetUp empties it, so a test finds only lines
// logged since its own setup.
std::vector<std::string> g_log_lines;

void capture(int, const char* text) { g_log_lines.emplace_back(text); }

/* The checksum that the sha256sum command gives. */
std::string sha256(const std::string& path)
{
    // With -z the name is printed unescaped. Otherwise a name with a backslash or line feed would
    // put a backslash before the checksum and shift the 64 characters taken below. The -- keeps a
    // name that starts with a dash from being read as an option.
    ChildResult r = run_plain({"sha256sum", "-z", "--", path});
    return r.status == 0 ? r.out.substr(0, 64) : "";
}

// Each test gets its own database in its own temporary folder, which is also the working
// directory. The library writes through its connection, and the test reads the result back through
// a second one, oracle_, so only rows that really reached the database are seen.
class ZulTraceDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        dir_ = make_temp_dir("zul_trace");
        db_path_ = dir_ + "/trace.db";
        // The shell receives both paths as $0 and $1, so they need no quoting inside the script
        // text.
        ChildResult made = run_plain({"sh", "-c", "sqlite3 \"$0\" < \"$1\"", db_path_, ZUL_TRACE_SCHEMA});
        ASSERT_EQ(made.status, 0) << made.err;
        // The order matters from here on: the reset clears earlier state, the SQLite functions are
        // bound, the output path is taken from the environment, and only then can the database be
        // opened.
        zul_reset_state();
        g_log_lines.clear();
        zul_set_log_sink(capture);
        ASSERT_EQ(zul_bind_sqlite_library(&g_sqlite_handle), 0);
        ASSERT_EQ(g_zul_cfg->trace_flag, 1);
        setenv("ZUL_TRACE_OUTPUT", db_path_.c_str(), 1);
        ASSERT_TRUE(zul_take_trace_output());
        ASSERT_EQ(zul_open_sqlite(), 0);
        ASSERT_EQ(sqlite3_open(db_path_.c_str(), &oracle_), SQLITE_OK);
        // Lets a read wait up to 5 seconds for a lock instead of failing at once.
        sqlite3_busy_timeout(oracle_, 5000);
        // Comes before the directory row is made, so that pwd_ stands for dir_ and the relative
        // names in the tests refer to files in it.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        pwd_ = zul_db_get_pwd_id();
        ASSERT_GT(pwd_, 0);
    }
    void TearDown() override
    {
        sqlite3_close(oracle_);
        zul_reset_state();
        // Both variables live in the environment of the test process and would otherwise carry
        // over into the next test and its child processes.
        unsetenv("ZUL_TRACE_OUTPUT");
        unsetenv("ZUL_PCOMMAND_ID");
        // The process leaves the folder before it is removed.
        ASSERT_EQ(chdir(cwd_), 0);
        remove_tree(dir_);
    }

    /* Rows of a query with bound text values, every column as text. */
    Rows query(const std::string& sql, std::vector<std::string> values = {})
    {
        Rows rows;
        sqlite3_stmt* statement = nullptr;
        // If the statement can't be prepared, the pointer stays null, the step below returns no
        // row, and the caller gets an empty result along with the failed check.
        EXPECT_EQ(sqlite3_prepare_v2(oracle_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        for (size_t i = 0; i < values.size(); ++i) {
            // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it take its own copy of the
            // text.
            sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const unsigned char* text = sqlite3_column_text(statement, c);
                // A null column becomes the word NULL, since a string can't be built from a null
                // pointer.
                row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }
    std::string one(const std::string& sql, std::vector<std::string> values = {})
    {
        Rows rows = query(sql, std::move(values));
        // Only a result of exactly one row and one column is returned as a value. Two rows give
        // "<2 rows>", which fails the caller's comparison, so a check with this helper also proves
        // that the row is unique.
        return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : "<" + std::to_string(rows.size()) + " rows>";
    }

    // Creates or overwrites the file but no folders, and hands back the relative name for use in
    // argument vectors and queries.
    std::string write(const std::string& name, const std::string& content)
    {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
        return name;
    }

    /* A recorded command row for the argument vector, with an empty trace
     * record in the row. */
    struct zul_trace_info* command(struct zul_trace_cmd* row, std::vector<std::string> args, const char* output)
    {
        // The pointers refer to the strings in args and are valid only during this call.
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        // The closing null ends the vector as in main and isn't part of the count passed below.
        argv.push_back(nullptr);
        row->state.pwd_id = pwd_;
        row->state.cmd_id = zul_parse_build_command(static_cast<int>(args.size()), argv.data(), pwd_);
        EXPECT_GT(row->state.cmd_id, 0);
        // The caller has to release the result with zul_free_trace_info.
        return zul_init_trace_info(row, output);
    }

    char cwd_[4096];
    std::string dir_;
    std::string db_path_;
    sqlite3* oracle_ = nullptr;
    int32_t pwd_ = 0;
};

TEST_F(ZulTraceDb, CommandRowsKeepToolTextParentAndDirectory)
{
    // The folder already has its row from SetUp, so asking again must give the same id.
    EXPECT_EQ(zul_db_get_pwd_id(), pwd_);
    EXPECT_EQ(one("SELECT filename FROM path_file_table WHERE id = " + std::to_string(pwd_)), dir_);

    setenv("ZUL_PCOMMAND_ID", "7", 1);
    // Kept as a copy, because the pointer from getenv may no longer be valid after setenv.
    const std::string path = getenv("PATH");
    // Fixes where the bare name true is looked up, so that the tool row can be compared with
    // /usr/bin/true.
    setenv("PATH", "/usr/bin:/bin", 1);
    char* argv[] = {const_cast<char*>("true"), const_cast<char*>("it's"), const_cast<char*>("a b"),
                    const_cast<char*>("back\\slash"), const_cast<char*>("new\nline"), nullptr};
    int32_t id = zul_parse_build_command(5, argv, pwd_);
    setenv("PATH", path.c_str(), 1);
    ASSERT_GT(id, 0);
    Rows rows = query("SELECT start_time, command, tool_id, path_file_id, parent_id, runtime FROM build_command_table");
    ASSERT_EQ(rows.size(), 1u);
    // The date takes 10 characters, the blank 1 and the time 8.
    EXPECT_EQ(rows[0][0].size(), 19u) << rows[0][0];  // %F %T
    // Plain words stay bare and the others are put in single quotes. For it's the quote is closed,
    // an escaped apostrophe added and the quote opened again, which gives 'it'\''s'.
    EXPECT_EQ(rows[0][1], "true 'it'\\''s' 'a b' 'back\\slash' 'new\nline'") << "words the shell splits back";
    EXPECT_EQ(rows[0][3], std::to_string(pwd_));
    EXPECT_EQ(rows[0][4], "7");
    // The run time stays at -1 until zul_update_build_command_runtime sets it, as the later check
    // with 1234 shows.
    EXPECT_EQ(rows[0][5], "-1");
    Rows tools = query("SELECT id, filename, checksum FROM tool_file_table");
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0][0], rows[0][2]);
    EXPECT_EQ(tools[0][1], "/usr/bin/true");
    EXPECT_EQ(tools[0][2], sha256("/usr/bin/true"));

    EXPECT_EQ(zul_update_build_command_runtime(id, 1234), 0);
    EXPECT_EQ(one("SELECT runtime FROM build_command_table WHERE id = " + std::to_string(id)), "1234");

    // The same tool again, a parent id that is not a number, a new folder.
    for (const char* bad : {"abc", "-3", "12x", ""}) {
        // Each of these values must give parent 0. In particular, 12x is not cut down to 12, and
        // -3 is not stored as a negative id.
        setenv("ZUL_PCOMMAND_ID", bad, 1);
        setenv("PATH", "/usr/bin:/bin", 1);
        int32_t again = zul_parse_build_command(1, argv, pwd_);
        setenv("PATH", path.c_str(), 1);
        ASSERT_GT(again, 0);
        EXPECT_EQ(one("SELECT parent_id FROM build_command_table ORDER BY id DESC LIMIT 1"), "0") << bad;
    }
    // Five commands have used the same tool by now, and they share one row.
    EXPECT_EQ(one("SELECT count(*) FROM tool_file_table"), "1");
    ASSERT_EQ(mkdir("sub dir", 0755), 0);
    ASSERT_EQ(chdir("sub dir"), 0);
    int32_t sub = zul_db_get_pwd_id();
    EXPECT_GT(sub, pwd_);
    EXPECT_EQ(zul_db_get_pwd_id(), sub);
    // One row for the temporary folder and one for the new one; repeated requests added none.
    EXPECT_EQ(one("SELECT count(*) FROM path_file_table"), "2");
    // A null vector is refused even though the count claims one argument.
    EXPECT_EQ(zul_parse_build_command(1, nullptr, pwd_), -1);
}

TEST_F(ZulTraceDb, ExpandedCommandIsAChildOfTheCommand)
{
    struct zul_trace_cmd row = {};
    command(&row, {"/bin/true", "@opts"}, nullptr);
    const int32_t first = row.state.cmd_id;
    // Publishes the first id in the environment, where the next recorded command finds its parent.
    zul_set_parentid(first);
    EXPECT_EQ(std::string(getenv("ZUL_PCOMMAND_ID")), std::to_string(first));
    char* expanded[] = {const_cast<char*>("/bin/true"), const_cast<char*>("-c"), const_cast<char*>("my file.c"), nullptr};
    // Records the expanded words as a command of their own and moves the row, its trace record and
    // the environment variable on to the new id, so that later files and child processes belong to
    // the expanded command.
    zul_parse_cmd_default(3, expanded, &row);
    ASSERT_GT(row.state.cmd_id, first);
    EXPECT_EQ(row.state.trace->cmd_id, row.state.cmd_id);
    EXPECT_EQ(std::string(getenv("ZUL_PCOMMAND_ID")), std::to_string(row.state.cmd_id));
    EXPECT_EQ(one("SELECT parent_id || ' ' || command FROM build_command_table WHERE id = " +
                  std::to_string(row.state.cmd_id)),
              std::to_string(first) + " /bin/true -c 'my file.c'");
    // The trace record is reached through the row, since the pointer returned by command was not
    // kept.
    zul_free_trace_info(row.state.trace);
}

TEST_F(ZulTraceDb, FilesOfACommandAreStoredExactlyWithTheirRelations)
{
    // The name combines an apostrophe, a backslash and a line feed, so a query built with faulty
    // quoting would miss or alter it.
    const std::string source = write("it's a\\b\nc.c", "int x;\n");
    const std::string object = write("lib part.o", "object\n");
    const std::string header = write("dep.h", "#define D\n");
    struct zul_trace_cmd row = {};
    struct zul_trace_info* info = command(&row, {"/bin/true", source, object}, "out\nfile.bin");
    zul_append_trace_file(&info->inputs, source.c_str(), 0);
    zul_append_trace_file(&info->inputs, object.c_str(), 0);
    zul_append_trace_file(&info->inputs, "missing.o", 0);
    // A path that is already in the list is answered with 1.
    EXPECT_EQ(zul_append_trace_file(&info->inputs, source.c_str(), 0), 1);
    zul_record_trace_inputs(info);
    EXPECT_EQ(info->inputs->type, 1);
    // Inputs go to a table by their kind, the .c file to the sources and the .o file to the
    // targets. Both carry command_id 0, while the row of an output carries the id of the command
    // that wrote it.
    EXPECT_EQ(one("SELECT checksum || '|' || command_id FROM source_file_table WHERE filename = ?1", {source}),
              sha256(dir_ + "/" + source) + "|0");
    EXPECT_EQ(one("SELECT checksum || '|' || command_id || '|' || trace_command_id FROM target_file_table "
                  "WHERE filename = ?1",
                  {object}),
              sha256(dir_ + "/" + object) + "|0|" + std::to_string(row.state.cmd_id));
    // An input that can't be read leaves no row and doesn't stop the others from being recorded.
    EXPECT_EQ(one("SELECT count(*) FROM target_file_table WHERE filename = 'missing.o'"), "0");

    // The output appears between the two passes, as it would with a real tool: inputs are recorded
    // before the command runs and outputs after it.
    write("out\nfile.bin", "result\n");
    ASSERT_EQ(zul_parse_trace_info(info), 0);
    const std::string cmd = std::to_string(row.state.cmd_id);
    EXPECT_EQ(one("SELECT checksum || '|' || command_id FROM target_file_table WHERE filename = ?1", {"out\nfile.bin"}),
              sha256(dir_ + "/out\nfile.bin") + "|" + cmd);
    // There is no filter on the output, so the single row also shows that no other relation was
    // stored.
    EXPECT_EQ(one("SELECT s.filename FROM target_source_table r JOIN target_file_table t ON t.id = r.target_id "
                  "JOIN source_file_table s ON s.id = r.source_id"),
              source);
    EXPECT_EQ(one("SELECT d.filename FROM target_target_table r JOIN target_file_table t ON t.id = r.target_id "
                  "JOIN target_file_table d ON d.id = r.depend_target_id"),
              object);

    // Headers and their relation to a source, as the header pass writes them.
    int32_t source_id = zul_get_obj_id_by_checksum(ZUL_TABLE_SOURCE, source.c_str(), pwd_, sha256(source).c_str());
    ASSERT_GT(source_id, 0);
    const std::string sum = sha256(header);
    EXPECT_EQ(zul_insert_head_file_sqlite(header.c_str(), pwd_, sum.c_str()), 0);
    EXPECT_EQ(zul_insert_head_file_sqlite(header.c_str(), pwd_, sum.c_str()), 0);  // a duplicate, skipped
    int32_t head_id = zul_get_obj_id_by_checksum(ZUL_TABLE_HEAD, header.c_str(), pwd_, sum.c_str());
    // The folder is part of the key: the same name and checksum under another folder id are not
    // found, which is reported as 0.
    EXPECT_EQ(zul_get_obj_id_by_checksum(ZUL_TABLE_HEAD, header.c_str(), pwd_ + 1, sum.c_str()), 0);
    EXPECT_EQ(zul_insert_source_head(source_id, head_id), 0);
    EXPECT_EQ(one("SELECT count(*) FROM head_file_table"), "1");
    EXPECT_EQ(one("SELECT h.filename FROM source_head_table r JOIN head_file_table h ON h.id = r.head_id"), header);
    zul_free_trace_info(info);
}

TEST_F(ZulTraceDb, SystemFilesAreFoundByName)
{
    struct zul_trace_cmd row = {};
    struct zul_trace_info* info = command(&row, {"/bin/true"}, nullptr);
    const char* crt = "/usr/lib/x86_64-linux-gnu/libc.so.6";
    if (access(crt, R_OK) != 0) {
        crt = "/usr/lib/aarch64-linux-gnu/libc.so.6";
    }
    // The stored checksum is deliberately not that of the file. A lookup by checksum would miss
    // this row and add a second one; only a lookup by name can find it.
    ASSERT_EQ(zul_insert_target_file(crt, pwd_, "recorded-earlier", 0, 0), 0);
    zul_append_trace_file(&info->inputs, crt, 0);
    zul_record_trace_inputs(info);
    EXPECT_GT(info->inputs->id, 0);
    EXPECT_STREQ(info->inputs->checksum, "");  // no checksum was needed
    EXPECT_EQ(one("SELECT count(*) FROM target_file_table"), "1");
    zul_free_trace_info(info);
}

TEST_F(ZulTraceDb, SameObjectAgainMovesTheRowToTheNewCompile)
{
    std::string first_cmd;
    // Both rounds write the same bytes under the same name, so the second compile meets the row of
    // the first.
    for (int compile = 0; compile < 2; ++compile) {
        struct zul_trace_cmd row = {};
        struct zul_trace_info* info = command(&row, {"/bin/true", "-c", "a.c"}, "a.o");
        // This flag lets the second compile take over the existing row; the copy command further
        // down runs without it and gets a row of its own.
        info->flags |= ZUL_TRACE_COMPILER_OUT;
        write("a.o", "same object\n");
        zul_parse_trace_info(info);
        if (compile == 0) {
            first_cmd = std::to_string(row.state.cmd_id);
        } else {
            // The value comes back only if there is a single row for a.o, so this shows both that
            // none was added and that the old one now belongs to the second command.
            EXPECT_EQ(one("SELECT command_id FROM target_file_table WHERE filename = 'a.o'"),
                      std::to_string(row.state.cmd_id));
            // Makes sure that the two compiles have different ids; with equal ids the check above
            // would prove nothing.
            EXPECT_NE(std::to_string(row.state.cmd_id), first_cmd);
        }
        zul_free_trace_info(info);
    }
    // Without the compiler flag the second writer adds its own row.
    struct zul_trace_cmd row = {};
    struct zul_trace_info* info = command(&row, {"/bin/cp", "x", "a.o"}, "a.o");
    zul_parse_trace_info(info);
    EXPECT_EQ(one("SELECT count(*) FROM target_file_table WHERE filename = 'a.o'"), "2");
    zul_free_trace_info(info);
}

TEST_F(ZulTraceDb, InPlacePairsAddRowsOnlyForChangedFiles)
{
    write("same.so", "unchanged\n");
    write("changed.so", "before\n");
    write("in.o", "input\n");
    struct zul_trace_cmd row = {};
    struct zul_trace_info* info = command(&row, {"/bin/true"}, nullptr);
    // The first two pairs name one file as both input and output, as a tool that edits in place
    // does; the third reads one file and writes another.
    zul_append_trace_paired_file(&info->pairs, "same.so", "same.so");
    zul_append_trace_paired_file(&info->pairs, "changed.so", "changed.so");
    zul_append_trace_paired_file(&info->pairs, "in.o", "out.o");
    // An input that already belongs to a pair is answered with 1, even with a different output.
    EXPECT_EQ(zul_append_trace_paired_file(&info->pairs, "in.o", "other.o"), 1);
    info->flags |= ZUL_TRACE_IN_PLACE;
    zul_record_trace_inputs(info);
    // The state before the command is stored first: one row each for same.so, changed.so and in.o.
    EXPECT_EQ(one("SELECT count(*) FROM target_file_table"), "3");
    write("changed.so", "after\n");
    write("out.o", "output\n");
    zul_parse_trace_info(info);
    // Rows 0 to 2 are the inputs from before, so the new ones start at index 3. The unchanged
    // same.so gets no second row.
    Rows rows = query("SELECT filename, command_id FROM target_file_table ORDER BY id");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3], (std::vector<std::string>{"changed.so", std::to_string(row.state.cmd_id)}));
    EXPECT_EQ(rows[4], (std::vector<std::string>{"out.o", std::to_string(row.state.cmd_id)}));
    // The first pair is same.so, the one file that wasn't rewritten above.
    EXPECT_EQ(info->pairs->unchanged, 1);
    // New rows depend on their inputs; no row depends on itself.
    Rows relations = query("SELECT t.filename, t.command_id, d.filename, d.command_id FROM target_target_table r "
                           "JOIN target_file_table t ON t.id = r.target_id "
                           "JOIN target_file_table d ON d.id = r.depend_target_id ORDER BY r.id");
    const std::string cmd = std::to_string(row.state.cmd_id);
    ASSERT_EQ(relations.size(), 2u);
    // Both rows have the name changed.so; only command_id tells the version made by this command
    // from the earlier one with 0.
    EXPECT_EQ(relations[0], (std::vector<std::string>{"changed.so", cmd, "changed.so", "0"}));
    EXPECT_EQ(relations[1], (std::vector<std::string>{"out.o", cmd, "in.o", "0"}));
    zul_free_trace_info(info);
}

TEST_F(ZulTraceDb, PatchedFilesAreSourcesOfThePatch)
{
    // The folder has to be there first, since write can't create it.
    ASSERT_EQ(mkdir("src", 0755), 0);
    write("fix's.patch", "--- a/src/x.c\n+++ b/src/x.c\n");
    struct zul_trace_cmd row = {};
    struct zul_trace_info* info = command(&row, {"/bin/true", "-p1"}, nullptr);
    // A pair without an input stands for a file that is only written; nothing is recorded for it
    // before the command.
    zul_append_trace_paired_file(&info->pairs, nullptr, "src/x.c");
    zul_append_trace_paired_file(&info->pairs, nullptr, "src/y.c");
    zul_append_trace_file(&info->extra_inputs, "fix's.patch", 12);
    // Sends the outputs to the source table, so src/x.c and src/y.c become sources with this
    // command's id and the target table stays empty.
    info->flags |= ZUL_TRACE_SOURCE_MODE;
    zul_record_trace_inputs(info);
    write("src/x.c", "patched\n");
    write("src/y.c", "new\n");
    zul_parse_trace_info(info);
    const std::string cmd = std::to_string(row.state.cmd_id);
    Rows rows = query("SELECT filename, command_id FROM source_file_table ORDER BY id");
    // The patch has the lowest id because it is recorded with the inputs, before the patched files
    // exist.
    EXPECT_EQ(rows, (Rows{{"fix's.patch", "0"}, {"src/x.c", cmd}, {"src/y.c", cmd}}));
    // Each patched file depends on the patch, which is the only extra input.
    EXPECT_EQ(query("SELECT s.filename, d.filename FROM source_source_table r "
                    "JOIN source_file_table s ON s.id = r.source_id JOIN source_file_table d ON d.id = r.depend_source_id"),
              (Rows{{"src/x.c", "fix's.patch"}, {"src/y.c", "fix's.patch"}}));
    EXPECT_EQ(one("SELECT count(*) FROM target_file_table"), "0");
    zul_free_trace_info(info);
}

TEST_F(ZulTraceDb, MultifileDependsOnEveryPairInput)
{
    write("a.so", "a\n");
    write("b.so", "b\n");
    struct zul_trace_cmd row = {};
    struct zul_trace_info* info = command(&row, {"/bin/true", "-m", "common.debug"}, "common.debug");
    zul_append_trace_paired_file(&info->pairs, "a.so", "a.so");
    zul_append_trace_paired_file(&info->pairs, "b.so", "b.so");
    info->flags |= ZUL_TRACE_IN_PLACE | ZUL_TRACE_MULTIFILE;
    zul_record_trace_inputs(info);
    // Only a.so changes and b.so stays as it was, yet the shared file has to depend on both.
    write("a.so", "a, smaller\n");
    write("common.debug", "shared\n");
    zul_parse_trace_info(info);
    // The relations lead to the rows from before the command, those with command_id 0, and not to
    // the new row of a.so.
    EXPECT_EQ(query("SELECT d.filename, d.command_id FROM target_target_table r JOIN target_file_table t ON t.id = r.target_id "
                    "JOIN target_file_table d ON d.id = r.depend_target_id WHERE t.filename = 'common.debug' ORDER BY d.id"),
              (Rows{{"a.so", "0"}, {"b.so", "0"}}));
    zul_free_trace_info(info);
}

TEST_F(ZulTraceDb, UnreadableOutputsWriteNoFileRows)
{
    write("in.c", "int y;\n");
    struct zul_trace_cmd row = {};
    struct zul_trace_info* info = command(&row, {"/bin/true", "in.c"}, "never-written.o");
    zul_append_trace_file(&info->inputs, "in.c", 0);
    // Reading this device would never come to an end, so summing it would hang the command.
    zul_append_trace_file(&info->outputs, "/dev/zero", 0);  // not a regular file: never summed
    zul_record_trace_inputs(info);
    // Outputs that can't be recorded are no error: the call succeeds, and the command row still
    // takes its run time below.
    EXPECT_EQ(zul_parse_trace_info(info), 0);
    EXPECT_EQ(zul_update_build_command_runtime(row.state.cmd_id, 55), 0);
    EXPECT_EQ(one("SELECT count(*) FROM target_file_table"), "0");
    // The input in.c was listed, but a relation needs an output row to start from.
    EXPECT_EQ(one("SELECT count(*) FROM target_source_table"), "0");
    EXPECT_EQ(one("SELECT runtime FROM build_command_table"), "55");
    zul_free_trace_info(info);
}

TEST_F(ZulTraceDb, TimingRowIsReplacedForTheSameCommand)
{
    g_zul_cfg->log_mode = ZUL_LOG_BUILDTIME;
    struct zul_trace_cmd row = {};
    struct zul_trace_info* info = command(&row, {"/bin/true"}, nullptr);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // The start is set 2 seconds back, so the total time must be at least 2000 ms. Dividing the
    // nanoseconds rounds the start down, which can only lengthen the total. The upper limit of
    // 60000 leaves room for a slow machine.
    row.state.timing.trace_start_sec = now.tv_sec - 2;
    row.state.timing.trace_start_usec = now.tv_nsec / 1000;
    row.state.timing.runtime_ms = 40;
    ASSERT_EQ(zul_insert_trace_time(&row.state), 0);
    std::string id = one("SELECT id FROM build_time_table");
    row.state.timing.runtime_ms = 41;
    // A second call for the same command replaces the values in place: the id stays and the run
    // time goes from 40 to 41.
    ASSERT_EQ(zul_insert_trace_time(&row.state), 0);
    Rows rows = query("SELECT id, build_id, runtime, total_time FROM build_time_table");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], id);
    EXPECT_EQ(rows[0][1], std::to_string(row.state.cmd_id));
    EXPECT_EQ(rows[0][2], "41");
    EXPECT_GE(std::stoll(rows[0][3]), 2000);
    EXPECT_LT(std::stoll(rows[0][3]), 60000);
    zul_free_trace_info(info);
}

TEST_F(ZulTraceDb, ConfigureProductsAreRecognised)
{
    struct zul_trace_info info = {};
    struct zul_trace_pair pair = {};
    // The match is on the file name, so neither the folder in front nor the lib prefix hides it.
    // The literals are only read, and this record must not go to zul_free_trace_info.
    pair.out = const_cast<char*>("sub/libconftest.so");
    info.pairs = &pair;
    EXPECT_EQ(zul_outfile_is_test(&info), 1);
    struct zul_trace_file out = {};
    out.path = const_cast<char*>("conftest.o");
    info.outputs = &out;
    EXPECT_EQ(zul_outfile_is_test(&info), 1);
    // The pair still names libconftest.so, so the 0 below shows that a listed output decides
    // before the pairs do. It also shows that the folder conf and the name test.o are not taken
    // together as a match.
    out.path = const_cast<char*>("conf/test.o");
    EXPECT_EQ(zul_outfile_is_test(&info), 0);
}

TEST_F(ZulTraceDb, BusyWaitIsBoundedAndReportedOnce)
{
    // Shortens the wait so that the test can measure it.
    zul_db_set_busy_limit_ms(300);
    // Takes the write lock on the second connection and holds it until the COMMIT, so each write
    // by the library in between finds the database busy.
    ASSERT_EQ(sqlite3_exec(oracle_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    ::testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    int first = zul_insert_path_file("/first");
    auto waited = std::chrono::steady_clock::now() - start;
    start = std::chrono::steady_clock::now();
    // The first write has already waited out the limit; this one must give up early instead of
    // adding another 300 ms, so that a locked database doesn't delay each later write.
    int second = zul_insert_path_file("/second");
    auto again = std::chrono::steady_clock::now() - start;
    // The capture ends before the next assertion, so a failure there can't leave stderr
    // redirected.
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(sqlite3_exec(oracle_, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(again, std::chrono::milliseconds(200));
    // One line feed for two failed writes means that only one message was printed.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("stayed locked"), std::string::npos) << err;
    EXPECT_EQ(zul_insert_path_file("/third"), 0);  // the lock is gone: writes go on
}

TEST_F(ZulTraceDb, OpenNeedsAnExistingDatabaseAndEverySqliteFunction)
{
    // SetUp has opened the database, so it is closed before the failing opens are tried.
    zul_close_sqlite();
    const std::string missing = dir_ + "/none.db";
    strcpy(g_zul_cfg->trace_db_path, missing.c_str());
    EXPECT_EQ(zul_open_sqlite(), -1);
    // SQLite normally creates a missing file when it opens one; here the open has to fail and
    // leave nothing behind.
    EXPECT_NE(access(missing.c_str(), F_OK), 0) << "an empty database was created";
    g_zul_cfg->trace_db_path[0] = '\0';
    EXPECT_EQ(zul_open_sqlite(), -1);
    // One character more than ZUL_TRACE_PATH_MAX has to be refused as a whole, not cut to fit.
    setenv("ZUL_TRACE_OUTPUT", std::string(ZUL_TRACE_PATH_MAX + 1, 'x').c_str(), 1);
    EXPECT_FALSE(zul_take_trace_output());

    // A valid handle to a library without any SQLite functions, so the binding fails at the lookup
    // of the functions and not at loading.
    void* libc = dlopen("libc.so.6", RTLD_LAZY);
    EXPECT_EQ(zul_bind_sqlite_library(&libc), -1);
    // A failed binding switches tracing off and leaves no functions bound.
    EXPECT_EQ(g_zul_cfg->trace_flag, 0);
    EXPECT_FALSE(zul_sqlite_bound());
    // The path is good again, so the next failure can come only from the missing functions. The
    // final open relies on it too.
    strcpy(g_zul_cfg->trace_db_path, db_path_.c_str());
    EXPECT_EQ(zul_open_sqlite(), -1);
    dlclose(libc);
    EXPECT_NE(std::find(g_log_lines.begin(), g_log_lines.end(), "zul_open_sqlite g_zul_sqlite3_open is null\n"),
              g_log_lines.end());
    EXPECT_NE(std::find(g_log_lines.begin(), g_log_lines.end(), "zul_open_sqlite sqlite3_open " + missing + " failed.\n"),
              g_log_lines.end());
    // Shows that the failure isn't final: with the right library the same path opens again.
    ASSERT_EQ(zul_bind_sqlite_library(&g_sqlite_handle), 0);
    EXPECT_EQ(zul_open_sqlite(), 0);
}

/* The descriptors of this process open on the trace database or its
 * write-ahead log and shared-memory files. */
std::vector<int> database_descriptors(const std::string& db_path)
{
    // The scan covers the whole process up to descriptor 1023 and does not tell one connection
    // from another.
    std::vector<int> found;
    for (int fd = 0; fd < 1024; ++fd) {
        char link[64];
        char target[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        // readlink gives no closing zero, so the text is cut at n. Searching backwards from
        // position 0 tests for a prefix, which also matches trace.db-wal and trace.db-shm.
        if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(db_path, 0) == 0) {
            found.push_back(fd);
        }
    }
    return found;
}

TEST_F(ZulTraceDb, DatabaseFilesTakeHighCloseOnExecDescriptors)
{
    const int floor = zul_db_descriptor_floor();
    ASSERT_GE(floor, 256) << "the test runs with the usual limit of open files";
    ASSERT_EQ(zul_insert_path_file("/some/folder"), 0);  // the log and its index are open now
    const std::vector<int> open = database_descriptors(db_path_);
    // At least the database, its log and its shared-memory file.
    EXPECT_GE(open.size(), 3u);
    for (int fd : open) {
        EXPECT_GE(fd, floor);
        // The flag closes the descriptor on exec, so programs started from this process don't
        // inherit it.
        EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << fd;
    }
    // A descriptor already high stays; a low one moves and is closed.
    int low = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(low, 0);
    ASSERT_LT(low, floor);
    // The caller must go on with the returned number, since the old one is closed by the move.
    int high = zul_move_descriptor_high(low);
    EXPECT_GE(high, floor);
    EXPECT_EQ(fcntl(low, F_GETFD), -1);
    // A second move changes nothing and returns the same number.
    EXPECT_EQ(zul_move_descriptor_high(high), high);
    close(high);
}

TEST_F(ZulTraceDb, EightProcessesWriteAtOnceWithoutLosingARow)
{
    constexpr int kProcesses = 8;
    constexpr int kCommands = 6;
    write("common.h", "#pragma once\n");
    // An open SQLite connection must not be carried across a fork, so the library's own is closed
    // first.
    zul_close_sqlite();
    std::vector<pid_t> drivers;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            const std::string tag = "p" + std::to_string(p);
            const std::string count = std::to_string(kCommands);
            // Each driver gets the database, the folder, a tag of its own such as p3 and the
            // number of commands.
            execl(ZUL_TRACE_DRIVER, ZUL_TRACE_DRIVER, db_path_.c_str(), dir_.c_str(), tag.c_str(), count.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only if the driver can't be started. _exit keeps the child from running the
            // rest of the test and the exit handlers of its parent; 127 then fails the status
            // check below.
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        drivers.push_back(pid);
    }
    // All drivers have to end before the counts are read, or rows could still be missing.
    for (pid_t pid : drivers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "driver status " << status;
    }
    // 8 processes with 6 commands each make 48.
    const std::string all = std::to_string(kProcesses * kCommands);
    EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(one("PRAGMA journal_mode"), "wal");
    // The run time starts at -1, so the condition counts only commands whose later update arrived
    // as well.
    EXPECT_EQ(one("SELECT count(*) FROM build_command_table WHERE runtime >= 0"), all);
    EXPECT_EQ(one("SELECT count(*) FROM target_file_table WHERE filename LIKE '%.o' AND command_id > 0"), all);
    // The doubled apostrophe is SQL for a single one: the names end in " it's.c".
    EXPECT_EQ(one("SELECT count(*) FROM source_file_table WHERE filename LIKE '% it''s.c'"), all);
    // All processes record this same file at the same time, and they must end up with one row.
    EXPECT_EQ(one("SELECT count(*) FROM source_file_table WHERE filename = 'common.h'"), "1");
    // Each of the 48 objects has two sources, its own and common.h, which makes 96 relations.
    EXPECT_EQ(one("SELECT count(*) FROM target_source_table"), std::to_string(2 * kProcesses * kCommands));
    // The only folder is the one recorded in SetUp; the drivers reuse its row.
    EXPECT_EQ(one("SELECT count(*) FROM path_file_table"), "1");
    EXPECT_EQ(one("SELECT count(*) FROM tool_file_table"), "1");
}

}  // namespace
