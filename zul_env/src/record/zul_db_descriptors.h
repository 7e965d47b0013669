/*
 * The descriptors of the trace database, out of the traced program's way.
 *
 * The connection is open only while the library writes (at the start of a
 * command and at its end); still, every file SQLite opens for it (the
 * database, its write-ahead log, its shared-memory index, a journal) is
 * moved at once to a descriptor near the top of the process's range,
 * close-on-exec, so that a program that takes over low numbers (a shell's
 * `exec 5>>config.log`) never shares a descriptor with the database. The
 * move is made through the "open" system call that SQLite's unix layer
 * lets its user replace, installed while the connection opens and put back
 * when it closes.
 */
#ifndef ZUL_RECORD_DB_DESCRIPTORS_H
#define ZUL_RECORD_DB_DESCRIPTORS_H

/* Finds the unix layer in the SQLite library of the given dlopen handle;
 * without it (an older or differently built SQLite) descriptors stay where
 * SQLite puts them. */
void zul_bind_sqlite_descriptors(void* handle);

/* Installs and puts back the replacement "open" of SQLite's unix layer. */
void zul_db_descriptors_high();
void zul_db_descriptors_default();

/* The lowest descriptor the database files take: 64 below the soft limit
 * of open files, at most 1024 (0 when the limit is too low to leave the
 * programs' range free). */
int zul_db_descriptor_floor();

/* Moves fd to a close-on-exec descriptor at or above the floor and closes
 * the old one; the descriptor the file ends up on (fd itself when it is
 * already high or cannot be moved). */
int zul_move_descriptor_high(int fd);

#endif
