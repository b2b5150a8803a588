-- What each role may do in this database, and the owner of everything: the grants of the groups,
-- the gate and the workers' accounts, the database's CONNECT rights, and every object handed to
-- orbis_owner with nothing left to PUBLIC. Loaded after the other files of code.sql that make
-- functions and before limits.sql (which hands the accounts' functions back to their own role).
-- Run by a superuser; can be run again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

do $$
declare
    groups text := 'orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse';
    reading text := 'accounts_dep, cmn_contractor, cmn_classifier, cmn_gds_and_srv, hrms_staffpos, cmn_department, adm_role';
    w name;
begin
    execute 'grant usage on schema ' || reading || ' to ' || groups;
    execute 'grant usage on schema accounts_dep to orbis_gate';
    -- every role reads the program's tables and the enterprise's, but the trail and the accounts
    execute 'grant select on all tables in schema ' || reading || ' to ' || groups;
    execute 'revoke select on accounts_dep.trail, accounts_dep.change_log, accounts_dep.account from ' || groups;
    revoke select on accounts_dep.trail from orbis_analyst;
    grant select on accounts_dep.trail to orbis_admin;
    grant select on accounts_dep.change_log to orbis_admin, orbis_analyst;
    grant select on accounts_dep.account to orbis_admin;
    -- the shift records, the hourly works and the timesheet are written by the server's functions
    -- alone (saves.sql)
    -- the administrator keeps the reference data, the timesheets, the calendar and the settings,
    -- and the legacy import replaces the program's tables
    grant insert, update, delete on accounts_dep.person, accounts_dep.vid_oper, accounts_dep.oper, accounts_dep.norm,
        accounts_dep.calendar_year, accounts_dep.calendar_day, accounts_dep.settings,
        accounts_dep.izdel, accounts_dep.workers, accounts_dep.nomenkl, accounts_dep.closed_month,
        cmn_classifier.item, cmn_gds_and_srv.gds_and_srv, cmn_contractor.person to orbis_admin;
    grant usage, update on all sequences in schema accounts_dep, cmn_classifier, cmn_gds_and_srv, cmn_contractor to orbis_admin;
    revoke usage, update on sequence accounts_dep.trail_id_seq, accounts_dep.smena_id_seq, accounts_dep.fatigue_id_seq,
        accounts_dep.h_tabel_id_seq, accounts_dep.issued_timesheet_id_seq, accounts_dep.payroll_handover_id_seq from orbis_admin;
    -- the functions each role's windows call
    grant execute on function accounts_dep.gate_state(), accounts_dep.raise_build_stamp(integer, integer),
        accounts_dep.login_named(text) to orbis_gate;
    execute 'grant execute on function accounts_dep.gate_state(), accounts_dep.raise_build_stamp(integer, integer), accounts_dep.my_role(),'
            ' accounts_dep.record_history(text, text),'
            ' accounts_dep.month_name(integer), accounts_dep.closed_month_message(integer, integer), accounts_dep.first_closed(integer[]),'
            ' public.next_free_id(regclass, regclass) to ' || groups;
    grant execute on function accounts_dep.account_list(), accounts_dep.account_create(name, text, text, text),
        accounts_dep.account_set_role(name, text), accounts_dep.account_set_password(name, text),
        accounts_dep.account_set_name(name, text), accounts_dep.account_enable(name, boolean),
        accounts_dep.set_single_word_login(boolean), accounts_dep.group_by_name(text),
        accounts_dep.account_bind_worker(name, integer) to orbis_admin;
end
$$;

-- Absences are timesheet data: the administrator's, in the trail, refused in a closed month; the
-- workers' accounts' bindings are in the trail too
do $$
begin
    perform accounts_dep.trail_on('accounts_dep.absence', array['id']);
    perform accounts_dep.closed_months_on('accounts_dep.absence', 'refuse_closed_absences');
    perform accounts_dep.trail_on('accounts_dep.worker_account', array['login']);
end
$$;
grant select on accounts_dep.absence, accounts_dep.absence_kind to orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse;
grant insert, update, delete on accounts_dep.absence to orbis_admin;
grant usage on sequence accounts_dep.absence_id_seq to orbis_admin;

-- The workers' accounts' bindings: the administrator's to read (he binds them through
-- account_bind_worker)
revoke select on accounts_dep.worker_account from orbis_analyst, orbis_foreman, orbis_warehouse;
grant select on accounts_dep.worker_account to orbis_admin;
-- a worker's page reads the schema's version at login, as the desktop does, through the gate's
-- function; the desktop asks his role to tell him his account is the page's
grant execute on function accounts_dep.gate_state(), accounts_dep.my_role() to orbis_worker;
drop function if exists accounts_dep.protect_absences();
drop function if exists accounts_dep.protect_worker_accounts();

-- Every role may ask which worker its login is: the views of his own rows name it for whoever reads
-- them
revoke all on function accounts_dep.my_worker() from public;
grant execute on function accounts_dep.my_worker() to orbis_worker, orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse;
-- What a worker's account reads: his records and hourly works (through the views of saves.sql, which
-- show his rows alone), the names of the items and operations his records name, and at login the
-- schema's version. Nothing else, nothing written.
grant usage on schema accounts_dep to orbis_worker;
grant select on accounts_dep.oper, accounts_dep.vid_oper, accounts_dep.izdel, accounts_dep.schema_version to orbis_worker;

-- The database itself: the owner's, and only the gate, the words (while kept) and the accounts of
-- this plant may connect. Run again on a database copied from another (a copy does not carry
-- these), by a superuser.
create or replace function accounts_dep.secure_database()
returns void
language plpgsql
set search_path = pg_catalog, accounts_dep
as $$
declare
    w name;
begin
    execute format('alter database %I owner to orbis_owner', current_database());
    execute format('revoke all on database %I from public', current_database());
    execute format('grant connect on database %I to orbis_gate', current_database());
    for w in select rolname from pg_roles where rolname like 'orbis\_word\_%' loop
        if coalesce((select value <> 'off' from accounts_dep.settings where name = 'single_word_login'), true) then
            execute format('grant connect on database %I to %I', current_database(), w);
        end if;
    end loop;
    for w in select login from accounts_dep.account loop
        if exists (select from pg_roles where rolname = w) then
            execute format('grant connect on database %I to %I', current_database(), w);
        end if;
    end loop;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- The owner of everything (the functions above run as it, never as whoever loaded this file);
-- PUBLIC keeps nothing
-- ---------------------------------------------------------------------------------------------
do $$
declare
    r record;
    sch text;
    schemas text[] := array['accounts_dep', 'cmn_contractor', 'cmn_classifier', 'cmn_gds_and_srv', 'hrms_staffpos',
                            'cmn_department', 'adm_role'];
begin
    foreach sch in array schemas loop
        execute format('alter schema %I owner to orbis_owner', sch);
        execute format('revoke all on schema %I from public', sch);
    end loop;
    -- tables and views first: a table takes its indexes and the sequences of its columns along
    for r in
        select c.oid::regclass as obj, c.relkind
          from pg_class c join pg_namespace n on n.oid = c.relnamespace
         where n.nspname = any (schemas) and c.relkind in ('r', 'p', 'v', 'm')
    loop
        execute format('alter %s %s owner to orbis_owner', case r.relkind when 'v' then 'view' when 'm' then 'materialized view' else 'table' end, r.obj);
    end loop;
    for r in
        select c.oid::regclass as obj
          from pg_class c join pg_namespace n on n.oid = c.relnamespace
         where n.nspname = any (schemas) and c.relkind = 'S' and c.relowner <> 'orbis_owner'::regrole
    loop
        execute format('alter sequence %s owner to orbis_owner', r.obj);
    end loop;
    for r in
        select p.oid::regprocedure as obj
          from pg_proc p join pg_namespace n on n.oid = p.pronamespace
         where n.nspname = any (schemas || 'public'::text) and p.proowner <> 'orbis_owner'::regrole
           and p.proowner <> 'orbis_accounts'::regrole
           and not exists (select from pg_depend d where d.objid = p.oid and d.deptype = 'e')
    loop
        execute format('alter function %s owner to orbis_owner', r.obj);
        execute format('revoke all on function %s from public', r.obj);
    end loop;
    for r in
        select t.oid::regtype as obj
          from pg_type t join pg_namespace n on n.oid = t.typnamespace
         where n.nspname = 'public' and t.typtype = 'd' and t.typname in ('t_id', 't_integer')
    loop
        execute format('alter domain %s owner to orbis_owner', r.obj);
    end loop;
end
$$;
alter default privileges for role orbis_owner revoke execute on functions from public;

select accounts_dep.secure_database();
