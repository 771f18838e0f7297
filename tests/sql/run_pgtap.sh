#!/bin/sh
# Runs one pgTAP file on a fresh copy of the schema template and drops the copy.
# Needs PGHOST/PGUSER of the test server and PCP_TEMPLATE_DB.
set -u
file="$1"
: "${PCP_TEMPLATE_DB:?PCP_TEMPLATE_DB must name the template database}"
db="pgtap_$(basename "$file" .sql | tr -c 'a-zA-Z0-9_\n' '_')_$$"
createdb -T "$PCP_TEMPLATE_DB" "$db" || exit 2
psql -q -v ON_ERROR_STOP=1 -d "$db" -c 'CREATE EXTENSION IF NOT EXISTS pgtap' >/dev/null || { dropdb "$db"; exit 2; }
pg_prove -d "$db" "$file"
rc=$?
dropdb "$db"
exit $rc
