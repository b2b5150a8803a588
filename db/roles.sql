-- The program's roles on the database server: its groups, the owner, the accounts' role, the gate,
-- the single-word logins and the workers' group. Roles are the cluster's, shared by every database
-- on it; what each may do in this database (the grants, the CONNECT privilege that lets an account
-- in) is grants.sql's. Run by a superuser; can be run again.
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
--   orbis_worker      the workers' accounts: each reads his own month on the shop floor's page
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

-- The group role of the workers' accounts: a role of the whole server, so it may be there already
-- from another database of it. Only a role that may create roles makes it.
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
