-- The trace database of libzul_env. Create it before the build:
--   sqlite3 trace.db < zul_trace.sql
-- and name it in ZUL_TRACE_OUTPUT. The library creates no table; it relies
-- on the column order of each table and on the column names filename,
-- checksum, path_file_id, command_id, runtime, build_id and id.
--
-- Every id is assigned by the database when NULL is inserted. The UNIQUE
-- keys say which rows are duplicates: an insert of a duplicate is skipped.

-- Readers never block the writer, and one writer at a time appends.
PRAGMA journal_mode = WAL;

-- Working directories.
CREATE TABLE IF NOT EXISTS path_file_table (
    id INTEGER PRIMARY KEY,
    filename TEXT NOT NULL UNIQUE
);

-- Executables of the traced tools, by absolute path.
CREATE TABLE IF NOT EXISTS tool_file_table (
    id INTEGER PRIMARY KEY,
    filename TEXT NOT NULL UNIQUE,
    checksum TEXT
);

-- One row per traced command; runtime in milliseconds, -1 until it ends.
CREATE TABLE IF NOT EXISTS build_command_table (
    id INTEGER PRIMARY KEY,
    start_time TEXT,
    command TEXT,
    tool_id INTEGER,
    path_file_id INTEGER,
    parent_id INTEGER,
    runtime INTEGER
);

-- File names are stored as the command gave them, with the working
-- directory of the command (path_file_id). command_id is the command that
-- wrote the file (0: none that was traced).
CREATE TABLE IF NOT EXISTS source_file_table (
    id INTEGER PRIMARY KEY,
    filename TEXT NOT NULL,
    path_file_id INTEGER,
    checksum TEXT,
    command_id INTEGER,
    UNIQUE (filename, path_file_id, checksum, command_id)
);

CREATE TABLE IF NOT EXISTS head_file_table (
    id INTEGER PRIMARY KEY,
    filename TEXT NOT NULL,
    path_file_id INTEGER,
    checksum TEXT,
    UNIQUE (filename, path_file_id, checksum)
);

-- trace_command_id: the command during whose trace the row was written.
CREATE TABLE IF NOT EXISTS target_file_table (
    id INTEGER PRIMARY KEY,
    filename TEXT NOT NULL,
    path_file_id INTEGER,
    checksum TEXT,
    command_id INTEGER,
    trace_command_id INTEGER,
    UNIQUE (filename, path_file_id, checksum, command_id)
);
CREATE INDEX IF NOT EXISTS target_file_checksum ON target_file_table (checksum);

-- Relations: the first row was made from the second.
CREATE TABLE IF NOT EXISTS target_target_table (
    id INTEGER PRIMARY KEY,
    target_id INTEGER NOT NULL,
    depend_target_id INTEGER NOT NULL,
    UNIQUE (target_id, depend_target_id)
);

CREATE TABLE IF NOT EXISTS target_source_table (
    id INTEGER PRIMARY KEY,
    target_id INTEGER NOT NULL,
    source_id INTEGER NOT NULL,
    UNIQUE (target_id, source_id)
);

CREATE TABLE IF NOT EXISTS source_source_table (
    id INTEGER PRIMARY KEY,
    source_id INTEGER NOT NULL,
    depend_source_id INTEGER NOT NULL,
    UNIQUE (source_id, depend_source_id)
);

CREATE TABLE IF NOT EXISTS source_head_table (
    id INTEGER PRIMARY KEY,
    source_id INTEGER NOT NULL,
    head_id INTEGER NOT NULL,
    UNIQUE (source_id, head_id)
);

-- Log mode "buildtime": where the time of each traced command went (ms).
CREATE TABLE IF NOT EXISTS build_time_table (
    id INTEGER PRIMARY KEY,
    build_id INTEGER NOT NULL UNIQUE,
    runtime INTEGER,
    total_time INTEGER,
    checksum_time INTEGER,
    statement_time INTEGER,
    query_time INTEGER
);
