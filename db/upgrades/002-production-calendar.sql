-- Upgrade 2: the recorded schema version, and the production calendar with the shipped data.
-- Applied by scripts/upgrade-db in one transaction, which records the version afterwards; the
-- tables of the first release are not touched.

-- Every upgrade applied to this database (a database made from schema.sql records its version
-- at once).
create table accounts_dep.schema_version (
    version  integer primary key,
    applied  timestamptz not null default now(),
    note     text not null default ''
);

-- The production calendar: per year the decree that moved its days off (an empty source: the year
-- is the administrator's own, not confirmed by a decree) ...
create table accounts_dep.calendar_year (
    year    integer primary key,
    source  text not null default '',
    edited  timestamptz                        -- last saved in the program's calendar window
);
-- ... and the days that differ from "Monday to Friday work, Saturday and Sunday off".
create table accounts_dep.calendar_day (
    day   date primary key,
    kind  char(1) not null check (kind in ('H', 'O', 'W', 'S')),
          -- H non-working public holiday (Labour Code art. 112), O day off moved onto a weekday,
          -- W working day moved onto a Saturday or Sunday, S shortened working day (an hour less)
    note  text not null default ''
);

\ir ../calendar.sql
