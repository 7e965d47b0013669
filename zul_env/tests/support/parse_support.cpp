/*
 * Parser test support (see parse_support.h).
 */
#include "parse_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "child_run.h"

namespace {

// Runs a tool parser inside the test process and turns the linked lists of its trace record into
// plain strings that outlive the record. run_parser calls the parser and passes the result through
// dump_record, which copies each list with paths_of (a null list gives an empty vector);
// record_text then lays the copy out for messages. ScratchDir switches the working directory, so
// relative names given to a parser resolve inside it, and TraceDbFile builds a database with the
// sqlite3 program and queries it over its own connection.
std::vector<std::string> paths_of(const struct zul_trace_file* list)
{
    std::vector<std::string> paths;
    for (; list != nullptr; list = list->next) {
        paths.emplace_back(list->path);
    }
    return paths;
}

std::string list_text(const char* label, const std::vector<std::string>& items)
{
    std::string text = std::string(label) + "{";
    for (size_t i = 0; i < items.size(); ++i) {
        text += (i > 0 ? ", " : "") + items[i];
    }
    return text + "}";
}

}  // namespace

RecordDump dump_record(const struct zul_trace_info* info)
{
    RecordDump dump;
    // A null record leaves made false, which keeps "no record" apart from a record with empty
    // lists.
    if (info == nullptr) {
        return dump;
    }
    dump.made = true;
    dump.inputs = paths_of(info->inputs);
    dump.outputs = paths_of(info->outputs);
    dump.extra = paths_of(info->extra_inputs);
    for (const struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        dump.pairs.push_back(std::string(pair->in != nullptr ? pair->in : "-") + ">" +
                             (pair->out != nullptr ? pair->out : "-"));
    }
    dump.flags = info->flags;
    return dump;
}

std::string record_text(const RecordDump& dump)
{
    if (!dump.made) {
        return "no record";
    }
    return list_text("in", dump.inputs) + " " + list_text("out", dump.outputs) + " " + list_text("pairs", dump.pairs) +
           " " + list_text("extra", dump.extra) + " flags " + std::to_string(dump.flags);
}

std::ostream& operator<<(std::ostream& out, const RecordDump& dump) { return out << record_text(dump); }

std::vector<std::string> split_words(const char* command)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* p = command; ; ++p) {
        // The terminator is handled like a blank so that the last word is stored too. Runs of
        // blanks give no empty words: "gcc  -c a.c" gives three. Quotes and tabs are ordinary
        // characters.
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
            if (*p == '\0') {
                break;
            }
        } else {
            word += *p;
        }
    }
    return words;
}

RecordDump run_parser(zul_cmd_parser parser, const std::vector<std::string>& args, const char* row_name)
{
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    struct zul_trace_cmd row = {};
    row.name = row_name;
    parser(static_cast<int>(copies.size()), argv.data(), &row);
    // The strings must be copied before the record is released. The row started zeroed, so a map
    // field the parser left alone is null and free ignores it.
    RecordDump dump = dump_record(row.state.trace);
    zul_free_trace_info(row.state.trace);
    free(row.state.ld_map_dir);
    free(row.state.user_map_file);
    return dump;
}

ScratchDir::ScratchDir(const std::string& stem)
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
        previous_ = cwd;
    }
    path_ = make_temp_dir(stem);
    if (!path_.empty() && chdir(path_.c_str()) != 0) {
        path_.clear();
    }
}

ScratchDir::~ScratchDir()
{
    // The working directory moves back before the folder is removed. If that fails the process
    // aborts, as later tests would run in a deleted folder.
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
        abort();
    }
    remove_tree(path_);
}

std::string ScratchDir::write(const std::string& name, const std::string& content) const
{
    // Makes each parent in turn: "a/b/c.c" creates "a", then "a/b". Results are ignored, so a
    // folder that already exists does no harm.
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        ::mkdir((path_ + "/" + name.substr(0, slash)).c_str(), 0755);
    }
    std::ofstream(path_ + "/" + name, std::ios::binary) << content;
    return name;
}

void ScratchDir::mkdir(const std::string& name) const { ::mkdir((path_ + "/" + name).c_str(), 0755); }

void ScratchDir::link(const std::string& target, const std::string& name) const
{
    if (symlink(target.c_str(), (path_ + "/" + name).c_str()) != 0) {
        abort();
    }
}

TraceDbFile::TraceDbFile(const std::string& path) : path_(path)
{
    // The shell gets the two paths as $0 and $1 rather than inside the script, so blanks or quotes
    // in them need no escaping.
    ChildResult made = run_plain({"sh", "-c", "sqlite3 \"$0\" < \"$1\"", path_, ZUL_TRACE_SCHEMA});
    // sqlite3_open can hand back a handle even when it fails, and that handle must be closed; the
    // null makes ok() report the failure.
    if (made.status == 0 && sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    if (db_ != nullptr) {
        sqlite3_busy_timeout(db_, 5000);
    }
}

TraceDbFile::~TraceDbFile() { sqlite3_close(db_); }

std::vector<std::vector<std::string>> TraceDbFile::query(const std::string& sql) const
{
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    // A query that does not compile becomes a single row holding its text, so the failed
    // comparison shows the SQL.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        rows.push_back({"<bad query: " + sql + ">"});
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const unsigned char* text = sqlite3_column_text(statement, c);
            row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

std::vector<std::string> TraceDbFile::column(const std::string& sql) const
{
    std::vector<std::string> values;
    for (const auto& row : query(sql)) {
        values.push_back(row.empty() ? "" : row[0]);
    }
    return values;
}

std::string TraceDbFile::one(const std::string& sql) const
{
    auto rows = query(sql);
    // No match gives "<0 rows>"; a single row with two columns gives "<1 rows>".
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : "<" + std::to_string(rows.size()) + " rows>";
}
