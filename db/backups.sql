-- The server's backups as the program shows them to the administrator: the status bar's
-- "Резервная копия: …" and "Сервис → Резервные копии". The backups themselves are pgBackRest's
-- (scripts/backup-db): after every backup, expiry and verification it writes here, as the server's
-- superuser, what the repository holds; nobody else writes, the administrator reads. Loaded by
-- code.sql; can be run again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- What pgBackRest's "info --output=json" says of the repository, written in place of what was
-- there: expired backups go, new ones come; the last verification stays.
create or replace function accounts_dep.record_backups(info jsonb, location text)
returns integer
language plpgsql
set search_path = pg_catalog
as $$
declare
    n integer;
begin
    delete from accounts_dep.backup;
    insert into accounts_dep.backup (label, kind, started_at, finished_at, database_size, stored_size, based_on)
    select b->>'label', b->>'type', to_timestamp((b->'timestamp'->>'start')::bigint), to_timestamp((b->'timestamp'->>'stop')::bigint),
           (b->'info'->>'size')::bigint, (b->'info'->'repository'->>'delta')::bigint, b->>'prior'
      from jsonb_array_elements(info) s, jsonb_array_elements(coalesce(s->'backup', '[]')) b
     where not coalesce((b->>'error')::boolean, false);
    get diagnostics n = row_count;
    insert into accounts_dep.backup_repository as r (location, wal_first, wal_last, recorded_at)
    select location, min(a->>'min'), max(a->>'max'), now()
      from jsonb_array_elements(info) s left join lateral jsonb_array_elements(coalesce(s->'archive', '[]')) a on true
    on conflict (only_row) do update set location = excluded.location, wal_first = excluded.wal_first,
                                         wal_last = excluded.wal_last, recorded_at = excluded.recorded_at;
    return n;
end
$$;
alter function accounts_dep.record_backups(jsonb, text) owner to orbis_owner;
revoke all on function accounts_dep.record_backups(jsonb, text) from public;

create or replace function accounts_dep.record_verification(ok boolean, note text)
returns void
language sql
set search_path = pg_catalog
as $$
    update accounts_dep.backup_repository set verified_at = now(), verified_ok = ok, verify_note = note
$$;
alter function accounts_dep.record_verification(boolean, text) owner to orbis_owner;
revoke all on function accounts_dep.record_verification(boolean, text) from public;

-- The administrator reads them; the status bar also reads pg_stat_archiver, open to every role.
revoke all on accounts_dep.backup, accounts_dep.backup_repository from public;
grant select on accounts_dep.backup, accounts_dep.backup_repository to orbis_admin;
