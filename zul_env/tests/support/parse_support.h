/*
 * Support for the tests of the tool parsers: a scratch folder the test
 * works in, a parser run on an argument vector with the trace record it
 * fills laid out as plain strings, and a trace database made from the
 * installed schema and read back with SQLite linked into the test.
 */
#ifndef ZUL_ENV_TESTS_PARSE_SUPPORT_H
#define ZUL_ENV_TESTS_PARSE_SUPPORT_H

#include <sqlite3.h>
#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "trace/zul_trace_record.h"

/* A trace record as strings: pairs are "IN>OUT" with "-" for a missing
 * side; made is false when the parser created no record. */
struct RecordDump {
    bool made = false;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<std::string> pairs;
    std::vector<std::string> extra;
    uint32_t flags = 0;
};

RecordDump dump_record(const struct zul_trace_info* info);

/* "in{A, B} out{C} pairs{A>C} extra{} flags N", or "no record". */
std::string record_text(const RecordDump& dump);
std::ostream& operator<<(std::ostream& out, const RecordDump& dump);

/* The blank-separated words of a command line. */
std::vector<std::string> split_words(const char* command);

/* Runs parser with a fresh row of the given name; the row's record is
 * laid out and released. */
RecordDump run_parser(zul_cmd_parser parser, const std::vector<std::string>& args, const char* row_name = "tool");

/* A scratch folder that is the working directory while the object lives. */
class ScratchDir {
public:
    explicit ScratchDir(const std::string& stem);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    /* Writes a file (relative to the folder, folders made on the way). */
    std::string write(const std::string& name, const std::string& content = "x\n") const;
    void mkdir(const std::string& name) const;
    /* A symbolic link name -> target. */
    void link(const std::string& target, const std::string& name) const;

private:
    std::string path_;
    std::string previous_;
};

/* A trace database made from the schema, with an oracle connection. */
class TraceDbFile {
public:
    explicit TraceDbFile(const std::string& path);
    ~TraceDbFile();
    TraceDbFile(const TraceDbFile&) = delete;
    TraceDbFile& operator=(const TraceDbFile&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    /* Rows of a query, every column as text ("NULL" for null). */
    std::vector<std::vector<std::string>> query(const std::string& sql) const;
    /* The first column of every row. */
    std::vector<std::string> column(const std::string& sql) const;
    /* The single value of a query, or "<N rows>". */
    std::string one(const std::string& sql) const;

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

#endif
