#!/usr/bin/env bash
# Builds the bundled example project once with libzul_env preloaded and
# tracing on, then shows what the trace database holds: the commands with
# their parents, the sources with the project headers they read, and each
# target with what it was made from.
#
#   example/trace_build.sh PREFIX
#
# PREFIX is the install prefix (the folder that holds Workbay/). The build
# runs in a copy of the project, PREFIX/example_workspace/traced_build; the
# database is PREFIX/example_workspace/trace.db.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/layout.sh"
prefix=$(cd "$1" && pwd)
lib=$prefix/$SW_ZUL_ENV_LIB_DIR
workspace=$prefix/example_workspace
build=$workspace/traced_build
db=$workspace/trace.db

mkdir -p "$workspace"
rm -rf "$build" "$db" "$db-wal" "$db-shm"
cp -r "$here/project" "$build"
sqlite3 "$db" < "$lib/zul_trace.sql" > /dev/null

echo "Traced build of $build (trace database $db)"
(cd "$build" && LD_PRELOAD=$lib/libzul_env.so ZUL_TRACE_ENABLE=yes ZUL_TRACE_OUTPUT=$db ZUL_TRACE_HDEPS=mm \
  make -s example)

show() {
  echo
  echo "== $1"
  sqlite3 -column -header "$db" "$2"
}

show "Commands (parent 0: started by the build itself)" "
  SELECT c.id, c.parent_id AS parent, c.runtime AS ms,
         substr(c.command, 1, 70) AS command
  FROM build_command_table c ORDER BY c.id;"
show "Sources and the project headers they include" "
  SELECT s.filename AS source, group_concat(h.filename, ' ') AS headers
  FROM source_file_table s JOIN source_head_table r ON r.source_id = s.id
  JOIN head_file_table h ON h.id = r.head_id
  GROUP BY s.id ORDER BY s.filename;"
show "Targets and what they were made from" "
  SELECT t.filename AS target, t.command_id AS made_by, m.filename AS made_from
  FROM target_file_table t
  JOIN (SELECT r.target_id AS id, s.filename FROM target_source_table r
          JOIN source_file_table s ON s.id = r.source_id
        UNION ALL
        SELECT r.target_id, d.filename FROM target_target_table r
          JOIN target_file_table d ON d.id = r.depend_target_id
          WHERE d.filename NOT LIKE '/%') m ON m.id = t.id
  WHERE t.filename NOT LIKE '/%'
  ORDER BY t.id, m.filename;"
