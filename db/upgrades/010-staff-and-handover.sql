-- Upgrade 10: the month-end payroll takes as it is. The worker card's staff data (personnel number,
-- department from the administrator's list with its head, dates of hiring and dismissal), the time
-- sheets Т-13 issued and the hand-overs to payroll. See staff.sql and handover.sql beside schema.sql.
-- Every worker stays as he was: his personnel number is his id until the administrator sets one,
-- his department is the one his card named, his dates stay empty.
-- (the functions are code.sql's: staff.sql, handover.sql)
-- ---------------------------------------------------------------------------------------------
-- Departments
-- ---------------------------------------------------------------------------------------------
create table if not exists accounts_dep.department (
    id             serial primary key,
    name           varchar(254) not null,                 -- "Цех №1", as the time sheet prints it
    head_position  varchar(254) not null default '',      -- "Начальник цеха"
    head_name      varchar(254) not null default '',      -- "Петров П. П.", who signs the department's time sheet
    constraint department_name check (btrim(name) <> '' and name = btrim(name))
);
create unique index if not exists department_name_unique on accounts_dep.department (name);

-- The departments the program knew by name: the enterprise's list the card offered, and every
-- department a worker card holds as text.
insert into accounts_dep.department (name)
select n
  from (select btrim(s_caption) as n, 0 as list, id as ord from cmn_department.department
        union all
        select btrim(s_staffpos_hl), 1, id from accounts_dep.person) s
 where coalesce(n, '') <> ''
 group by n
 order by min(list), min(ord)
on conflict (name) do nothing;

-- ---------------------------------------------------------------------------------------------
-- The worker's staff data
-- ---------------------------------------------------------------------------------------------
alter table accounts_dep.person add column if not exists tab_no varchar(20);
alter table accounts_dep.person add column if not exists department_id integer;
alter table accounts_dep.person add column if not exists hired date;
alter table accounts_dep.person add column if not exists dismissed date;

-- every worker kept has a personnel number: his id until the administrator sets one
update accounts_dep.person set tab_no = id::text where tab_no is null or btrim(tab_no) = '';
update accounts_dep.person p
   set department_id = d.id
  from accounts_dep.department d
 where p.department_id is null and btrim(p.s_staffpos_hl) = d.name;
alter table accounts_dep.person alter column tab_no set not null;

do $$
begin
    if not exists (select from pg_constraint where conname = 'person_department') then
        alter table accounts_dep.person add constraint person_department
            foreign key (department_id) references accounts_dep.department (id);
    end if;
    if not exists (select from pg_constraint where conname = 'person_employment') then
        alter table accounts_dep.person add constraint person_employment
            check (dismissed is null or hired is null or dismissed >= hired);
    end if;
    if not exists (select from pg_constraint where conname = 'person_tab_no') then
        alter table accounts_dep.person add constraint person_tab_no check (btrim(tab_no) <> '' and tab_no = btrim(tab_no));
    end if;
end
$$;
create unique index if not exists person_tab_no_unique on accounts_dep.person (tab_no);
-- a department's workers (the time sheet of one department)
create index if not exists person_department_id on accounts_dep.person (department_id);

-- Time sheets issued
create table if not exists accounts_dep.issued_timesheet (
    id             serial primary key,
    year           integer not null,
    month          integer not null check (month between 1 and 12),
    department_id  integer references accounts_dep.department (id),   -- null: the workers of no department
    department     varchar(254) not null default '',                  -- its name as printed
    number         varchar(20) not null check (btrim(number) <> ''),
    doc_date       date not null,                                     -- "Дата составления"
    correction     integer not null default 0 check (correction >= 0),   -- 0 the primary one, 1, 2, … corrective
    issued_at      timestamptz not null default now(),
    issued_by      text not null default session_user,
    lines          jsonb not null      -- the form's lines as issued (core/T13: issuedLines)
);
create unique index if not exists issued_timesheet_month on accounts_dep.issued_timesheet (year, month, coalesce(department_id, 0), correction);
-- the numbers of a year are the plant's own sequence: one number, one document
create unique index if not exists issued_timesheet_number on accounts_dep.issued_timesheet (extract(year from doc_date), number);

-- Hand-overs to payroll
create table if not exists accounts_dep.payroll_handover (
    id           serial primary key,
    year         integer not null,
    month        integer not null check (month between 1 and 12),
    kind         varchar(12) not null check (kind in ('primary', 'corrective', 'repeat')),
    correction   integer not null default 0,     -- 0 the first, 1, 2, … after the month was reopened
    made_at      timestamptz not null default now(),
    made_by      text not null default session_user,
    file_name    text not null,
    file_format  varchar(10) not null check (file_format in ('xlsx', 'csv-utf8', 'csv-1251')),
    checksum     char(64) not null check (checksum ~ '^[0-9a-f]{64}$'),   -- SHA-256 of the file's bytes
    row_count    integer not null,
    hours        numeric not null,
    amount       numeric not null
);
create index if not exists payroll_handover_month on accounts_dep.payroll_handover (year, month, made_at);
