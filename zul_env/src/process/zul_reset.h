/*
 * The one reset of the library's process-wide state: the configuration
 * record and the trace map, the random values and their record, the trace
 * database connection with its clock and error, the bound SQLite
 * functions, the tool table's per-command state with the template
 * configuration, the traced command, the allocation-failure count and the
 * diagnostics. A process starts in this state; tests return to it between
 * cases.
 */
#ifndef ZUL_PROCESS_RESET_H
#define ZUL_PROCESS_RESET_H

void zul_reset_state();

#endif
