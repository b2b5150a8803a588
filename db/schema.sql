-- The database the program expects: its own tables in accounts_dep and the
-- parts of the enterprise system it reads and writes (persons, goods,
-- classifier, positions, departments, roles).
--
-- Run once on an empty database:
--     psql -v ON_ERROR_STOP=1 -f db/schema.sql
--
-- Conventions:
--   * "serial" keys are integer columns with a sequence default; enterprise
--     keys are numeric(15,0) with a sequence default.  The program never
--     writes a key except where it copies legacy keys.
--   * No foreign keys: the enterprise system does not declare them for us,
--     and the program guards deletions itself where it matters.
--   * Kinds of work 7777 ("хоз. работы") and 7778 ("ср. сдельная") are
--     reserved keys.  The tables that hold reserved rows (vid_oper, oper,
--     norm, gds_and_srv) take their keys from public.next_free_id(), which
--     draws from the table's ordinary sequence (1, 2, 3, ...) but steps over
--     7777 and 7778 and over any key already present (rows copied with their
--     legacy keys), so an ordinary insert never collides with them.

\set ON_ERROR_STOP on
set client_min_messages = warning;

create schema accounts_dep;
create schema cmn_contractor;
create schema cmn_classifier;
create schema cmn_gds_and_srv;
create schema hrms_staffpos;
create schema cmn_department;
create schema adm_role;

-- Dates written into statements as 'DD.MM.YYYY' (or '01.M.YYYY') are read
-- day first.  The client sets the same on connect; this covers psql and
-- every other session.
do $$
begin
    execute format('alter database %I set datestyle = %L',
                   current_database(), 'ISO, DMY');
end
$$;
set datestyle = 'ISO, DMY';

-- Person numbers are kept as text of digits in cmn_contractor.person.s_code
-- and read back with s_code::t_id and s_code::t_integer.
create domain public.t_id as numeric(15,0);
create domain public.t_integer as integer;

-- Next key for a table that holds reserved rows: the sequence's next value,
-- skipping the reserved kinds 7777 and 7778 and keys already taken.
create function public.next_free_id(seq regclass, tbl regclass)
returns bigint
language plpgsql
as $$
declare
    v     bigint;
    taken boolean;
begin
    loop
        v := nextval(seq);
        continue when v in (7777, 7778);
        execute format('select exists (select 1 from %s where id = $1)', tbl)
            into taken using v;
        exit when not taken;
    end loop;
    return v;
end
$$;


-- ===========================================================================
-- Enterprise tables
-- ===========================================================================

-- Classifier.  Level 1 is the root of the goods classifier; level 2 rows are
-- the nomenclature groups.  The program inserts a group with s_caption and
-- b_excluded only, so the other columns default to "a group under the root".
create sequence cmn_classifier.item_id_seq start 2;   -- 1 is the root below
create table cmn_classifier.item (
    id              numeric(15,0) primary key
                    default nextval('cmn_classifier.item_id_seq'),
    id_classifier   numeric(15,0) default 1,
    id_level        numeric(15,0) default 2,
    id_parent       numeric(15,0) default 1,
    s_code          varchar(254),
    s_caption       varchar(254),
    s_description   varchar(4000),
    d_excluded_date date,
    b_excluded      integer not null default 0
);
alter sequence cmn_classifier.item_id_seq owned by cmn_classifier.item.id;

insert into cmn_classifier.item
       (id, id_classifier, id_level, id_parent, s_code, s_caption, s_description, b_excluded)
values (1, 1, 1, null, 'NOM', 'Номенклатура', 'Корень классификатора номенклатуры', 0);

-- Goods and services; the program's items live here.
create sequence cmn_gds_and_srv.gds_and_srv_id_seq;
create table cmn_gds_and_srv.gds_and_srv (
    id             numeric(15,0) primary key,
    s_caption      varchar(254),
    s_description  varchar(4000),
    id_msm_bs      numeric(15,0),          -- unit of measure; 6 = piece
    massa          numeric(15,6),          -- boxes per piece
    id_class_item  numeric(15,0)           -- nomenclature group
);
alter sequence cmn_gds_and_srv.gds_and_srv_id_seq owned by cmn_gds_and_srv.gds_and_srv.id;
alter table cmn_gds_and_srv.gds_and_srv alter column id set default
    public.next_free_id('cmn_gds_and_srv.gds_and_srv_id_seq', 'cmn_gds_and_srv.gds_and_srv');
create index gds_and_srv_class_item on cmn_gds_and_srv.gds_and_srv (id_class_item);

-- Enterprise persons.  Every worker of accounts_dep.person has the row with
-- the same id here (kept by the triggers further down); s_code is the
-- person's number as digits.  Keys of persons added by the enterprise side
-- come from the workers' sequence, so the two never collide.
create table cmn_contractor.person (
    id         integer primary key,
    s_code     varchar(254),
    s_caption  varchar(254)
);
create index person_s_code on cmn_contractor.person (s_code);
-- The shift lists find a worker by id or by the number in s_code (an OR join), the reports and
-- shift timesheets by that number alone: with these the OR becomes two index probes per record
-- instead of casting every code for every record (0.5 s -> 15 ms for a day of a large plant).
create index person_s_code_t_id on cmn_contractor.person ((s_code::t_id));
create index person_s_code_int on cmn_contractor.person ((s_code::integer));

-- Pick lists of the worker card.
create sequence hrms_staffpos.staffpos_id_seq;
create table hrms_staffpos.staffpos (
    id             numeric(15,0) primary key default nextval('hrms_staffpos.staffpos_id_seq'),
    id_department  numeric(15,0),
    s_code         varchar(254),
    s_caption      varchar(254),
    d_begin        date,
    d_end          date,
    s_description  varchar(4000)
);
alter sequence hrms_staffpos.staffpos_id_seq owned by hrms_staffpos.staffpos.id;

create sequence cmn_department.department_id_seq;
create table cmn_department.department (
    id             numeric(15,0) primary key default nextval('cmn_department.department_id_seq'),
    id_branch      numeric(15,0),
    id_parent      numeric(15,0),
    s_code         varchar(254),
    s_caption      varchar(254),
    s_description  varchar(4000)
);
alter sequence cmn_department.department_id_seq owned by cmn_department.department.id;

create sequence adm_role.roles_id_seq;
create table adm_role.roles (
    id         numeric(15,0) primary key default nextval('adm_role.roles_id_seq'),
    s_name     varchar(30),
    s_caption  varchar(254),
    d_begin    date,
    d_end      date,
    b_active   varchar(5)
);
alter sequence adm_role.roles_id_seq owned by adm_role.roles.id;


-- ===========================================================================
-- The program's own tables
-- ===========================================================================

-- Version row: the newest build stamp that has run against this database and
-- the decimal separator expected in numbers written into statements.
create table accounts_dep.ver (
    d      integer,
    t      integer,
    delim  varchar(255)
);
insert into accounts_dep.ver (d, t, delim) values (0, 0, '.');

-- Workers.  A real table with its own key; each row is mirrored into
-- cmn_contractor.person (see the triggers below).
create table accounts_dep.person (
    id             serial primary key,
    fio            varchar(254),
    s_staffpos_hl  varchar(254),           -- department shown as "Должность"
    staff_position varchar(254) not null default ''   -- the position chosen in the card (upgrade 6)
);
alter table cmn_contractor.person alter column id set default
    nextval('accounts_dep.person_id_seq');
-- hourly works name their worker by a numeric fatigue.id_p
create index person_id_numeric on accounts_dep.person ((id::numeric));

-- Kinds of operations.  7777 and 7778 are the reserved kinds of hourly work.
create sequence accounts_dep.vid_oper_id_seq;
create table accounts_dep.vid_oper (
    id   integer primary key,
    vid  char(128)
);
alter sequence accounts_dep.vid_oper_id_seq owned by accounts_dep.vid_oper.id;
alter table accounts_dep.vid_oper alter column id set default
    public.next_free_id('accounts_dep.vid_oper_id_seq', 'accounts_dep.vid_oper');

-- Operations: one kind of operation on one item for one kind of product
-- (naimen 0 finished product, otherwise blanks).
create sequence accounts_dep.oper_id_seq;
create table accounts_dep.oper (
    id        integer primary key,
    vid       integer,
    naimen    smallint,
    i_id      integer,
    cena      double precision,            -- legacy price, kept as imported
    cena_new  numeric                      -- price column of the export
);
alter sequence accounts_dep.oper_id_seq owned by accounts_dep.oper.id;
alter table accounts_dep.oper alter column id set default
    public.next_free_id('accounts_dep.oper_id_seq', 'accounts_dep.oper');
create index oper_i_id on accounts_dep.oper (i_id);

-- Norm rows of an operation; the operation's price is the lowest price.
create sequence accounts_dep.norm_id_seq;
create table accounts_dep.norm (
    id     integer primary key,
    o_id   integer,
    norma  integer,
    prize  integer,
    price  double precision
);
alter sequence accounts_dep.norm_id_seq owned by accounts_dep.norm.id;
alter table accounts_dep.norm alter column id set default
    public.next_free_id('accounts_dep.norm_id_seq', 'accounts_dep.norm');
create index norm_o_id on accounts_dep.norm (o_id);

-- Piece-work records: one worker's work on one operation of one item in one
-- shift (1-3, 4 overtime) of one date.
create table accounts_dep.smena (
    id             serial primary key,
    data           date,
    smena          integer,
    w_id           integer,
    i_id           integer,
    o_id           integer,
    kol_vo         integer,
    brak           integer default 0,
    cena           double precision,
    time           integer,
    color          integer default 0,      -- 0 none, 1 primer, else RAL number
    prize          double precision default 0,
    ok             char(2),                -- 'no' new, 'ok' / 'да' accepted
    vvod           timestamp default now(),
    id_doc         numeric(15,0) default 0,
    id_doc_item    numeric(15,0) default 0,
    id_gds_use     numeric(15,0) default 0,
    f_gds_qty_use  double precision default 0,
    id_cons_use    numeric(15,0) default 0,
    client_id      uuid,                   -- made by the shop-floor page for each record it sends (upgrade 14)
    price_day_off  boolean,                -- what made the price: the day counted off (x2),
    price_shift    smallint                -- the shift whose factor it carries (3 x1.2, 4 x1.5); null: not kept
);
create index smena_data_smena on accounts_dep.smena (data, smena);
-- a record sent again (its answer lost on the way) is found by the id the page gave it, never saved twice
create unique index smena_client_id on accounts_dep.smena (client_id) where client_id is not null;
-- a worker's records of a month; the hours, pay, item, operation, colour and bonus ride along, so the
-- timesheets and the reports by worker read them from the index alone (upgrade 10)
create index smena_w_id_data  on accounts_dep.smena (w_id, data) include (time, kol_vo, brak, cena, i_id, o_id, color, prize);
create index smena_i_id       on accounts_dep.smena (i_id);
create index smena_o_id       on accounts_dep.smena (o_id);
-- The server cleans away rows left behind and takes fresh statistics after a fixed count of changed
-- rows (here about half a month's), not after a share of all the years kept (see upgrade 4); the
-- same for the timesheet rows and the hourly works below.
alter table accounts_dep.smena set (
    autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 50000,
    autovacuum_vacuum_insert_scale_factor = 0, autovacuum_vacuum_insert_threshold = 50000,
    autovacuum_analyze_scale_factor = 0, autovacuum_analyze_threshold = 50000);

-- Monthly timesheet: one row per worker and month for each shift (smena
-- 1-4, i_type 0), or for each kind of hourly work (smena 0, i_type 7777 or
-- 7778), day or night and nomenclature group.  d1..d31 are the day cells.
create table accounts_dep.h_tabel (
    id       serial primary key,
    w_id     integer,
    month    integer,
    year     integer,
    smena    integer default 0,
    i_type   integer default 0,
    i_night  integer default 0,
    id_nom   numeric(15,0),
    d1  integer, d2  integer, d3  integer, d4  integer, d5  integer,
    d6  integer, d7  integer, d8  integer, d9  integer, d10 integer,
    d11 integer, d12 integer, d13 integer, d14 integer, d15 integer,
    d16 integer, d17 integer, d18 integer, d19 integer, d20 integer,
    d21 integer, d22 integer, d23 integer, d24 integer, d25 integer,
    d26 integer, d27 integer, d28 integer, d29 integer, d30 integer,
    d31 integer
);
create index h_tabel_year_month_smena on accounts_dep.h_tabel (year, month, smena);
-- A worker's rows of a month (the day cells a save rewrites) by the month first: a rebuild's rows of
-- one month then lie side by side in the index, however many years it holds (see upgrade 4).
create index h_tabel_year_month_w_id  on accounts_dep.h_tabel (year, month, w_id);
alter table accounts_dep.h_tabel set (
    autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 10000,
    autovacuum_vacuum_insert_scale_factor = 0, autovacuum_vacuum_insert_threshold = 10000,
    autovacuum_analyze_scale_factor = 0, autovacuum_analyze_threshold = 5000);

-- Hourly-paid works: auxiliary (7777) and average-piecework (7778).
create table accounts_dep.fatigue (
    id         serial primary key,
    id_p       numeric(15,0),              -- worker, accounts_dep.person.id
    id_o       numeric(15,0),              -- kind of work, 7777 or 7778
    id_nom     numeric(15,0),              -- nomenclature group
    d_date     date,
    i_mnth     integer,
    i_year     integer,
    i_smena    integer default 1,
    cnt        integer,                    -- hours
    price      numeric,                    -- price of one hour
    i_holiday  integer default 0,
    i_night    integer default 0
);
create index fatigue_d_date      on accounts_dep.fatigue (d_date);
create index fatigue_id_p_d_date on accounts_dep.fatigue (id_p, d_date);
-- a group's works of one kind in a month, with their hours and price (the group timesheet's pay
-- of the group); the leading group alone serves the count of a group's works
create index fatigue_id_nom      on accounts_dep.fatigue (id_nom, id_o, d_date) include (cnt, price);
-- The reports by workers look up a worker's works of one kind, day or night, in the period once
-- per printed row (eight times a row in the detailed report): all of it answered from the index.
create index fatigue_worker_kind on accounts_dep.fatigue (id_p, id_o, i_night, d_date) include (cnt, price);
-- "Расчитать ср.сд.": the month's average-piecework works by their month and year
create index fatigue_year_month_kind on accounts_dep.fatigue (i_year, i_mnth, id_o);
alter table accounts_dep.fatigue set (
    autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 5000,
    autovacuum_vacuum_insert_scale_factor = 0, autovacuum_vacuum_insert_threshold = 3000,
    autovacuum_analyze_scale_factor = 0, autovacuum_analyze_threshold = 3000);

-- Targets of the legacy import, read by nothing else.
create table accounts_dep.workers (
    id    serial primary key,
    fio   char(128),
    addr  char(128)
);
create table accounts_dep.nomenkl (
    id     serial primary key,
    nom    varchar(512),
    marka  char(128)
);


-- ===========================================================================
-- Items as the program reads them: goods rows with their group's name
-- ===========================================================================

create view accounts_dep.izdel as
select g.s_caption::varchar(254)  as marka,
       g.id                       as id,
       i.s_caption::varchar(255)  as nom,
       g.massa                    as massa,
       g.id_class_item            as id_class_item,
       g.id_class_item            as id_nom
  from cmn_gds_and_srv.gds_and_srv g
  left join cmn_classifier.item i on i.id = g.id_class_item;

-- The level-2 group whose trimmed name is the given one, created when there
-- is none yet.  Null for an empty name.
create function accounts_dep.group_by_name(p_nom text)
returns numeric
language plpgsql
as $$
declare
    g numeric;
begin
    if coalesce(btrim(p_nom), '') = '' then
        return null;
    end if;
    -- two sessions naming the same new group must not create it twice
    perform pg_advisory_xact_lock(hashtext('cmn_classifier.item groups'));
    select id into g
      from cmn_classifier.item
     where id_level = 2 and btrim(s_caption) = btrim(p_nom)
     order by id
     limit 1;
    if not found then
        insert into cmn_classifier.item (s_caption, b_excluded)
        values (btrim(p_nom), 0)
        returning id into g;
    end if;
    return g;
end
$$;

-- Writes through izdel (the legacy import writes id, marka, nom, massa)
-- land in gds_and_srv; the group is taken from id_class_item / id_nom when
-- given, otherwise found or created by the name in nom.
create function accounts_dep.izdel_write()
returns trigger
language plpgsql
as $$
declare
    g numeric;
begin
    if tg_op = 'DELETE' then
        delete from cmn_gds_and_srv.gds_and_srv where id = old.id;
        if not found then
            return null;
        end if;
        return old;
    end if;

    if tg_op = 'INSERT' then
        g := coalesce(new.id_class_item, new.id_nom,
                      accounts_dep.group_by_name(new.nom));
        if new.id is null then
            insert into cmn_gds_and_srv.gds_and_srv
                   (s_caption, s_description, id_msm_bs, massa, id_class_item)
            values (new.marka, '', 6, new.massa, g)
            returning id into new.id;
        else
            insert into cmn_gds_and_srv.gds_and_srv
                   (id, s_caption, s_description, id_msm_bs, massa, id_class_item)
            values (new.id, new.marka, '', 6, new.massa, g);
        end if;
    else
        if new.id_class_item is distinct from old.id_class_item then
            g := new.id_class_item;
        elsif new.id_nom is distinct from old.id_nom then
            g := new.id_nom;
        elsif new.nom is distinct from old.nom then
            g := accounts_dep.group_by_name(new.nom);
        else
            g := old.id_class_item;
        end if;
        update cmn_gds_and_srv.gds_and_srv
           set id = new.id, s_caption = new.marka, massa = new.massa,
               id_class_item = g
         where id = old.id;
        if not found then
            return null;
        end if;
    end if;

    -- hand back the row as the view now shows it
    new.id_class_item := g;
    new.id_nom := g;
    select s_caption into new.nom from cmn_classifier.item where id = g;
    return new;
end
$$;

create trigger izdel_write
    instead of insert or update or delete on accounts_dep.izdel
    for each row execute function accounts_dep.izdel_write();


-- ===========================================================================
-- Workers mirrored into the enterprise persons
-- ===========================================================================

-- The row of cmn_contractor.person with the worker's id carries the worker's
-- name as s_caption and a number as s_code: the id itself for a new person;
-- a number the person already has is kept.
create function accounts_dep.person_mirror()
returns trigger
language plpgsql
as $$
begin
    if tg_op = 'DELETE' then
        delete from cmn_contractor.person where id = old.id;
        return old;
    end if;

    if tg_op = 'UPDATE' and new.id <> old.id then
        update cmn_contractor.person set id = new.id
         where id = old.id
           and not exists (select 1 from cmn_contractor.person where id = new.id);
    end if;

    insert into cmn_contractor.person as p (id, s_code, s_caption)
    values (new.id, new.id::text, new.fio)
    on conflict (id) do update
       set s_caption = excluded.s_caption,
           s_code = coalesce(nullif(btrim(p.s_code), ''), excluded.s_code);
    return new;
end
$$;

create trigger person_mirror
    after insert or update or delete on accounts_dep.person
    for each row execute function accounts_dep.person_mirror();


-- ===========================================================================
-- Schema versions and the production calendar
-- ===========================================================================

-- Every upgrade applied to this database (db/upgrades, scripts/upgrade-db); a database made from
-- this file is at the newest version at once.
create table accounts_dep.schema_version (
    version  integer primary key,
    applied  timestamptz not null default now(),
    note     text not null default ''
);
insert into accounts_dep.schema_version (version, note) values (17, 'schema.sql');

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
\ir calendar.sql

-- The plant's settings every workstation reads the same (core/Settings.h): the organisation, its OKPO
-- code and the pay codes at the head and in columns 7-9 of the time sheet Т-13, the shift clock;
-- empty until the administrator sets them.
create table accounts_dep.settings (
    name   text primary key,
    value  text not null default ''
);


-- ===========================================================================
-- Absences
-- ===========================================================================

-- The absence codes of the unified forms (db/absence-kinds.sql).
create table accounts_dep.absence_kind (
    id      integer primary key,                -- the form's number code: 9 for "09"
    letter  varchar(4) not null unique,         -- what the time sheet prints: "ОТ"
    name    text not null
);
\ir absence-kinds.sql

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


-- ===========================================================================
-- Reserved rows of the hourly works
-- ===========================================================================

insert into accounts_dep.vid_oper (id, vid) values
    (7777, 'хоз. работы'),
    (7778, 'ср. сдельная');

-- The reserved items sit in a group of their own.
insert into cmn_classifier.item (s_code, s_caption, s_description, b_excluded)
values ('9999', 'Прочие работы', 'Повременные работы: хоз. работы и ср. сдельная', 0);

insert into cmn_gds_and_srv.gds_and_srv
       (id, s_caption, s_description, id_msm_bs, massa, id_class_item)
select v.id, v.caption, '', 6, 0, i.id
  from (values (7777, 'Хоз. работы'), (7778, 'Ср. сдельная')) v(id, caption),
       cmn_classifier.item i
 where i.id_level = 2 and i.s_caption = 'Прочие работы';

-- One operation of each kind on its reserved item, and its one norm row
-- holding the price of one hour.
insert into accounts_dep.oper (id, vid, naimen, i_id, cena, cena_new) values
    (7777, 7777, 0, 7777, 0, 0),
    (7778, 7778, 0, 7778, 0, 0);

insert into accounts_dep.norm (id, o_id, norma, prize, price) values
    (7777, 7777, 1, 0, 150),
    (7778, 7778, 1, 0, 200);


-- ===========================================================================
-- Pick lists of the worker card
-- ===========================================================================

insert into cmn_department.department (id_branch, id_parent, s_code, s_caption, s_description) values
    (1, null, '01', 'Цех №1',                    'Механосборочный цех'),
    (1, null, '02', 'Цех №2',                    'Сварочный цех'),
    (1, null, '03', 'Малярный участок',          'Покраска и грунтовка изделий'),
    (1, null, '04', 'Заготовительный участок',   'Резка и гибка металла'),
    (1, null, '05', 'Склад',                     'Склад готовой продукции'),
    (1, null, '06', 'ОТК',                       'Отдел технического контроля');

insert into hrms_staffpos.staffpos (id_department, s_code, s_caption, d_begin, d_end, s_description) values
    (1, '101', 'Слесарь-сборщик',          date '2010-01-01', null, ''),
    (1, '102', 'Токарь',                   date '2010-01-01', null, ''),
    (2, '201', 'Электросварщик',           date '2010-01-01', null, ''),
    (3, '301', 'Маляр',                    date '2010-01-01', null, ''),
    (4, '401', 'Резчик металла',           date '2010-01-01', null, ''),
    (4, '402', 'Гибщик',                   date '2010-01-01', null, ''),
    (5, '501', 'Кладовщик',                date '2010-01-01', null, ''),
    (5, '502', 'Упаковщик',                date '2010-01-01', null, ''),
    (6, '601', 'Контролёр ОТК',            date '2010-01-01', null, ''),
    (1, '103', 'Мастер участка',           date '2010-01-01', null, ''),
    (1, '104', 'Подсобный рабочий',        date '2010-01-01', null, '');

insert into adm_role.roles (s_name, s_caption, d_begin, d_end, b_active) values
    ('admin',   'Администратор',   date '2010-01-01', null, 'true'),
    ('analyst', 'Экономист',       date '2010-01-01', null, 'true'),
    ('master',  'Мастер',          date '2010-01-01', null, 'true'),
    ('sklad',   'Кладовщик',       date '2010-01-01', null, 'true'),
    ('worker',  'Рабочий',         date '2010-01-01', null, 'true');

-- ===========================================================================
-- The workers' accounts of the shop floor's page of his own month
-- ===========================================================================

-- Which worker an account is: the login role's name and the worker's id (accounts_dep.person.id,
-- as a record's w_id names it). The administrator binds them.
create table accounts_dep.worker_account (
    login      name primary key,
    worker_id  integer not null
);
create index worker_account_worker on accounts_dep.worker_account (worker_id);

analyze accounts_dep.vid_oper, accounts_dep.oper, accounts_dep.norm, accounts_dep.ver, cmn_classifier.item, cmn_gds_and_srv.gds_and_srv;

-- ===========================================================================
-- The trail of changes, closed months, accounts
-- ===========================================================================

-- The trail of changes: one row per inserted, changed or deleted row of what makes up pay, written
-- by the server; only the owner can change or delete it.
create table accounts_dep.trail (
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
-- a period read page by page ("Журнал изменений"), and one row's history ("История записи")
create index trail_at on accounts_dep.trail (at, id);
create index trail_row on accounts_dep.trail (table_name, row_key, at);
-- the people who changed anything, read one index probe per person, not over every change
create index trail_login on accounts_dep.trail (login);

-- Closed months: a paid month refuses, for every role, any add, change, delete or acceptance of
-- shift records, hourly works and timesheet rows dated in it.
create table accounts_dep.closed_month (
    year       integer not null,
    month      integer not null check (month between 1 and 12),
    closed_at  timestamptz not null default now(),
    closed_by  text not null default session_user,
    primary key (year, month)
);

-- Accounts: the people who may log in. The login role is the server's (its password a SCRAM
-- secret the server keeps); this table adds the full name.
create table accounts_dep.account (
    login      name primary key,
    full_name  text not null default '',
    created    timestamptz not null default now()
);

-- The words whose passwords this database's administrator has set; the others are still those
-- shipped with the program (roles.sql), and the administrator's first login asks for new ones.
create table accounts_dep.word_changed (
    login name primary key,
    at    timestamptz not null default now()
);
insert into accounts_dep.settings (name, value) values ('single_word_login', 'on') on conflict (name) do nothing;

-- ===========================================================================
-- The save's lookups, and the legacy import's staging tables
-- ===========================================================================

-- The number in a person's code, the other way a save names its worker (accounts_dep.hold_worker)
create index person_code_number on cmn_contractor.person
    ((case when s_code ~ '^[0-9]{1,9}$' then s_code::integer end));

-- The legacy import copies the legacy records and timesheet rows here first
-- (accounts_dep.import_begin, import_apply)
-- (unlogged: what they hold is copied again after a crash; their key refuses a doubled legacy id
-- at the row that doubles it, as the tables themselves did)
create unlogged table accounts_dep.import_smena (like accounts_dep.smena, primary key (id));
create unlogged table accounts_dep.import_h_tabel (like accounts_dep.h_tabel, primary key (id));

-- ===========================================================================
-- The server's backups as the program shows them (written by scripts/backup-db)
-- ===========================================================================

-- One row a good backup in the repository, as its last description listed it.
create table accounts_dep.backup (
    label          text primary key,          -- pgBackRest's label, e.g. 20261213-013000F
    kind           text not null,             -- full, diff (differential: since the last full), incr
    started_at     timestamptz not null,
    finished_at    timestamptz not null,      -- a restore reaches back to here at the earliest
    database_size  bigint not null,           -- bytes of the cluster the backup stands for
    stored_size    bigint not null,           -- bytes it added to the repository (compressed)
    based_on       text                       -- the backup a differential one needs besides itself
);

-- The repository: where it is, its log archive, and its last verification. One row.
create table accounts_dep.backup_repository (
    only_row       boolean primary key default true check (only_row),
    location       text not null,
    wal_first      text,                      -- the oldest and newest log segment archived
    wal_last       text,
    verified_at    timestamptz,               -- the last time every file was read back and checked
    verified_ok    boolean,
    verify_note    text,
    recorded_at    timestamptz not null
);

-- ===========================================================================
-- Staff data of the worker card and the departments; the time sheets Т-13 issued and the
-- hand-overs to payroll
-- ===========================================================================

-- ---------------------------------------------------------------------------------------------
-- Departments
-- ---------------------------------------------------------------------------------------------
create table accounts_dep.department (
    id             serial primary key,
    name           varchar(254) not null,                 -- "Цех №1", as the time sheet prints it
    head_position  varchar(254) not null default '',      -- "Начальник цеха"
    head_name      varchar(254) not null default '',      -- "Петров П. П.", who signs the department's time sheet
    constraint department_name check (btrim(name) <> '' and name = btrim(name))
);
create unique index department_name_unique on accounts_dep.department (name);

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
alter table accounts_dep.person add column tab_no varchar(20);
alter table accounts_dep.person add column department_id integer;
alter table accounts_dep.person add column hired date;
alter table accounts_dep.person add column dismissed date;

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
create unique index person_tab_no_unique on accounts_dep.person (tab_no);
-- a department's workers (the time sheet of one department)
create index person_department_id on accounts_dep.person (department_id);

-- Time sheets issued
create table accounts_dep.issued_timesheet (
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
create unique index issued_timesheet_month on accounts_dep.issued_timesheet (year, month, coalesce(department_id, 0), correction);
-- the numbers of a year are the plant's own sequence: one number, one document
create unique index issued_timesheet_number on accounts_dep.issued_timesheet (extract(year from doc_date), number);

-- Hand-overs to payroll
create table accounts_dep.payroll_handover (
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
create index payroll_handover_month on accounts_dep.payroll_handover (year, month, made_at);

-- ===========================================================================
-- The build stamps the program's logins run
-- ===========================================================================

create table accounts_dep.build_seen (
    d          integer not null,
    t          integer not null,
    last_login name not null,
    first_seen timestamptz not null default now(),
    last_seen  timestamptz not null default now(),
    primary key (d, t)
);

-- ===========================================================================
-- The code the database last got from db/code.sql (scripts/upgrade-db)
-- ===========================================================================

create table accounts_dep.server_code (
    only_row  boolean primary key default true check (only_row),
    checksum  text not null,                 -- of db/code.sql and every file it reads
    applied   timestamptz not null default now()
);

-- ===========================================================================
-- The server's code, by subject: roles, the trail, closed months, accounts, grants, the saves and
-- the day cells, search, backups, undo, staff, hand-overs, a worker's own month, limits
-- ===========================================================================

\ir code.sql
