-- needs: superuser
-- Upgrade 11: nobody can stop the plant or take over an account. The gate only reads; the build
-- stamp is raised by an administrator's login; the logins are made by a role of their own
-- (orbis_accounts) and the owner of the data makes none; an account belongs to the database that
-- registered it; every login has time and connection limits; no role of the program may take the
-- day cells' advisory locks or LOCK a table; the timesheet's rows are in the trail; a closed month
-- says who closed it as the server saw it. Nothing the plant holds is rewritten.
-- (the functions and rights are code.sql's; here the builds seen, and the row rules of the three
-- tables of pay gone: a worker's account reads his rows through views)
create table if not exists accounts_dep.build_seen (
    d          integer not null,
    t          integer not null,
    last_login name not null,
    first_seen timestamptz not null default now(),
    last_seen  timestamptz not null default now(),
    primary key (d, t)
);

drop policy if exists own_rows_of_a_worker on accounts_dep.smena;
drop policy if exists own_rows_of_a_worker on accounts_dep.fatigue;
drop policy if exists own_rows_of_a_worker on accounts_dep.h_tabel;
alter table accounts_dep.smena disable row level security;
alter table accounts_dep.fatigue disable row level security;
alter table accounts_dep.h_tabel disable row level security;
