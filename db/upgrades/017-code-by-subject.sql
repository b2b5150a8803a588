-- Upgrade 17: the server's code is loaded by subject from db/code.sql, after the numbered upgrades
-- and whenever it differs from what the database last got; the database keeps the checksum of what
-- it got. No upgrade reads a file that keeps changing: the upgrades make tables, code.sql the rest.
create table accounts_dep.server_code (
    only_row  boolean primary key default true check (only_row),
    checksum  text not null,                 -- of db/code.sql and every file it reads
    applied   timestamptz not null default now()
);
