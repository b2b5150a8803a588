-- needs: superuser
-- Upgrade 5: the database server decides who may do what. An owner role that cannot log in owns
-- every object; a group role per role of the program holds exactly what its windows do; the gate,
-- the single-word logins (their words kept working) and the personal accounts; the functions that
-- write what a save derives; the trail of every change to pay; closed months. Nothing the plant
-- holds is rewritten. The roles, functions and grants are those of code.sql, which upgrade-db loads after
-- the numbered upgrades; here are the tables.
-- The trail of changes: one row per inserted, changed or deleted row of what makes up pay, written
-- by the server; only the owner can change or delete it.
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
-- a period read page by page ("Журнал изменений"), and one row's history ("История записи")
create index if not exists trail_at on accounts_dep.trail (at, id);
create index if not exists trail_row on accounts_dep.trail (table_name, row_key, at);
-- the people who changed anything, read one index probe per person, not over every change
create index if not exists trail_login on accounts_dep.trail (login);

-- Closed months: a paid month refuses, for every role, any add, change, delete or acceptance of
-- shift records, hourly works and timesheet rows dated in it.
create table if not exists accounts_dep.closed_month (
    year       integer not null,
    month      integer not null check (month between 1 and 12),
    closed_at  timestamptz not null default now(),
    closed_by  text not null default session_user,
    primary key (year, month)
);

-- Accounts: the people who may log in. The login role is the server's (its password a SCRAM
-- secret the server keeps); this table adds the full name.
create table if not exists accounts_dep.account (
    login      name primary key,
    full_name  text not null default '',
    created    timestamptz not null default now()
);

-- The words whose passwords this database's administrator has set; the others are still those
-- shipped with the program (roles.sql), and the administrator's first login asks for new ones.
create table if not exists accounts_dep.word_changed (
    login name primary key,
    at    timestamptz not null default now()
);
insert into accounts_dep.settings (name, value) values ('single_word_login', 'on') on conflict (name) do nothing;
