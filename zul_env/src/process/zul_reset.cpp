/*
 * The one reset (see zul_reset.h).
 */
#include "process/zul_reset.h"

#include "base/zul_diag.h"
#include "child/zul_parent_env.h"
#include "config/zul_config.h"
#include "parse/zul_parsers.h"
#include "process/zul_traced_command.h"
#include "random/zul_random.h"
#include "record/zul_db_connection.h"
#include "record/zul_sqlite_api.h"
#include "util/zul_text.h"

// Calls each module's own reset in turn and keeps no state itself. The database is reset before
// SQLite is unbound, while the functions it was opened with are still there.
void zul_reset_state()
{
    zul_reset_traced_command();
    zul_parent_env_set_id(0);
    zul_reset_tool_table();
    zul_db_reset();
    zul_unbind_sqlite();
    zul_reset_random();
    zul_reset_cfg();
    zul_reset_alloc_failures();
    zul_reset_diag();
}
