-- Nobody stops the plant: what a login of the program may hold and how long. Every login has a
-- lock timeout, a statement timeout and an idle-in-transaction timeout, and a connection limit;
-- the advisory locks of the day cells are the owner's functions' alone; no role of the program may
-- LOCK a table (LOCK wants a table-wide UPDATE, DELETE or TRUNCATE right: the administrator keeps
-- the right to change each column and deletes through the functions below); the version gate reads
-- and writes nothing that could stop a workstation, the build stamp is raised by an administrator's
-- login alone; a closed month says who closed it and when as the server saw it.
--
-- Loaded last by code.sql; run by a superuser (it changes rights on the server's own functions);
-- can be run again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- ---------------------------------------------------------------------------------------------
-- The build stamp: read by the gate, raised by an administrator's login, set by hand in
-- "Сервис → Версия программы"; the builds every person's login runs are noted for him to see.
-- ---------------------------------------------------------------------------------------------

-- A person's login notes the build it runs (a login's own claim: it stops nobody).
create or replace function accounts_dep.note_build(bd integer, bt integer)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if bd < 20000101 or bd > to_char(now() + interval '1 day', 'YYYYMMDD')::integer or bt < 0 or bt >= 86400 then
        return;
    end if;
    insert into accounts_dep.build_seen (d, t, last_login) values (bd, bt, session_user)
        on conflict (d, t) do update set last_login = excluded.last_login, last_seen = now();
end
$$;

-- The administrator sets the stored stamp by hand, lower too (a wrong one undone): the builds older
-- than it are stopped at their next gate.
create or replace function accounts_dep.set_build_stamp(bd integer, bt integer)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    if bd > to_char(now() + interval '1 day', 'YYYYMMDD')::integer or bt < 0 or bt >= 86400 then
        raise exception using errcode = '22023', message = 'Метка сборки позже часов сервера: не записана.';
    end if;
    update accounts_dep.ver set d = bd, t = bt;
    if not found then
        insert into accounts_dep.ver (d, t) values (bd, bt);
    end if;
end
$$;

-- The builds seen, newest first, and the stored stamp, for the administrator's window.
create or replace function accounts_dep.builds_seen()
returns table (d integer, t integer, last_login name, first_seen timestamptz, last_seen timestamptz)
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select b.d, b.t, b.last_login, b.first_seen, b.last_seen from accounts_dep.build_seen b order by b.d desc, b.t desc limit 50
$$;

-- ---------------------------------------------------------------------------------------------
-- Deletions of the reference data and of the plant's settings, the administrator's, through the
-- owner: rows of one table by one key column, among those the windows delete by.
-- ---------------------------------------------------------------------------------------------
create or replace function accounts_dep.delete_rows(tbl text, col text, keys text[])
returns bigint
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    gone bigint;
begin
    perform accounts_dep.require_admin();
    if (tbl, col) not in (('accounts_dep.person', 'id'), ('cmn_classifier.item', 'id'), ('cmn_gds_and_srv.gds_and_srv', 'id'),
                          ('accounts_dep.izdel', 'id'), ('accounts_dep.oper', 'id'), ('accounts_dep.oper', 'i_id'),
                          ('accounts_dep.norm', 'id'), ('accounts_dep.norm', 'o_id'), ('accounts_dep.vid_oper', 'id'),
                          ('accounts_dep.workers', 'id'), ('accounts_dep.nomenkl', 'id'), ('accounts_dep.absence', 'id'),
                          ('accounts_dep.department', 'id')) then
        raise exception using errcode = '42501', message = format('Удалять строки %s по %s программа не умеет.', tbl, col);
    end if;
    -- the keys as numbers, so the column's index finds the rows
    execute format('delete from %s where %I = any ($1)', tbl, col) using keys::bigint[];
    get diagnostics gone = row_count;
    return gone;
end
$$;

-- The legacy import empties a table it copies into (the reserved rows of the hourly works stay).
create or replace function accounts_dep.import_clear(tbl text)
returns bigint
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    gone bigint;
begin
    perform accounts_dep.require_admin();
    if tbl not in ('accounts_dep.izdel', 'accounts_dep.nomenkl', 'accounts_dep.oper', 'accounts_dep.vid_oper', 'accounts_dep.workers') then
        raise exception using errcode = '42501', message = format('Импорт не очищает %s.', tbl);
    end if;
    execute format('delete from %s where id > 0%s', tbl,
                   case when tbl in ('accounts_dep.izdel', 'accounts_dep.oper', 'accounts_dep.vid_oper') then ' and id not in (7777, 7778)' else '' end);
    get diagnostics gone = row_count;
    return gone;
end
$$;

-- A year of the production calendar saved anew: its days emptied (the caller writes them again in
-- the same transaction), the year held against another administrator saving it meanwhile.
create or replace function accounts_dep.clear_calendar_year(y integer)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    insert into accounts_dep.calendar_year (year) values (y) on conflict (year) do nothing;
    perform 1 from accounts_dep.calendar_year where year = y for update;
    delete from accounts_dep.calendar_day where day >= make_date(y, 1, 1) and day < make_date(y + 1, 1, 1);
end
$$;

-- A closed month opened again.
create or replace function accounts_dep.reopen_month(y integer, m integer)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    delete from accounts_dep.closed_month c where c.year = y and c.month = m;
end
$$;

-- Who closed a month and when: the server's, whatever a client sends.
create or replace function accounts_dep.closed_by_the_server()
returns trigger
language plpgsql
as $$
begin
    new.closed_at := now();
    new.closed_by := session_user;
    return new;
end
$$;
drop trigger if exists closed_by_the_server on accounts_dep.closed_month;
create trigger closed_by_the_server before insert or update on accounts_dep.closed_month
    for each row execute function accounts_dep.closed_by_the_server();

-- ---------------------------------------------------------------------------------------------
-- The rights that stop nobody
-- ---------------------------------------------------------------------------------------------
do $$
declare
    groups text := 'orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse';
    r record;
    cols text;
begin
    -- the administrator changes every column of what he keeps, and holds no table-wide UPDATE or
    -- DELETE (which would let him LOCK it and stop every save)
    for r in
        select c.oid::regclass as tbl
          from pg_class c join pg_namespace n on n.oid = c.relnamespace
         where c.relkind in ('r', 'v', 'p')
           and n.nspname in ('accounts_dep', 'cmn_contractor', 'cmn_classifier', 'cmn_gds_and_srv')
           and (has_table_privilege('orbis_admin', c.oid, 'UPDATE') or has_table_privilege('orbis_admin', c.oid, 'DELETE'))
    loop
        select string_agg(quote_ident(a.attname), ', ') into cols
          from pg_attribute a where a.attrelid = r.tbl and a.attnum > 0 and not a.attisdropped;
        execute format('revoke update, delete, truncate on %s from %s', r.tbl, groups);
        execute format('grant update (%s) on %s to orbis_admin', cols, r.tbl);
    end loop;
    -- a month is closed by naming it: who closed it and when are written by the trigger above
    revoke insert, update on accounts_dep.closed_month from orbis_admin;
    grant insert (year, month) on accounts_dep.closed_month to orbis_admin;

    -- the advisory locks (the day cells', the rebuilds') are taken inside the owner's functions alone
    for r in select p.oid::regprocedure as fn from pg_proc p where p.proname like 'pg\_%advisory%' loop
        execute format('revoke execute on function %s from public', r.fn);
        execute format('grant execute on function %s to orbis_owner', r.fn);
    end loop;

    -- a new group named by an item (the items window, the legacy import) is made under the owner's
    -- lock of the groups, so two workstations naming it at once make one
    alter function accounts_dep.group_by_name(text) security definer set search_path = pg_catalog, accounts_dep;
    alter function accounts_dep.group_by_name(text) owner to orbis_owner;
    revoke execute on function accounts_dep.group_by_name(text) from public;
    grant execute on function accounts_dep.group_by_name(text) to orbis_admin;

    -- grants.sql grants every group every table of the schema: the
    -- backups' record stays the administrator's, a worker's own rows his account's
    revoke select on accounts_dep.backup, accounts_dep.backup_repository from orbis_analyst, orbis_foreman, orbis_warehouse;
    revoke select on accounts_dep.own_records, accounts_dep.own_hourly_works from orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse;
    revoke select on accounts_dep.own_contractors, accounts_dep.own_staff, accounts_dep.own_departments
        from orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse;
    revoke select on accounts_dep.issued_timesheet, accounts_dep.payroll_handover from orbis_foreman, orbis_warehouse;
    -- the builds seen are read through builds_seen() alone
    revoke select on accounts_dep.build_seen from orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse;

    -- the gate reads the version gate's row and nothing else; the build stamp is the administrator's
    revoke execute on function accounts_dep.raise_build_stamp(integer, integer) from orbis_gate, orbis_analyst, orbis_foreman,
        orbis_warehouse, orbis_worker;
    grant execute on function accounts_dep.raise_build_stamp(integer, integer), accounts_dep.set_build_stamp(integer, integer),
        accounts_dep.builds_seen(), accounts_dep.delete_rows(text, text, text[]), accounts_dep.import_clear(text),
        accounts_dep.clear_calendar_year(integer), accounts_dep.reopen_month(integer, integer), accounts_dep.words_as_shipped()
        to orbis_admin;
    execute 'grant execute on function accounts_dep.note_build(integer, integer) to ' || groups || ', orbis_worker';

    -- the logins are made and changed by orbis_accounts' functions, for the owner's account
    -- functions alone
    for r in select p.oid::regprocedure as fn from pg_proc p join pg_namespace n on n.oid = p.pronamespace
              where n.nspname = 'accounts_dep' and p.proname in ('login_limits', 'login_make', 'login_set_password', 'login_set_group', 'login_allow')
    loop
        execute format('alter function %s owner to orbis_accounts', r.fn);
        execute format('revoke all on function %s from public', r.fn);
        execute format('grant execute on function %s to orbis_owner', r.fn);
    end loop;
    grant usage on schema accounts_dep to orbis_accounts;
    grant select on accounts_dep.account to orbis_accounts;
    grant execute on function accounts_dep.role_of(name), accounts_dep.require_account(name), accounts_dep.require_secret(text)
        to orbis_accounts;
end
$$;

-- every login of the program has its limits (the accounts made from now get them when made)
do $$
declare
    w name;
begin
    for w in select r.rolname from pg_roles r
              where r.rolcanlogin and not r.rolsuper and (accounts_dep.role_of(r.rolname) is not null or r.rolname = 'orbis_gate') loop
        perform accounts_dep.login_limits(w);
    end loop;
end
$$;

-- the owner of the data makes no roles: a flaw in one of its functions cannot make one that runs
-- programs on the server
alter role orbis_owner nocreaterole;

-- every function here is the owner's and runs as it; PUBLIC calls none of them
do $$
declare
    r record;
begin
    for r in
        select p.oid::regprocedure as obj
          from pg_proc p join pg_namespace n on n.oid = p.pronamespace
         where n.nspname = 'accounts_dep' and p.proowner not in ('orbis_owner'::regrole, 'orbis_accounts'::regrole)
    loop
        execute format('alter function %s owner to orbis_owner', r.obj);
        execute format('revoke all on function %s from public', r.obj);
    end loop;
end
$$;
