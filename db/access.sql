-- Who may do what, decided by the database server: the roles, the owner of every object, the
-- grants of each role, the functions that write what a save derives, the trail of every change to
-- pay and the closed months. Included by schema.sql and by the upgrade that brings a database in
-- use here (upgrades/005-access.sql); run by a superuser, as everything in it can be run again.
--
-- Roles are the cluster's, shared by every database on it; the grants, the CONNECT privilege that
-- lets an account into this database, the trail and the closed months are the database's own.
--
--   orbis_owner       owns every object; cannot log in; the upgrades act as it; makes no roles
--   orbis_accounts    makes and changes the program's logins through its own few functions, for the
--                     owner's account functions alone; cannot log in; owns nothing else
--   orbis_admin       the administrator: reference data, timesheets, calendar, settings, accounts
--   orbis_analyst     the planner: reads, and keeps the hourly works
--   orbis_foreman     the foremen: add shift records, never change, delete or accept them
--   orbis_warehouse   the warehouse: accepts shift records and changes nothing else of them
--   orbis_gate        what a workstation does before anyone has logged in: reads the version gate's
--                     row and raises the stored build stamp, nothing else; its password is the
--                     program's own and opens nothing more
--   orbis_word_*      single-word login: one login role per word, in its role's group; the words
--                     are their first passwords (kept here as the server's SCRAM secrets, not as
--                     text); they may connect only while the plant keeps single-word login
-- A person is a login role in one of the four groups (Сервис → Пользователи); hourly works stay
-- open to every role. Nothing is granted to PUBLIC.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- ---------------------------------------------------------------------------------------------
-- Roles
-- ---------------------------------------------------------------------------------------------
do $$
declare
    r record;
    g text;
begin
    if not exists (select from pg_roles where rolname = 'orbis_owner') then
        create role orbis_owner nologin;
    end if;
    -- the logins' own changes (making one, its password, its group, its limits) are made by a role
    -- of their own, through the narrow functions below; the owner of the data may not make roles
    if not exists (select from pg_roles where rolname = 'orbis_accounts') then
        create role orbis_accounts nologin createrole;
    end if;
    foreach g in array array['orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse'] loop
        if not exists (select from pg_roles where rolname = g) then
            execute format('create role %I nologin', g);
        end if;
    end loop;
    if not exists (select from pg_roles where rolname = 'orbis_gate') then
        create role orbis_gate login password 'SCRAM-SHA-256$4096:ClROD1k9WG1M/hguLsR3aw==$9sS49bwBqdt0Yu/soClHeMd/dOAQK+as8gHuYGvPgJY=:MRhFxA3MiO2YvczwSC/0AuSWfhADR8w6yokUjDq8P98=';
    end if;
    for r in
        select * from (values
            ('orbis_word_admin1', 'orbis_admin', 'SCRAM-SHA-256$4096:tT+JqPuEDRKnFvcQ3sclhw==$NhZgV3scgl9kR97AOdadfF9Qpy5SpOrmTr2QdzmH5jI=:LSuJMok8SHmQP9ScWkZ50Ftftz8f3KgkU1mEnReW0Ek='),
            ('orbis_word_admin2', 'orbis_admin', 'SCRAM-SHA-256$4096:brGh3R4IsFcYCwFVOG9tcw==$kgN9Xx3WIDcmW2MtdkYuAmiXS754nA9iubaOcUy8VDs=:c5hDx0aPEcOIPTGrPxxiPpEHqa23cD8mUJM1WEiaWxI='),
            ('orbis_word_analyst', 'orbis_analyst', 'SCRAM-SHA-256$4096:sAdQCLni4t/qV9jPqENNgQ==$UxFeqjvbhOhh/z9GxBnad4Il0b/lVtbsa1e2PGBRlFk=:+GlanolJzvTTUivOez+ycZAWQBS7cznBwEKx81kaQuI='),
            ('orbis_word_foreman', 'orbis_foreman', 'SCRAM-SHA-256$4096:F4pjn26yG/PpL7doMO6P+w==$6van78Pwplkwrau0IZluZFikoX6aSltodTPOY9vJY/Q=:UUsIGmQizwZeOlc27ewryrkIw87OS70E9StD6u0HSvQ='),
            ('orbis_word_warehouse', 'orbis_warehouse', 'SCRAM-SHA-256$4096:HIir0TrOjX3U4tSDEEAx0Q==$f3OhjVECKlU+vZvwGab5bBc/qELbh7JhwR6ZMU8A3Bk=:ASyumUoWJF6oMyW+0d+cHZHE1qYA5X36QEBEbbri0r8=')
        ) w(login, grp, secret)
    loop
        if not exists (select from pg_roles where rolname = r.login) then
            execute format('create role %I login password %L in role %I', r.login, r.secret, r.grp);
        end if;
    end loop;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- The trail of changes: one row per inserted, changed or deleted row of what makes up pay, written
-- by the server; only the owner can change or delete it.
-- ---------------------------------------------------------------------------------------------
create table if not exists accounts_dep.trail (
    id           bigserial primary key,
    at           timestamptz not null default clock_timestamp(),
    login        text not null default session_user,                   -- the account, or a word's role
    workstation  text not null default current_setting('application_name'),
    client       inet default inet_client_addr(),
    table_name   text not null,
    row_key      text not null,
    action       char(1) not null check (action in ('I', 'U', 'D')),
    before       jsonb,        -- the columns that changed (a deletion: the whole row), as they were
    after        jsonb,        -- the same columns as they became (an insertion: the whole row)
    note         text          -- what the server adds of its own ("день отмечен выходным вручную")
);
alter table accounts_dep.trail add column if not exists note text;
alter table accounts_dep.trail owner to orbis_owner;
-- a period read page by page ("Журнал изменений"), and one row's history ("История записи")
create index if not exists trail_at on accounts_dep.trail (at, id);
create index if not exists trail_row on accounts_dep.trail (table_name, row_key, at);
-- the people who changed anything, read one index probe per person, not over every change
create index if not exists trail_login on accounts_dep.trail (login);

-- The row's key as the trail writes it: the trigger's arguments name its columns.
create or replace function accounts_dep.trail_key(j jsonb, keys text[])
returns text
language sql immutable
as $$ select array_to_string(array(select j ->> k from unnest(keys) k), '/') $$;

-- Insertions and deletions, one statement at a time (a whole import in one insert into the trail).
create or replace function accounts_dep.trail_statement()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    tbl text := tg_table_schema || '.' || tg_table_name;
begin
    if tg_op = 'INSERT' then
        insert into accounts_dep.trail (table_name, row_key, action, after)
        select tbl, case when tg_nargs = 1 then j ->> tg_argv[0] else accounts_dep.trail_key(j, tg_argv) end, 'I', j
          from (select to_jsonb(r) j from new_rows r) s;
    else
        insert into accounts_dep.trail (table_name, row_key, action, before)
        select tbl, case when tg_nargs = 1 then j ->> tg_argv[0] else accounts_dep.trail_key(j, tg_argv) end, 'D', j
          from (select to_jsonb(r) j from old_rows r) s;
    end if;
    return null;
end
$$;

-- Changes, row by row: the columns that changed, before and after (a key changed too).
create or replace function accounts_dep.trail_change()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    o jsonb := to_jsonb(old);
    n jsonb := to_jsonb(new);
    b jsonb;
    a jsonb;
begin
    select jsonb_object_agg(e.key, e.value) into b from jsonb_each(o) e where n -> e.key is distinct from e.value;
    if b is null then
        return null;   -- written as it was
    end if;
    select jsonb_object_agg(e.key, e.value) into a from jsonb_each(n) e where o -> e.key is distinct from e.value;
    insert into accounts_dep.trail (table_name, row_key, action, before, after)
    values (tg_table_schema || '.' || tg_table_name, case when tg_nargs = 1 then o ->> tg_argv[0] else accounts_dep.trail_key(o, tg_argv) end, 'U', b, a);
    return null;
end
$$;

-- trail_on(table, key columns): the three triggers of one table.
create or replace function accounts_dep.trail_on(tbl regclass, keys text[])
returns void
language plpgsql
as $$
declare
    args text := array_to_string(array(select quote_literal(k) from unnest(keys) k), ', ');
begin
    execute format('drop trigger if exists trail_insert on %s', tbl);
    execute format('drop trigger if exists trail_update on %s', tbl);
    execute format('drop trigger if exists trail_delete on %s', tbl);
    execute format('create trigger trail_insert after insert on %s referencing new table as new_rows '
                   'for each statement execute function accounts_dep.trail_statement(%s)', tbl, args);
    execute format('create trigger trail_update after update on %s '
                   'for each row execute function accounts_dep.trail_change(%s)', tbl, args);
    execute format('create trigger trail_delete after delete on %s referencing old table as old_rows '
                   'for each statement execute function accounts_dep.trail_statement(%s)', tbl, args);
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Closed months: a paid month refuses, for every role, any add, change, delete or acceptance of
-- shift records, hourly works and timesheet rows dated in it.
-- ---------------------------------------------------------------------------------------------
create table if not exists accounts_dep.closed_month (
    year       integer not null,
    month      integer not null check (month between 1 and 12),
    closed_at  timestamptz not null default now(),
    closed_by  text not null default session_user,
    primary key (year, month)
);
alter table accounts_dep.closed_month owner to orbis_owner;

create or replace function accounts_dep.month_name(m integer)
returns text
language sql immutable
as $$ select (array['Январь', 'Февраль', 'Март', 'Апрель', 'Май', 'Июнь', 'Июль', 'Август', 'Сентябрь',
                    'Октябрь', 'Ноябрь', 'Декабрь'])[m] $$;

-- The message of a closed month: "Месяц Ноябрь 2026 закрыт для изменений."
create or replace function accounts_dep.closed_month_message(y integer, m integer)
returns text
language sql immutable
as $$ select format('Месяц %s %s закрыт для изменений.', accounts_dep.month_name(m), y) $$;

-- The first closed month among the months given; null when none is closed.
-- (plpgsql, so the statement is planned once a session: every save asks it)
drop function if exists accounts_dep.first_closed(integer[]);
create function accounts_dep.first_closed(months integer[])
returns text
language plpgsql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    refusal text;
begin
    select accounts_dep.closed_month_message(c.year, c.month) into refusal
      from accounts_dep.closed_month c
     where c.year * 100 + c.month = any (months)
     order by c.year, c.month
     limit 1;
    return refusal;
end
$$;

-- Raises the closed month's message when any of the months (year * 100 + month) is closed.
create or replace function accounts_dep.refuse_closed(months integer[])
returns void
language plpgsql stable
as $$
declare
    closed record;
begin
    select c.year, c.month into closed
      from accounts_dep.closed_month c
     where c.year * 100 + c.month = any (months)
     order by c.year, c.month
     limit 1;
    if found then
        raise exception using errcode = 'P0001', message = accounts_dep.closed_month_message(closed.year, closed.month);
    end if;
end
$$;

-- year * 100 + month of a date; null for null.
create or replace function accounts_dep.month_key(d date)
returns integer
language sql immutable parallel safe
as $$ select (extract(year from d) * 100 + extract(month from d))::integer $$;

create or replace function accounts_dep.refuse_closed_records()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if exists (select from accounts_dep.closed_month) then
        if tg_op in ('INSERT', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct accounts_dep.month_key(r.data) from new_rows r));
        end if;
        if tg_op in ('DELETE', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct accounts_dep.month_key(r.data) from old_rows r));
        end if;
    end if;
    return null;
end
$$;

create or replace function accounts_dep.refuse_closed_works()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if exists (select from accounts_dep.closed_month) then
        if tg_op in ('INSERT', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct accounts_dep.month_key(r.d_date) from new_rows r));
        end if;
        if tg_op in ('DELETE', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct accounts_dep.month_key(r.d_date) from old_rows r));
        end if;
    end if;
    return null;
end
$$;

create or replace function accounts_dep.refuse_closed_timesheet()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if exists (select from accounts_dep.closed_month) then
        if tg_op in ('INSERT', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct r.year * 100 + r.month from new_rows r));
        end if;
        if tg_op in ('DELETE', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct r.year * 100 + r.month from old_rows r));
        end if;
    end if;
    return null;
end
$$;

-- an absence counts in every month its span touches
create or replace function accounts_dep.refuse_closed_absences()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if exists (select from accounts_dep.closed_month) then
        if tg_op in ('INSERT', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(
                select distinct accounts_dep.month_key(m::date)
                  from new_rows r, generate_series(date_trunc('month', r.date_from), r.date_to, interval '1 month') m));
        end if;
        if tg_op in ('DELETE', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(
                select distinct accounts_dep.month_key(m::date)
                  from old_rows r, generate_series(date_trunc('month', r.date_from), r.date_to, interval '1 month') m));
        end if;
    end if;
    return null;
end
$$;

-- closed_months_on(table, guard): the three triggers of one table, each once a statement.
drop function if exists accounts_dep.closed_months_on(regclass, text);
create or replace function accounts_dep.closed_months_on(tbl regclass, guard name)
returns void
language plpgsql
as $$
begin
    execute format('drop trigger if exists closed_month_insert on %s', tbl);
    execute format('drop trigger if exists closed_month_update on %s', tbl);
    execute format('drop trigger if exists closed_month_delete on %s', tbl);
    execute format('create trigger closed_month_insert after insert on %s referencing new table as new_rows '
                   'for each statement execute function accounts_dep.%I()', tbl, guard);
    execute format('create trigger closed_month_update after update on %s referencing old table as old_rows new table as new_rows '
                   'for each statement execute function accounts_dep.%I()', tbl, guard);
    execute format('create trigger closed_month_delete after delete on %s referencing old table as old_rows '
                   'for each statement execute function accounts_dep.%I()', tbl, guard);
end
$$;

select accounts_dep.closed_months_on('accounts_dep.smena', 'refuse_closed_records');
select accounts_dep.closed_months_on('accounts_dep.fatigue', 'refuse_closed_works');
select accounts_dep.closed_months_on('accounts_dep.h_tabel', 'refuse_closed_timesheet');
drop function if exists accounts_dep.refuse_closed_month();

-- ---------------------------------------------------------------------------------------------
-- Accounts: the people who may log in. The login role is the server's (its password a SCRAM
-- secret the server keeps); this table adds the full name.
-- ---------------------------------------------------------------------------------------------
create table if not exists accounts_dep.account (
    login      name primary key,
    full_name  text not null default '',
    created    timestamptz not null default now()
);
alter table accounts_dep.account owner to orbis_owner;

-- The role of a login: 'admin', 'analyst', 'foreman', 'warehouse', 'worker' (the shop floor's page
-- of his own month), or null for none of the program's.
create or replace function accounts_dep.role_of(who name)
returns text
language sql stable
set search_path = pg_catalog
as $$
    select substr(g.rolname, 7)
      from pg_auth_members m
      join pg_roles g on g.oid = m.roleid
      join pg_roles r on r.oid = m.member
     where r.rolname = who and g.rolname in ('orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker')
     order by array_position(array['orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker'], g.rolname::text)
     limit 1
$$;

-- The role of whoever is connected.
create or replace function accounts_dep.my_role()
returns text
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$ select accounts_dep.role_of(session_user) $$;

-- The login a typed name means: logins are compared without case. A name typed as it is stored is
-- that login; otherwise the one login of the program's that equals it without case. Two logins
-- that differ only in case (the users window makes every new one lower case, and refuses one that
-- equals another without case; only a role made by hand on the server can be such a twin) are
-- each found by their exact name alone. Null when the name means none.
create or replace function accounts_dep.login_named(typed text)
returns name
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select coalesce(
        (select r.rolname from pg_roles r
          where r.rolname = typed and not r.rolsuper and accounts_dep.role_of(r.rolname) is not null),
        (select min(r.rolname) from pg_roles r
          where lower(r.rolname) = lower(typed) and not r.rolsuper and accounts_dep.role_of(r.rolname) is not null
         having count(*) = 1))
$$;

-- One of this database's accounts (or a word's role), never another role of the cluster, nor an
-- account another database of the same server registered: the functions below touch nothing else.
create or replace function accounts_dep.require_account(who name)
returns void
language plpgsql stable
set search_path = pg_catalog, accounts_dep
as $$
begin
    if accounts_dep.role_of(who) is null
       or exists (select from pg_roles where rolname = who and (rolsuper or rolcreaterole or rolreplication or rolbypassrls)) then
        raise exception using errcode = '42501', message = format('«%s» — не пользователь программы.', who);
    end if;
    if who not like 'orbis\_word\_%' and not exists (select from accounts_dep.account a where a.login = who) then
        raise exception using errcode = '42501',
            message = format('«%s» — пользователь другой базы данных этого сервера: здесь его не меняют.', who);
    end if;
end
$$;

create or replace function accounts_dep.require_admin()
returns void
language plpgsql stable
set search_path = pg_catalog, accounts_dep
as $$
begin
    if coalesce(accounts_dep.role_of(session_user), '') <> 'admin'
       and not (select rolsuper from pg_roles where rolname = session_user) then
        raise exception using errcode = '42501', message = 'Это может делать только администратор.';
    end if;
end
$$;

-- What changed of an account, in the trail as a change of the table accounts_dep.account.
create or replace function accounts_dep.trail_account(who name, b jsonb, a jsonb)
returns void
language sql
set search_path = pg_catalog, accounts_dep
as $$
    insert into accounts_dep.trail (table_name, row_key, action, before, after)
    values ('accounts_dep.account', who, case when b is null then 'I' else 'U' end, b, a)
$$;

-- The people of the program, as "Пользователи" lists them: word roles last.
create or replace function accounts_dep.account_list()
returns table (login name, full_name text, role text, enabled boolean, word boolean)
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select r.rolname, coalesce(a.full_name, ''), accounts_dep.role_of(r.rolname),
           r.rolcanlogin and has_database_privilege(r.oid, current_database(), 'CONNECT'),
           r.rolname like 'orbis\_word\_%'
      from pg_roles r
      left join accounts_dep.account a on a.login = r.rolname
     where accounts_dep.role_of(r.rolname) is not null and not r.rolsuper
       and (a.login is not null or r.rolname like 'orbis\_word\_%')
     order by r.rolname like 'orbis\_word\_%', r.rolname
$$;

create or replace function accounts_dep.require_secret(secret text)
returns void
language plpgsql immutable
as $$
begin
    if secret is null or secret !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then
        raise exception using errcode = '22023', message = 'Пароль не передан в виде, который хранит сервер.';
    end if;
end
$$;

-- The logins themselves, made and changed by orbis_accounts alone (it may create roles, and the
-- owner of the data may not): each function touches one login of the program's and nothing else.
-- The owner's account functions below call them after their own checks; nobody else may.
--   login_make: a new login in one of the program's groups, with its limits
--   login_set_password: a login's password (a SCRAM secret); a word's noted as changed
--   login_set_group: a login moved from one of the program's groups to another
--   login_allow: a login may log in (or, disabled, may not)
--   login_limits: the time limits and the connection limit every login of the program has
create or replace function accounts_dep.login_limits(who name)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if accounts_dep.role_of(who) is null and who <> 'orbis_gate' then
        raise exception using errcode = '42501', message = format('«%s» — не пользователь программы.', who);
    end if;
    -- a lock held elsewhere is waited for 5 s, a statement runs 60 s at most (the desktop raises its
    -- own for the month's reports), a transaction left open idle ends after 60 s
    execute format('alter role %I connection limit %s', who,
                   case when who = 'orbis_gate' then 100 when who like 'orbis\_word\_%' then 30 else 8 end);
    execute format('alter role %I set lock_timeout = %L', who, '5s');
    execute format('alter role %I set statement_timeout = %L', who, case when who = 'orbis_gate' then '10s' else '60s' end);
    execute format('alter role %I set idle_in_transaction_session_timeout = %L', who, '60s');
end
$$;

create or replace function accounts_dep.login_make(who name, secret text, grp name)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if grp not in ('orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker')
       or who !~ '^[a-z][a-z0-9_.]{1,40}$' or who like 'orbis\_%' or who like 'pg\_%' then
        raise exception using errcode = '42501', message = format('«%s» — не пользователь программы.', who);
    end if;
    perform accounts_dep.require_secret(secret);
    execute format('create role %I login password %L in role %I', who, secret, grp);
    perform accounts_dep.login_limits(who);
end
$$;

create or replace function accounts_dep.login_set_password(who name, secret text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_account(who);
    perform accounts_dep.require_secret(secret);
    execute format('alter role %I password %L', who, secret);
end
$$;

create or replace function accounts_dep.login_set_group(who name, was name, grp name)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_account(who);
    if grp not in ('orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker')
       or was not in ('orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker')
       or who like 'orbis\_word\_%' then
        raise exception using errcode = '42501', message = 'Роль слова для входа не меняется.';
    end if;
    execute format('revoke %I from %I', was, who);
    execute format('grant %I to %I', grp, who);
end
$$;

create or replace function accounts_dep.login_allow(who name, allowed boolean)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_account(who);
    if who like 'orbis\_word\_%' then
        raise exception using errcode = '42501', message = 'Слово для входа отключают вместе со всеми словами.';
    end if;
    execute format('alter role %I %s', who, case when allowed then 'login' else 'nologin' end);
end
$$;

-- The words whose passwords this database's administrator has set; the others are still those
-- shipped with the program (their first passwords are in this file), and the administrator's first
-- login asks for new ones.
create table if not exists accounts_dep.word_changed (
    login name primary key,
    at    timestamptz not null default now()
);
alter table accounts_dep.word_changed owner to orbis_owner;

create or replace function accounts_dep.words_as_shipped()
returns setof name
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select r.rolname from pg_roles r
     where r.rolname like 'orbis\_word\_%' and not exists (select from accounts_dep.word_changed w where w.login = r.rolname)
     order by r.rolname
$$;

-- A new person: the login role in its role's group, its password (the SCRAM secret the program
-- computed from what the administrator typed), allowed into this database.
create or replace function accounts_dep.account_create(who name, full_name text, role text, secret text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    if who !~ '^[a-z][a-z0-9_.]{1,40}$' or who like 'orbis\_%' or who like 'pg\_%' then
        raise exception using errcode = '22023',
            message = 'Имя пользователя: латинские строчные буквы, цифры, «_» и «.», с буквы, от 2 до 41 знака.';
    end if;
    if role not in ('admin', 'analyst', 'foreman', 'warehouse', 'worker') then
        raise exception using errcode = '22023', message = format('Нет такой роли: %s.', role);
    end if;
    perform accounts_dep.require_secret(secret);
    if exists (select from pg_roles where lower(rolname) = lower(who)) then
        raise exception using errcode = '42710', message = format('Пользователь «%s» уже есть.', who);
    end if;
    -- registered first: the login belongs to this database from the start
    insert into accounts_dep.account (login, full_name) values (who, coalesce(full_name, ''))
        on conflict (login) do update set full_name = excluded.full_name;
    perform accounts_dep.login_make(who, secret, ('orbis_' || role)::name);
    execute format('grant connect on database %I to %I', current_database(), who);
    insert into accounts_dep.account (login, full_name) values (who, coalesce(full_name, ''))
        on conflict (login) do update set full_name = excluded.full_name;
    perform accounts_dep.trail_account(who, null, jsonb_build_object('full_name', full_name, 'role', role, 'enabled', true));
end
$$;

create or replace function accounts_dep.account_set_role(who name, role text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    was text := accounts_dep.role_of(who);
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    was := accounts_dep.role_of(who);
    perform accounts_dep.require_account(who);
    if role not in ('admin', 'analyst', 'foreman', 'warehouse', 'worker') then
        raise exception using errcode = '22023', message = format('Нет такой роли: %s.', role);
    end if;
    if who like 'orbis\_word\_%' then
        raise exception using errcode = '42501', message = 'Роль слова для входа не меняется.';
    end if;
    if role = was then
        return;
    end if;
    perform accounts_dep.login_set_group(who, ('orbis_' || was)::name, ('orbis_' || role)::name);
    perform accounts_dep.trail_account(who, jsonb_build_object('role', was), jsonb_build_object('role', role));
end
$$;

-- A worker's account is bound to one worker of the list, whose month his page shows (none: null).
create or replace function accounts_dep.account_bind_worker(who name, worker integer)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    perform accounts_dep.require_account(who);
    if worker is null then
        delete from accounts_dep.worker_account where login = who;
    else
        if not exists (select from accounts_dep.person where id = worker) then
            raise exception using errcode = '23503', message = 'Такого работника нет в списке.';
        end if;
        insert into accounts_dep.worker_account (login, worker_id) values (who, worker)
            on conflict (login) do update set worker_id = excluded.worker_id;
    end if;
end
$$;

-- The workers' accounts' bindings: the administrator's to read (he binds them through the
-- function above), in the trail (a database upgraded step by step gets it with the upgrade that
-- makes the table)
create or replace function accounts_dep.protect_worker_accounts()
returns void
language plpgsql
as $$
begin
    if to_regclass('accounts_dep.worker_account') is null then
        return;
    end if;
    perform accounts_dep.trail_on('accounts_dep.worker_account', array['login']);
    -- who is which worker is the administrator's alone (a database made whole gave every group
    -- reading of every table above)
    revoke select on accounts_dep.worker_account from orbis_analyst, orbis_foreman, orbis_warehouse;
    grant select on accounts_dep.worker_account to orbis_admin;
    grant execute on function accounts_dep.my_worker() to orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse;
    -- his page reads the schema's version at login, as the desktop does, through the gate's
    -- function; the desktop asks his role to tell him his account is the page's
    grant execute on function accounts_dep.gate_state(), accounts_dep.my_role() to orbis_worker;
end
$$;

create or replace function accounts_dep.account_set_password(who name, secret text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    perform accounts_dep.require_account(who);
    perform accounts_dep.login_set_password(who, secret);
    if who like 'orbis\_word\_%' then
        insert into accounts_dep.word_changed (login) values (who) on conflict (login) do update set at = now();
    end if;
    perform accounts_dep.trail_account(who, jsonb_build_object('password', 'прежний'), jsonb_build_object('password', 'новый'));
end
$$;

create or replace function accounts_dep.account_set_name(who name, full_name text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    perform accounts_dep.require_account(who);
    insert into accounts_dep.account as a (login, full_name) values (who, coalesce(full_name, ''))
        on conflict (login) do update set full_name = excluded.full_name;
end
$$;

-- Enabled: the account may connect to this database; disabled: it may not (the role stays, with
-- its trail; other plants on the same server keep their own choice).
create or replace function accounts_dep.account_enable(who name, enabled boolean)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    was boolean;
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    perform accounts_dep.require_account(who);
    if who = session_user and not enabled then
        raise exception using errcode = '42501', message = 'Свою учётную запись отключить нельзя.';
    end if;
    was := has_database_privilege(who, current_database(), 'CONNECT');
    if was = enabled then
        return;
    end if;
    if enabled then
        if who not like 'orbis\_word\_%' then
            perform accounts_dep.login_allow(who, true);
        end if;
        execute format('grant connect on database %I to %I', current_database(), who);
    else
        execute format('revoke connect on database %I from %I', current_database(), who);
    end if;
    perform accounts_dep.trail_account(who, jsonb_build_object('enabled', was), jsonb_build_object('enabled', enabled));
end
$$;

-- Single-word login: kept (the word roles may connect) or given up; the setting every workstation
-- reads at its login window.
create or replace function accounts_dep.set_single_word_login(keep boolean)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    w name;
begin
    perform accounts_dep.require_admin();
    -- the words given up, someone must still be able to come in as the administrator
    if not keep and not exists (
        select from pg_roles r
         where accounts_dep.role_of(r.rolname) = 'admin' and r.rolname not like 'orbis\_word\_%' and r.rolcanlogin
           and has_database_privilege(r.oid, current_database(), 'CONNECT')) then
        raise exception using errcode = '55000',
            message = 'Сначала заведите личного пользователя с ролью «Администратор»: без слов войти будет некому.';
    end if;
    insert into accounts_dep.settings (name, value) values ('single_word_login', case when keep then 'on' else 'off' end)
        on conflict (name) do update set value = excluded.value;
    for w in select rolname from pg_roles where rolname like 'orbis\_word\_%' loop
        if keep then
            execute format('grant connect on database %I to %I', current_database(), w);
        else
            execute format('revoke connect on database %I from %I', current_database(), w);
        end if;
    end loop;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- The version gate before login, and what a save derives
-- ---------------------------------------------------------------------------------------------

-- What the gate reads: the stored build stamp, the decimal separator, the schema's version, and
-- whether the plant keeps single-word login.
create or replace function accounts_dep.gate_state()
returns table (d integer, t integer, delim text, schema_version integer, single_word boolean)
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select v.d, v.t, v.delim::text,
           (select max(version) from accounts_dep.schema_version),
           coalesce((select value <> 'off' from accounts_dep.settings where name = 'single_word_login'), true)
      from (select 1) one
      left join (select * from accounts_dep.ver limit 1) v on true
$$;

-- Raises the stored stamp to a newer build's, the one thing written before login. A stamp later
-- than the server's clock (by a day's leeway) is refused: no build is from the future, and a stamp
-- there would stop every workstation.
create or replace function accounts_dep.raise_build_stamp(bd integer, bt integer)
returns boolean
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    v record;
begin
    if bd > to_char(now() + interval '1 day', 'YYYYMMDD')::integer or bt < 0 or bt >= 86400 then
        raise exception using errcode = '22023', message = 'Метка сборки позже часов сервера: не записана.';
    end if;
    select ctid, d, t into v from accounts_dep.ver limit 1 for update;
    if not found then
        insert into accounts_dep.ver (d, t) values (bd, bt);
        return true;
    end if;
    if coalesce(v.d, 0) < bd or (coalesce(v.d, 0) = bd and coalesce(v.t, 0) < bt) then
        update accounts_dep.ver set d = bd, t = bt where ctid = v.ctid;
        return true;
    end if;
    return false;
end
$$;

-- A save holds the worker (the enterprise person of that id or of that number in its code), the
-- operation or the group it names until its transaction ends; false when it is gone. Called inside
-- the owner's save functions (saves.sql).
create or replace function accounts_dep.hold_worker(w integer)
returns boolean
language plpgsql
as $$
declare
    by_id boolean;
begin
    perform 1 from cmn_contractor.person p where p.id = w for key share;
    by_id := found;
    -- the number in the code through its index (saves.sql), the same expression
    perform 1 from cmn_contractor.person p
     where (case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end) = w and p.id <> w
       for key share;
    return by_id or found;
end
$$;

create or replace function accounts_dep.hold_operation(o integer)
returns boolean
language plpgsql
as $$
begin
    perform 1 from accounts_dep.oper where id = o for key share;
    return found;
end
$$;

create or replace function accounts_dep.hold_group(g numeric)
returns boolean
language plpgsql
as $$
begin
    perform 1 from cmn_classifier.item where id = g for key share;
    return found;
end
$$;

-- One record's history, for "История записи" of any role: who entered it, who changed what, who
-- accepted it or withdrew the acceptance, when.
drop function if exists accounts_dep.record_history(text, text);
create function accounts_dep.record_history(tbl text, key text)
returns table (id bigint, at timestamptz, login text, workstation text, client inet, table_name text, row_key text, action char(1),
               before jsonb, after jsonb, note text)
language plpgsql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    admin boolean := pg_has_role(session_user, 'orbis_admin', 'MEMBER');
begin
    -- who is which worker, and the accounts' own history, are the administrator's to read; the
    -- others see who changed a row and from which workstation, not from which address
    if tbl in ('accounts_dep.account', 'accounts_dep.worker_account') and not admin then
        raise exception using errcode = '42501', message = 'Историю учётных записей смотрит только администратор.';
    end if;
    return query
    select t.id, t.at, t.login, t.workstation, case when admin then t.client end, t.table_name, t.row_key, t.action, t.before, t.after, t.note
      from accounts_dep.trail t
     where t.table_name = tbl and t.row_key = key
     order by t.at, t.id;
end
$$;

-- The change log as the windows read it: the administrator's whole, the others' without the
-- accounts' and the bindings' rows and without the addresses the changes came from.
create or replace view accounts_dep.change_log with (security_barrier) as
select t.id, t.at, t.login, t.workstation,
       case when pg_has_role(session_user, 'orbis_admin', 'MEMBER') then t.client end as client,
       t.table_name, t.row_key, t.action, t.before, t.after, t.note
  from accounts_dep.trail t
 where pg_has_role(session_user, 'orbis_admin', 'MEMBER')
    or t.table_name not in ('accounts_dep.account', 'accounts_dep.worker_account');
alter view accounts_dep.change_log owner to orbis_owner;

-- ---------------------------------------------------------------------------------------------
-- What is trailed, and the grants
-- ---------------------------------------------------------------------------------------------
select accounts_dep.trail_on('accounts_dep.smena', array['id']);
select accounts_dep.trail_on('accounts_dep.fatigue', array['id']);
select accounts_dep.trail_on('accounts_dep.norm', array['id']);
select accounts_dep.trail_on('accounts_dep.oper', array['id']);
select accounts_dep.trail_on('accounts_dep.vid_oper', array['id']);
select accounts_dep.trail_on('accounts_dep.person', array['id']);
select accounts_dep.trail_on('cmn_gds_and_srv.gds_and_srv', array['id']);
select accounts_dep.trail_on('cmn_classifier.item', array['id']);
select accounts_dep.trail_on('accounts_dep.calendar_year', array['year']);
select accounts_dep.trail_on('accounts_dep.calendar_day', array['day']);
select accounts_dep.trail_on('accounts_dep.settings', array['name']);
select accounts_dep.trail_on('accounts_dep.ver', array['d', 't']);
select accounts_dep.trail_on('accounts_dep.account', array['login']);
select accounts_dep.trail_on('accounts_dep.closed_month', array['year', 'month']);

-- Absences are timesheet data: the administrator's, in the trail, refused in a closed month (a
-- database upgraded step by step gets them with the upgrade that makes the table)
create or replace function accounts_dep.protect_absences()
returns void
language plpgsql
as $$
begin
    if to_regclass('accounts_dep.absence') is null then
        return;
    end if;
    perform accounts_dep.trail_on('accounts_dep.absence', array['id']);
    perform accounts_dep.closed_months_on('accounts_dep.absence', 'refuse_closed_absences');
    grant select on accounts_dep.absence, accounts_dep.absence_kind to orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse;
    grant insert, update, delete on accounts_dep.absence to orbis_admin;
    grant usage on sequence accounts_dep.absence_id_seq to orbis_admin;
end
$$;

insert into accounts_dep.settings (name, value) values ('single_word_login', 'on') on conflict (name) do nothing;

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
        accounts_dep.h_tabel_id_seq from orbis_admin;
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

select accounts_dep.protect_absences();
select accounts_dep.protect_worker_accounts();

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
