/*
 * The JSON export of one makefile run: the records of updated targets and
 * the source files their recipe lines name, the file's place and number
 * (claimed exclusively, also by processes racing for it), its mode, the
 * withheld values of secret-looking outside variables, and bytes that are
 * not UTF-8. The reader fills the target table; the test marks targets
 * updated and records their expanded lines, as the target updating does.
 * The text as it is written is the JSON library's pretty dump of the same
 * document, byte for byte, for a table of documents and for random ones.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "MakefileRun.h"
#include "TestFolder.h"
#include "base/make_exception.h"
#include "base/path_text.h"
#include "eval/variable.h"
#include "eval/variable_parser.h"
#include "export/json_output_file.h"
#include "export/json_writer.h"
#include "export/makefile_targets_dict.h"
#include "export/recipe_sources.h"

namespace recipe_loom::testing {
namespace {

using Json = nlohmann::ordered_json;

// Marks the targets updated, each recipe line recorded as expanded.
void mark_updated(MakefileRun& run, const std::vector<std::string>& names)
{
    // The ASSERT inside this helper returns from the helper alone, so the calling test runs on
    // with the remaining names unmarked. A name without rules, such as a plain source file, gets
    // the flag and nothing else.
    for (const std::string& name : names) {
        Target* target = run.context().target_info.get_target(name);
        ASSERT_NE(target, nullptr) << name;
        target->target_context.is_updated = true;
        for (auto& rule : target->rules) {
            for (auto& command : rule->commands) {
                // Replaces whatever expansion was there with a single entry. The export takes its
                // "command" text from this list, so a line that skips this step is written with an
                // empty command.
                command->command_expand = {run.expand(command->command_str)};
            }
        }
    }
}

// Parsing throws on malformed or cut-off text, so a partly written file fails the test here,
// before any field is compared.
Json read_json(const std::string& path) { return Json::parse(read_file(path)); }

// Keeps the order of the records in the document, because the tests compare positions as well as
// names. The document must have a "Targets" array, and a "target" that is not a string throws on
// conversion.
std::vector<std::string> record_names(const Json& object)
{
    std::vector<std::string> names;
    for (const auto& record : object["Targets"]) {
        names.push_back(record["target"]);
    }
    return names;
}

std::vector<std::string> source_names(const Json& object)
{
    std::vector<std::string> names;
    for (const auto& record : object["SourceFiles"]) {
        names.push_back(record["name"]);
    }
    return names;
}

// Gives the keys in the order they stand in the file. This depends on Json being the ordered
// variant: the default nlohmann type sorts its keys, and the order checks would then say nothing
// about the written text.
std::vector<std::string> keys(const Json& object)
{
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        out.push_back(it.key());
    }
    return out;
}

TEST(JsonExport, SourceRecordsComeBeforeTheTargetThatCompilesThem)
{
    TestFolder folder;
    folder.write("main.c", "int main(void){return 0;}\n");
    folder.write("src/util.c", "\n");
    folder.write("Makefile",
                 "all: main.o util.o\n"
                 "main.o: main.c\n"
                 "\t@gcc -c main.c -o main.o\n"
                 "util.o:\n"
                 "\tcd src && gcc -c util.c -o ../util.o\n"
                 "stale.o:\n"
                 "\tgcc -c stale.c\n");
    MakefileRun run(folder.path());
    run.read();
    // stale.o is left out on purpose and must not appear in the record. main.c has no rule but is
    // marked as well, and is still expected once among the source files although a recipe line
    // names it too.
    mark_updated(run, {"all", "main.o", "main.c", "util.o"});
    MakefileTargetsDict dict(run.context(), folder.file("out"), folder.path(), 0);
    std::optional<std::string> path = dict.dump_targets_in_one_makefile();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, folder.file("out/json_temp_dir/Makefile1.output.json"));
    Json object = read_json(*path);

    EXPECT_EQ(keys(object), (std::vector<std::string>{"Targets", "SourceFiles", "MakeFiles", "variables"}));
    // A source record is placed directly before the target whose recipe names it and carries an
    // absolute path, while the targets keep their names as written. util.c was not marked, so its
    // record comes from the recipe line "cd src && gcc -c util.c" alone.
    EXPECT_EQ(record_names(object), (std::vector<std::string>{"all", folder.file("main.c"), "main.o",
                                                              folder.file("src/util.c"), "util.o"}));
    EXPECT_EQ(source_names(object), (std::vector<std::string>{folder.file("main.c"), folder.file("src/util.c")}));
    // None of the names marked above is a makefile, so the list stays empty but its key is still
    // written.
    EXPECT_TRUE(object["MakeFiles"].empty());

    const Json& main_o = object["Targets"][2];
    EXPECT_EQ(keys(main_o), (std::vector<std::string>{"target", "type", "makefile", "makedir", "info"}));
    EXPECT_EQ(main_o["type"], "makefile");
    EXPECT_EQ(main_o["makefile"], folder.file("Makefile"));
    EXPECT_EQ(main_o["makedir"], folder.path());
    ASSERT_EQ(main_o["info"].size(), 1U);
    const Json& line = main_o["info"][0];
    EXPECT_EQ(keys(line), (std::vector<std::string>{"command", "line", "command_org", "makefile"}));
    // The "@" that silences a recipe line is dropped from the expanded command and kept in the
    // original text.
    EXPECT_EQ(line["command"], "gcc -c main.c -o main.o");
    EXPECT_EQ(line["command_org"], "@gcc -c main.c -o main.o");
    // First and last line of the recipe line; both are 3 because it is not continued.
    EXPECT_EQ(line["line"], Json::array({3, 3}));
    // Index 1 is the record of main.c, put in before main.o. Its lines hold the same four keys as
    // a target's lines but in another order, which the comparison of key lists pins down.
    const Json& source_line = object["Targets"][1]["info"][0];
    EXPECT_EQ(keys(source_line), (std::vector<std::string>{"command", "command_org", "line", "makefile"}));
    EXPECT_EQ(object["SourceFiles"][0], Json({{"type", "sourceFile"}, {"name", folder.file("main.c")},
                                              {"generated", false}}));
}

TEST(JsonExport, AnUpdatedMakefileIsListedAndALineThatNeverRanIsEmpty)
{
    TestFolder folder;
    folder.write("Makefile", "include part.mk\nall:\n\techo $(X)\n");
    folder.write("part.mk", "X = 1\n");
    MakefileRun run(folder.path());
    run.read();
    // Relies on reading having entered the included makefile as a target; the pointer is used
    // without a check.
    run.context().target_info.get_target("part.mk")->target_context.is_updated = true;
    Target* all = run.context().target_info.get_target("all");
    // Set by hand instead of through mark_updated, which would also record the expansion "echo 1".
    // This way the target counts as updated while its line has no expanded text.
    all->target_context.is_updated = true;
    MakefileTargetsDict dict(run.context(), folder.file("out"), folder.path(), 0);
    Json object = read_json(*dict.dump_targets_in_one_makefile());
    ASSERT_EQ(object["MakeFiles"].size(), 1U);
    // The entry carries the path of the makefile the run was started with, although the flag was
    // set on part.mk.
    EXPECT_EQ(object["MakeFiles"][0]["name"], folder.file("Makefile"));
    // The makefile target has no rule, so no record of its own.
    EXPECT_EQ(record_names(object), (std::vector<std::string>{"all"}));
    EXPECT_EQ(object["Targets"][0]["info"][0]["command"], "");
    EXPECT_EQ(object["Targets"][0]["info"][0]["command_org"], "echo $(X)");
    // A variable keeps the file that defines it, here the included one, not the makefile that
    // includes it.
    const Json& x = object["variables"]["X"];
    EXPECT_EQ(x["var_val"], "1");
    EXPECT_EQ(x["makefile"], folder.file("part.mk"));
}

TEST(JsonExport, ASourceFoundThroughVpathIsListedAtItsPlace)
{
    TestFolder folder;
    folder.write("src/found.c", "\n");
    folder.write("Makefile", "VPATH = src\nfound.o: found.c\n\tgcc -c $< -o $@\n");
    MakefileRun run(folder.path());
    run.read();
    Target* source = run.context().add_prerequisite_to_target_list("found.c");
    // No updating runs in this test, so the place that a VPATH search would find is stored by
    // hand. It is relative to the work folder, and the export is expected to make it absolute.
    source->target_context.vpath = "src/found.c";
    source->target_context.is_updated = true;
    // found.o gets no expanded line, so no recipe text can supply the source. The path checked
    // below has to come from the vpath stored on the prerequisite.
    run.context().target_info.get_target("found.o")->target_context.is_updated = true;
    MakefileTargetsDict dict(run.context(), folder.file("out"), folder.path(), 0);
    Json object = read_json(*dict.dump_targets_in_one_makefile());
    EXPECT_EQ(source_names(object), (std::vector<std::string>{folder.file("src/found.c")}));
}

TEST(JsonExport, OutsideVariablesWithSecretNamesKeepTheirKeysOnly)
{
    TestFolder folder;
    folder.write("Makefile", "API_TOKEN = from-file\nall:\n");
    // GITHUB_AUTH covers the command line as an outside origin, and CC shows that an ordinary name
    // from the same origin keeps its value.
    MakefileRun run(folder.path(), ReadSettings{.command_line = {{"GITHUB_AUTH", "abc"}, {"CC", "gcc"}}});
    run.read();
    VariableContext env_var;
    env_var.name = "RL_TEST_DB_PASSWORD";
    env_var.value = "hunter2";
    env_var.export_context.from_origin = Origin::environment;
    // Defines the variable through the parser with its origin set to environment, so the test does
    // not depend on the real environment of the process.
    VariableParser::process_var_define(run.context(), env_var);
    VariableContext plain;
    plain.name = "RL_TEST_PLAIN";
    plain.value = "visible";
    plain.export_context.from_origin = Origin::environment;
    VariableParser::process_var_define(run.context(), plain);
    run.context().target_info.get_target("all")->target_context.is_updated = true;
    MakefileTargetsDict dict(run.context(), folder.file("out"), folder.path(), 0);
    std::string path = *dict.dump_targets_in_one_makefile();
    Json variables = read_json(path)["variables"];
    for (const char* secret : {"RL_TEST_DB_PASSWORD", "GITHUB_AUTH"}) {
        ASSERT_TRUE(variables.contains(secret)) << secret;
        // Both the expanded value and the original text must be emptied, since either one alone
        // would give the secret away. The key and the name stay, so a reader can still see that
        // the variable was set.
        EXPECT_EQ(variables[secret]["var_val"], "") << secret;
        EXPECT_EQ(variables[secret]["org_value"], "") << secret;
        EXPECT_EQ(variables[secret]["var_name"], secret);
    }
    EXPECT_EQ(variables["RL_TEST_PLAIN"]["var_val"], "visible");
    // A variable that comes from no makefile has empty strings for its line and file, not null and
    // not a missing key.
    EXPECT_EQ(variables["RL_TEST_PLAIN"]["line_num"], "");
    EXPECT_EQ(variables["RL_TEST_PLAIN"]["makefile"], "");
    EXPECT_EQ(variables["CC"]["var_val"], "gcc");
    // A makefile's own definition is the project's text, not a secret from outside.
    EXPECT_EQ(variables["API_TOKEN"]["var_val"], "from-file");
    // Searches the raw text, not the two fields, so a value that slipped into a different part of
    // the record would be noticed too.
    EXPECT_EQ(read_file(path).find("hunter2"), std::string::npos);
    // The closing quote limits the search to JSON strings that end in the value; a bare "abc"
    // might also turn up inside a longer word or path.
    EXPECT_EQ(read_file(path).find("abc\""), std::string::npos);
}

TEST(JsonExport, BytesThatAreNotUtf8AreReplacedAndTheFileIsWhole)
{
    TestFolder folder;
    folder.write("Makefile", "NAME = caf\xe9 \xff\xfe\nGOOD = \xc3\xa9t\xc3\xa9\nall:\n\techo \xe9t\xe9\n");
    MakefileRun run(folder.path());
    run.read();
    mark_updated(run, {"all"});
    MakefileTargetsDict dict(run.context(), folder.file("out"), folder.path(), 0);
    std::string path = *dict.dump_targets_in_one_makefile();
    std::string text = read_file(path);
    for (unsigned char c : text) {
        ASSERT_LT(c, 0x80U) << "non-ASCII byte written";
    }
    Json object = Json::parse(text);
    // 0xE9 opens a three-byte sequence, but a space follows, so that one byte becomes one
    // replacement character and the space survives. 0xFF and 0xFE can't start a sequence and are
    // replaced one by one, which gives two more.
    EXPECT_EQ(object["variables"]["NAME"]["var_val"], "caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(object["variables"]["GOOD"]["var_val"], "\xc3\xa9t\xc3\xa9");
    // Looks at the text before parsing, because a parsed value no longer shows whether it was
    // written as an escape or as raw bytes.
    EXPECT_NE(text.find("\\u00e9t\\u00e9"), std::string::npos);
    // The second 0xE9 is the last byte of the command: a sequence cut off by the end of the text
    // also gives one replacement.
    EXPECT_EQ(object["Targets"][0]["info"][0]["command"], "echo \xef\xbf\xbdt\xef\xbf\xbd");
}

TEST(JsonExport, FilesAreNumberedPlacedByTheMakefileFolderAndCreatedWithMode0640)
{
    TestFolder folder;
    folder.write("sub/Makefile", "all:\n");
    folder.write("elsewhere/Makefile", "all:\n");
    ReadSettings in_sub{.makefile = "sub/Makefile"};
    MakefileRun sub(folder.path(), in_sub);
    sub.read();
    std::string out = folder.file("out");
    // With the mask at 0 the file shows the mode it was created with. Under a mask of 027, for
    // instance, a file created with 0666 would end up as 0640 and pass by accident. The mask
    // belongs to the whole process, so it is put back after the writing.
    mode_t old_mask = ::umask(0);
    std::vector<std::string> written;
    for (int i = 0; i < 2; ++i) {
        // A new object is made for each pass, so the step from 1 to 2 can't come from a count kept
        // in the object.
        written.push_back(*MakefileTargetsDict(sub.context(), out, folder.path(), 0).dump_targets_in_one_makefile());
    }
    ::umask(old_mask);
    EXPECT_EQ(written, (std::vector<std::string>{out + "/json_temp_dir/sub/Makefile1.output.json",
                                                 out + "/json_temp_dir/sub/Makefile2.output.json"}));
    struct stat info {};
    ASSERT_EQ(::stat(written[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640U);

    // The files present are now 1, 2 and 10. The next number is one above the highest, 11, so gaps
    // are not filled and 10 must be compared as a number: as text it would sort before 2. The name
    // with "7x" must not upset the search.
    folder.write("out/json_temp_dir/sub/Makefile10.output.json", "{}");
    folder.write("out/json_temp_dir/sub/Makefile7x.output.json", "{}");
    EXPECT_EQ(*MakefileTargetsDict(sub.context(), out, folder.path(), 0).dump_targets_in_one_makefile(),
              out + "/json_temp_dir/sub/Makefile11.output.json");

    // A makefile outside the work folder goes under its absolute path.
    MakefileRun outside(folder.file("sub"), ReadSettings{.makefile = "../elsewhere/Makefile"});
    outside.read();
    // The absolute folder already starts with a slash and is appended without another one. The
    // ".." of the makefile's path no longer appears in the result.
    std::string expected = out + "/json_temp_dir" + folder.file("elsewhere") + "/Makefile1.output.json";
    EXPECT_EQ(*MakefileTargetsDict(outside.context(), out, folder.path(), 0).dump_targets_in_one_makefile(),
              expected);
}

TEST(JsonExport, ANumberHeldByALinkOrAnotherProcessIsPassedOver)
{
    TestFolder folder;
    folder.write("Makefile", "all:\n");
    MakefileRun run(folder.path());
    run.read();
    std::string out = folder.file("out");
    std::string dir = out + "/json_temp_dir";
    // The export would make this folder itself, but the links have to be in place before its first
    // run.
    make_folders(dir);
    // A dangling link in the next number's place: never written through.
    folder.write("victim", "keep");
    // The link at 5 leads to an existing file and the one at 6 to nothing. Both hold their
    // numbers, so the export goes on to 7.
    ASSERT_EQ(::symlink(folder.file("victim").c_str(), (dir + "/Makefile5.output.json").c_str()), 0);
    ASSERT_EQ(::symlink(folder.file("nothing").c_str(), (dir + "/Makefile6.output.json").c_str()), 0);
    std::string path = *MakefileTargetsDict(run.context(), out, folder.path(), 0).dump_targets_in_one_makefile();
    EXPECT_EQ(path, dir + "/Makefile7.output.json");
    EXPECT_EQ(read_file(folder.file("victim")), "keep");
    // Opening a dangling link for creation without exclusiveness would make the file it points to,
    // so its absence shows that the link was not followed.
    EXPECT_FALSE(path_exists("", folder.file("nothing")));

    // Processes racing for the numbers each get a file of their own.
    constexpr int kWriters = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < kWriters; ++i) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child works on its own copy of the run that was already read. It has to leave
        // through _exit on both paths: falling out of this block would fork further children, run
        // the rest of the test a second time and destroy the copied objects. An exception becomes
        // status 1, the one thing the parent gets to see.
        if (child == 0) {
            try {
                MakefileTargetsDict(run.context(), out, folder.path(), 1).dump_targets_in_one_makefile();
                ::_exit(0);
            } catch (...) {
                ::_exit(1);
            }
        }
        children.push_back(child);
    }
    // Waiting starts after the last fork, so the writers can overlap. The exit status means
    // something only after a normal exit, hence WIFEXITED first; a child ended by a signal counts
    // as failed.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Number 7 was used above, so eight writers must fill 8 to 15 without a gap.
    for (int n = 8; n < 8 + kWriters; ++n) {
        std::string file = dir + "/Makefile" + std::to_string(n) + ".output.json";
        ASSERT_TRUE(path_exists("", file)) << file;
        // A file that two writers had mixed, or that was left unfinished, would not parse.
        EXPECT_NO_THROW(Json::parse(read_file(file))) << file;
    }
    // Number 16 must be free: together with the loop above this shows that eight writers took
    // exactly eight numbers.
    EXPECT_FALSE(path_exists("", dir + "/Makefile" + std::to_string(8 + kWriters) + ".output.json"));
}

TEST(JsonExport, NoFileWithoutAMakefilePath)
{
    TestFolder folder;
    folder.write("Makefile", "all:\n");
    MakefileRun run(folder.path());
    run.read();
    ::unlink(folder.file("Makefile").c_str());
    // The makefile was removed after reading, so the targets are still in memory but the path no
    // longer exists when the export looks for it. That gives an empty optional, not an exception.
    MakefileTargetsDict dict(run.context(), folder.file("out"), folder.path(), 0);
    EXPECT_FALSE(dict.dump_targets_in_one_makefile());
    EXPECT_FALSE(path_exists("", folder.file("out/json_temp_dir/Makefile1.output.json")));
}

// A record far larger than the pieces it is streamed in arrives whole: the
// file holds the text built in memory, byte for byte. A producer that
// fails leaves no file behind, and the number stays free.
TEST(JsonExport, ARecordIsStreamedWholeAndAFailedOneLeavesNoFile)
{
    TestFolder folder;
    std::string makefile;
    std::vector<std::string> targets;
    for (int i = 0; i < 600; ++i) {
        std::string name = "t" + std::to_string(i);
        // The quotes in the recipe need escaping in JSON, so escapes are spread over the whole
        // length of the text and not just plain characters.
        makefile += name + ":\n\tgcc -c src/$@.c -o $@.o -DNAME=\"$@\"\n";
        targets.push_back(name);
    }
    folder.write("Makefile", makefile);
    MakefileRun run(folder.path());
    run.read();
    mark_updated(run, targets);
    MakefileTargetsDict dict(run.context(), folder.file("out"), folder.path(), 0);
    // Built first and then dumped from the same object, so building the text must not change what
    // the later dump writes.
    std::optional<std::string> text = dict.build_targets_object();
    ASSERT_TRUE(text);
    // Guards the test itself: with a short text the streaming could finish in a single piece and
    // the comparison would prove little.
    ASSERT_GT(text->size(), 100000U);
    std::optional<std::string> path = dict.dump_targets_in_one_makefile();
    ASSERT_TRUE(path);
    EXPECT_EQ(read_file(*path), *text);

    std::string dir = folder.file("out/json_temp_dir");
    // The producer hands over the start of a document before it throws, so the failure comes after
    // output has begun. The exception must reach the caller with its own type.
    EXPECT_THROW(write_numbered_json(dir, "Makefile",
                                     [](const JsonPieceSink& sink) {
                                         sink("{\n    \"Targets\": [");
                                         throw MakeError("the record failed half-way");
                                     }),
                 MakeError);
    EXPECT_FALSE(path_exists("", dir + "/Makefile2.output.json"));
    // Makefile1 exists from the dump above, so getting 2 here shows that the failed attempt did
    // not use up its number. This call passes finished text instead of a producer.
    EXPECT_EQ(write_numbered_json(dir, "Makefile", "{}\n"), dir + "/Makefile2.output.json");
}

// One shell command line with the files it should yield, given relative to the test folder and in
// the order expected. The name goes through case_name, since GoogleTest accepts no spaces in test
// names.
struct SourceCase {
    std::string name;
    std::string line;
    std::vector<std::string> found;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SourceCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }

class RecipeSources : public ::testing::TestWithParam<SourceCase> {};

TEST_P(RecipeSources, AreFoundFromTheCurrentFolder)
{
    TestFolder folder;
    // gone.c, used by one case, is left out so that a missing file is tested. notes.txt does
    // exist, so its absence from the results is due to its suffix.
    for (const char* name : {"a.c", "b.cpp", "B.CC", "src/main.c", "src/x.S", "notes.txt", "src/lib/deep.f90",
                             "with space.c"}) {
        folder.write(name, "\n");
    }
    std::vector<std::string> expected;
    for (const std::string& name : GetParam().found) {
        expected.push_back(folder.file(name));
    }
    // Compares whole lists, so a wrong order or a file listed twice fails as well.
    EXPECT_EQ(search_source_files(GetParam().line, folder.path()), expected);
}

// The folder is carried from command to command: in "cd src/lib; ...; cd ..; cc -c main.c" the
// second cd leads to src, so src/main.c is found. In the last case, "fi" brings back the folder
// held before the "if"; if src were kept, a.c would be looked for there and not found. With the
// unclosed quote the entire text counts as one word, which names no file.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecipeSources,
    ::testing::Values(
        SourceCase{"plain compile", "gcc -c a.c -o a.o", {"a.c"}},
        SourceCase{"missing files and other suffixes", "gcc -c gone.c notes.txt a.c", {"a.c"}},
        SourceCase{"suffix in any case", "g++ -c B.CC b.cpp", {"B.CC", "b.cpp"}},
        SourceCase{"cd moves the folder", "cd src && gcc -c main.c x.S", {"src/main.c", "src/x.S"}},
        SourceCase{"cd then ;", "cd src/lib; gfortran -c deep.f90; cd ..; cc -c main.c", {"src/lib/deep.f90", "src/main.c"}},
        SourceCase{"wildcards", "gcc -c b*.cpp src/*.c", {"b.cpp", "src/main.c"}},
        SourceCase{"quoted names", "gcc -c 'with space.c' \"a.c\"", {"with space.c", "a.c"}},
        SourceCase{"pipes at word ends", "cat a.c| wc", {"a.c"}},
        SourceCase{"each file once", "gcc a.c a.c ./a.c", {"a.c"}},
        SourceCase{"broken quoting takes the whole command", "echo 'a.c", {}},
        SourceCase{"an if saves the folder and fi returns to it",
                   "if true; then cd src; fi; gcc -c a.c",
                   {"a.c"}}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return case_name(info.param.name); });

// The reference text: four spaces of indent, non-ASCII characters escaped, and invalid bytes
// replaced. The library's default handler would throw on the invalid bytes that the tests below
// feed in.
std::string library_text(const Json& document)
{
    return document.dump(4, ' ', true, Json::error_handler_t::replace);
}

// Without a sink the writer gathers the text itself, and take() hands it over.
std::string writer_text(const Json& document)
{
    JsonWriter writer;
    writer.value(document);
    return writer.take();
}

TEST(JsonText, TheWriterGivesTheLibrarysTextForEachKindOfValue)
{
    std::vector<std::string> texts = {"", "plain", "quote \" and \\ back", "\b\f\n\r\t", "del \x7f",
                                      "\xc3\xa9t\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "lone \x80",
                                      "cut \xe2\x82", "\xe2\x82 then more", "overlong \xc0\xaf",
                                      "surrogate \xed\xa0\x80", "too high \xf4\x90\x80\x80", "\xff\xfe",
                                      "\xc3", "mixed \x01 \xc3\xa9 \x80\x80 end"};
    // The "x" puts an ordinary character after each lead byte, so a sequence is broken by its
    // neighbour and not by the end of the text. Building from a count and a character also keeps
    // byte 0, which a C string would end at.
    for (int byte = 0; byte < 256; ++byte) {
        texts.push_back(std::string(1, static_cast<char>(byte)) + "x");
        // The byte at every place of a longer text, which is looked at
        // eight bytes at a time.
        for (std::size_t place = 0; place < 26; ++place) {
            // 26 characters are three blocks of eight and a rest of two, so the byte visits each
            // position in a block and the tail as well.
            std::string text(26, 'a');
            text[place] = static_cast<char>(byte);
            texts.push_back(text);
        }
    }
    // An invalid byte between two long clean runs, with characters to escape at the very end.
    texts.push_back(std::string(1000, 'w') + "\x9f" + std::string(1000, ' ') + "\"\\");
    // 9007199254740993 is 2^53 + 1, which a double can't hold, so a detour through floating point
    // would change it. 18446744073709551615 is the largest unsigned 64-bit value and would print
    // as -1 if treated as signed. The nested empty arrays and objects check that these stay on one
    // line as [] and {}.
    std::vector<Json> documents = {Json::object(), Json::array(), Json(nullptr), Json(true), Json(false), Json(0),
                                   Json(-17), Json(std::int64_t{9007199254740993}), Json(1.5), Json(-0.25),
                                   Json(std::uint64_t{18446744073709551615u}),
                                   Json::array({Json::array(), Json::object(), Json::array({1, 2})}),
                                   Json::parse(R"({"a": {"b": {}, "c": [[], [{}]]}, "d": [1, "x", null]})")};
    for (const std::string& text : texts) {
        documents.push_back(Json(text));
        // The same text serves as key and value, because keys need the same escaping and
        // replacement.
        Json keyed = Json::object();
        keyed[text] = text;
        documents.push_back(keyed);
    }
    for (const Json& document : documents) {
        EXPECT_EQ(writer_text(document), library_text(document)) << library_text(document);
    }
}

// A variable's entry is the text of its dictionary as the library writes
// it, withheld values emptied in place: for every shape of the entry.
TEST(JsonText, AVariableEntryIsItsDictionaryAsTheLibraryWritesIt)
{
    std::vector<Variable> variables;
    variables.emplace_back("CC", "gcc");
    variables.back().line_num = LineSpan{3, 5};
    variables.back().makefile = "/src/Makefile";
    variables.emplace_back("EMPTY_FILE", "", false, Origin::environment);
    variables.back().makefile = std::nullopt;
    // The literal is split because "c" is a hex digit: written in one piece, the escape would
    // swallow it and read \xa9c.
    variables.emplace_back("DB_PASSWORD", "s\xc3\xa9" "cret \"q\"\n\x80", true, Origin::command_line);
    variables.back().org_value = "$(X) \x01";
    variables.back().line_num = LineSpan{0, 0};
    for (const Variable& variable : variables) {
        for (bool withheld : {false, true}) {
            // The dictionary holds the real values, so the withheld form is made here. Assigning
            // to a key that exists leaves its position unchanged, and the key order still matches.
            Json record = variable.get_var_dict();
            if (withheld) {
                record["var_val"] = "";
                record["org_value"] = "";
            }
            JsonWriter writer;
            write_variable_record(writer, variable, withheld);
            EXPECT_EQ(writer.take(), library_text(record)) << variable.name() << " " << withheld;
        }
    }
}

// Draws a document from the generator and calls itself for the members of arrays and objects, with
// depth counting the levels above. The result depends on nothing but the generator's state, so a
// seed reproduces it.
Json random_document(std::mt19937& random, int depth)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto text = [&] {
        std::string out;
        // Up to seven bytes. About one in four comes from the full range of 256 and often makes
        // invalid UTF-8; the others run from the space, 32, to "~", 126.
        for (int i = pick(8); i > 0; --i) {
            out += pick(4) == 0 ? static_cast<char>(pick(256)) : static_cast<char>(' ' + pick(95));
        }
        return out;
    };
    // Past depth 3 the choice is among the first four cases, which hold no members, so the
    // recursion ends: containers stand at depths 0 to 3 and the deepest values at 4.
    switch (depth > 3 ? pick(4) : pick(6)) {
    case 0:
        return Json(text());
    case 1:
        // The generator gives 0 to 4294967295; widened to 64 bits before the subtraction, that
        // becomes -2147483648 to 2147483647.
        return Json(static_cast<std::int64_t>(random()) - 2147483648LL);
    case 2:
        return pick(2) ? Json(pick(2) == 1) : Json(nullptr);
    case 3:
        // Eighths are exact in binary, for example 999 / 8.0 = 124.875, so these values have short
        // decimal forms.
        return Json(pick(1000) / 8.0);
    case 4: {
        Json array = Json::array();
        for (int i = pick(4); i > 0; --i) {
            array.push_back(random_document(random, depth + 1));
        }
        return array;
    }
    default: {
        Json object = Json::object();
        for (int i = pick(4); i > 0; --i) {
            // A key drawn twice overwrites the earlier member, so an object may end up with fewer
            // than the number drawn. The right side of an assignment is evaluated first since
            // C++17, which keeps the order of the draws fixed.
            object[text()] = random_document(random, depth + 1);
        }
        return object;
    }
    }
}

TEST(JsonText, TheWriterGivesTheLibrarysTextForRandomDocuments)
{
    // A fixed seed, and an engine whose sequence the C++ standard defines, make a failing round
    // come back on the next run.
    std::mt19937 random(20261216);
    Json all = Json::array();
    for (int round = 0; round < 2000; ++round) {
        Json document = random_document(random, 0);
        ASSERT_EQ(writer_text(document), library_text(document)) << "round " << round;
        all.push_back(std::move(document));
    }
    // Handed to a sink in pieces, the same text.
    std::vector<std::string> pieces;
    // A string_view owns nothing, so the text is copied before the callback returns.
    JsonWriter writer([&pieces](std::string_view piece) { pieces.emplace_back(piece); });
    writer.value(all);
    // Passes on what the writer still holds; without it the end of the text could be missing from
    // the pieces.
    writer.flush();
    // Joining a single piece would say nothing about the seams between pieces, so there must be at
    // least two.
    EXPECT_GT(pieces.size(), 1U);
    std::string joined;
    for (const std::string& piece : pieces) {
        joined += piece;
    }
    EXPECT_EQ(joined, library_text(all));
}

}  // namespace
}  // namespace recipe_loom::testing
