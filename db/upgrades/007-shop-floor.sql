-- Upgrade 7: the shop floor in a browser. A worker logs in with an account of his own, bound to
-- one worker of the list, and sees his own month: the server shows him his rows alone, whatever a
-- page asks. The same text stands at the end of db/schema.sql.

-- The group role of the workers' accounts: a role of the whole server, so it may be there already
-- from another database of it. Only a role that may create roles makes it; scripts/embedded-db
-- makes it beforehand as the server's superuser, since sys may not.
do $$
begin
    if not exists (select 1 from pg_roles where rolname = 'orbis_worker') then
        if not (select rolcreaterole or rolsuper from pg_roles where rolname = current_user) then
            raise exception 'Нет группы orbis_worker, а роль % не может её создать: выполните на сервере от имени '
                            'суперпользователя "CREATE ROLE orbis_worker NOLOGIN" и повторите.', current_user;
        end if;
        create role orbis_worker nologin;
    end if;
end
$$;

-- Which worker an account is: the login role's name and the worker's id (accounts_dep.person.id,
-- as a record's w_id names it). The administrator binds them.
create table accounts_dep.worker_account (
    login      name primary key,
    worker_id  integer not null
);
create index worker_account_worker on accounts_dep.worker_account (worker_id);

-- The worker of the account asking; null for an account bound to none. It runs as its owner, so
-- that every role may ask it without reading the bindings, and answers for the account logged in.
create function accounts_dep.my_worker()
returns integer
language sql
stable
security definer
set search_path = pg_catalog
as $$
    select worker_id from accounts_dep.worker_account where login = session_user
$$;
-- The row rule below names it for every role that reads the tables, and the server checks the
-- right to call it before it reads a row: every group role of the program may.
revoke all on function accounts_dep.my_worker() from public;
grant execute on function accounts_dep.my_worker() to orbis_worker;
do $$
declare
    g text;
begin
    foreach g in array array['orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse'] loop
        if exists (select 1 from pg_roles where rolname = g) then
            execute format('grant execute on function accounts_dep.my_worker() to %I', g);
        end if;
    end loop;
end
$$;

-- The row rule: a worker's account sees and writes only its worker's records, hourly works and
-- timesheet rows; every other role is limited by its grants alone. Both questions are asked once
-- a statement (the sub-selects), not once a row.
alter table accounts_dep.smena enable row level security;
create policy own_rows_of_a_worker on accounts_dep.smena
    using (not (select pg_has_role(current_user, 'orbis_worker', 'MEMBER'))
           or w_id = (select accounts_dep.my_worker()));
alter table accounts_dep.fatigue enable row level security;
create policy own_rows_of_a_worker on accounts_dep.fatigue
    using (not (select pg_has_role(current_user, 'orbis_worker', 'MEMBER'))
           or id_p = (select accounts_dep.my_worker()));
alter table accounts_dep.h_tabel enable row level security;
create policy own_rows_of_a_worker on accounts_dep.h_tabel
    using (not (select pg_has_role(current_user, 'orbis_worker', 'MEMBER'))
           or w_id = (select accounts_dep.my_worker()));

-- What the worker's page reads: his records and hourly works (the rule above keeps them his), the
-- names of the items and operations his records name, and at login the schema's version. Nothing
-- else, nothing written.
grant usage on schema accounts_dep to orbis_worker;
grant select on accounts_dep.smena, accounts_dep.fatigue to orbis_worker;
grant select on accounts_dep.oper, accounts_dep.vid_oper, accounts_dep.izdel, accounts_dep.schema_version to orbis_worker;
-- (the bindings are the administrator's, through "Сервис → Пользователи", and in the trail: code.sql)
