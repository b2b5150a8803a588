-- Upgrade 6: the month-end a payroll clerk accepts: the production calendar of 2027, the absences the
-- time sheet Т-13 codes, and the position chosen in the worker card. Nothing the database holds is
-- rewritten: a 2027 an administrator saved in the calendar window stays as saved, the workers saved
-- before keep an empty position until their card is saved again. The plant's shift clock and pay codes
-- are rows of accounts_dep.settings and need no table.

\ir ../calendar-2027.sql

-- The absence codes of the unified forms (db/absence-kinds.sql).
create table accounts_dep.absence_kind (
    id      integer primary key,                -- the form's number code: 9 for "09"
    letter  varchar(4) not null unique,         -- what the time sheet prints: "ОТ"
    name    text not null
);
\ir ../absence-kinds.sql

-- A worker's absence over the days from date_from to date_to, both included.
create table accounts_dep.absence (
    id         serial primary key,
    w_id       integer not null,                -- the worker, accounts_dep.person.id
    kind       integer not null references accounts_dep.absence_kind (id),
    date_from  date not null,
    date_to    date not null,
    note       text not null default '',
    constraint absence_dates check (date_to >= date_from)
);
-- a worker's absences in date order (the overlap check of a save), and a month's (the time sheet)
create index absence_w_id_date_from on accounts_dep.absence (w_id, date_from);
create index absence_date_to on accounts_dep.absence (date_to, date_from);

-- The position chosen in the worker card ("Должность"); s_staffpos_hl keeps the department as before.
alter table accounts_dep.person add column staff_position varchar(254) not null default '';
-- (absences are timesheet data: the administrator's, in the trail, refused in a closed month; the
-- triggers and grants are code.sql's)
