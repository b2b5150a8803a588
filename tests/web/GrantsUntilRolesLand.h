#pragma once
// What the access work will grant, given here until its roles land in this branch: the group roles
// of the program (a worker's is the schema's own) and, for the foremen, reading the reference data
// and the records, adding records and writing the timesheet day their save derives. Nothing to
// PUBLIC. The browser tests and the load benchmark both call it.
#include "platform/db/Connection.h"

namespace testing_support {

inline void grantsUntilRolesLand(db::Connection& c)
{
    c.execute(QStringLiteral(
        "do $$ declare g text; begin\n"
        "  foreach g in array array['orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse'] loop\n"
        "    if not exists (select 1 from pg_roles where rolname = g) then execute format('create role %I nologin', g); end if;\n"
        "    execute format('grant execute on function accounts_dep.my_worker() to %I', g);\n"
        "  end loop;\n"
        "end $$;\n"
        "grant usage on schema accounts_dep, cmn_contractor to orbis_foreman;\n"
        "grant select on accounts_dep.smena, accounts_dep.h_tabel, accounts_dep.person, accounts_dep.oper, accounts_dep.vid_oper,\n"
        "  accounts_dep.norm, accounts_dep.izdel, accounts_dep.calendar_day, accounts_dep.calendar_year, accounts_dep.schema_version,\n"
        "  cmn_contractor.person to orbis_foreman;\n"
        "grant insert on accounts_dep.smena to orbis_foreman;\n"
        "grant insert, update on accounts_dep.h_tabel to orbis_foreman;\n"
        "grant usage on sequence accounts_dep.smena_id_seq, accounts_dep.h_tabel_id_seq to orbis_foreman;\n"
        // a save holds the worker and the operation against deletion (select ... for key share),
        // which the server allows only with the right to change some column of the row
        "grant update (s_caption) on cmn_contractor.person to orbis_foreman;\n"
        "grant update (cena) on accounts_dep.oper to orbis_foreman;\n"));
}

} // namespace testing_support
