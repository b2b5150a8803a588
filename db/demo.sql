-- A small believable plant for trying the program out: 40 workers, six
-- nomenclature groups with 30 items, ten kinds of operations with their
-- prices, piece-work records of the previous month and of the current month
-- up to today (all four shifts today), hourly works, the timesheets built
-- from all of it, and the days the workers were away.
--
-- Load right after schema.sql into the same database:
--     psql -v ON_ERROR_STOP=1 -f db/demo.sql
--
-- Dates follow current_date.  "Random" choices come from hashes of the row's
-- own keys (pg_temp.rnd), so the file loads the same way every time on the
-- same day.

\set ON_ERROR_STOP on
set client_min_messages = warning;
set datestyle = 'ISO, DMY';

-- A number in [0, 1) fixed by its arguments.
create function pg_temp.rnd(variadic k text[])
returns double precision
language sql immutable
as $$ select (hashtext(array_to_string(k, ':'))::bigint + 2147483648) / 4294967296.0 $$;


-- ---------------------------------------------------------------------------
-- Workers.  "aux" workers do hourly works only; the others do piece-work in
-- their home shift (1..3) and now and then hourly works.
-- ---------------------------------------------------------------------------

create temp table demo_worker (
    n      integer,
    fio    text,
    dept   text,
    aux    boolean default false
);
insert into demo_worker (n, fio, dept, aux) values
    ( 1, 'Иванов Иван Иванович',            'Цех №1',                  false),
    ( 2, 'Петров Сергей Николаевич',        'Цех №1',                  false),
    ( 3, 'Сидоров Алексей Викторович',      'Цех №2',                  false),
    ( 4, 'Кузнецов Дмитрий Александрович',  'Заготовительный участок', false),
    ( 5, 'Смирнова Ольга Петровна',         'Малярный участок',        false),
    ( 6, 'Попов Андрей Юрьевич',            'Цех №1',                  false),
    ( 7, 'Васильев Николай Михайлович',     'Цех №2',                  false),
    ( 8, 'Соколов Павел Андреевич',         'Заготовительный участок', false),
    ( 9, 'Михайлов Виктор Сергеевич',       'Цех №1',                  false),
    (10, 'Новикова Елена Владимировна',     'Малярный участок',        false),
    (11, 'Фёдоров Максим Игоревич',         'Цех №2',                  false),
    (12, 'Морозов Артём Олегович',          'Заготовительный участок', false),
    (13, 'Волков Евгений Петрович',         'Цех №1',                  false),
    (14, 'Алексеев Роман Валерьевич',       'Цех №2',                  false),
    (15, 'Лебедева Татьяна Сергеевна',      'Малярный участок',        false),
    (16, 'Семёнов Игорь Викторович',        'Заготовительный участок', false),
    (17, 'Егоров Владимир Анатольевич',     'Цех №1',                  false),
    (18, 'Павлов Константин Геннадьевич',   'Цех №2',                  false),
    (19, 'Козлова Наталья Ивановна',        'Склад',                   false),
    (20, 'Степанов Юрий Борисович',         'Заготовительный участок', false),
    (21, 'Николаев Олег Дмитриевич',        'Цех №1',                  false),
    (22, 'Орлова Марина Александровна',     'Малярный участок',        false),
    (23, 'Андреев Антон Павлович',          'Цех №2',                  false),
    (24, 'Макаров Григорий Степанович',     'Заготовительный участок', false),
    (25, 'Никитин Станислав Романович',     'Цех №1',                  false),
    (26, 'Захарова Светлана Николаевна',    'Малярный участок',        false),
    (27, 'Зайцев Денис Евгеньевич',         'Цех №2',                  false),
    (28, 'Соловьёв Кирилл Александрович',   'Заготовительный участок', false),
    (29, 'Борисов Василий Иванович',        'Цех №1',                  false),
    (30, 'Яковлева Ирина Олеговна',         'Склад',                   false),
    (31, 'Григорьев Михаил Васильевич',     'Цех №2',                  false),
    (32, 'Романов Илья Сергеевич',          'Заготовительный участок', false),
    (33, 'Воробьёв Пётр Алексеевич',        'Цех №1',                  false),
    (34, 'Ёжиков Артём Сергеевич',          'Малярный участок',        false),
    (35, 'Тихонов Леонид Маркович',         'Цех №1',                  false),
    (36, 'Белова Анна Викторовна',          'Малярный участок',        false),
    (37, 'Комаров Виталий Фёдорович',       'Склад',                   false),
    (38, 'Крылова Людмила Анатольевна',     'Склад',                   true),
    (39, 'Гусев Валерий Николаевич',        'ОТК',                     true),
    (40, 'Кудрявцев Сергей Петрович',       'Цех №1',                  true);

insert into accounts_dep.person (fio, s_staffpos_hl, staff_position)
select fio, dept,
       case dept when 'Цех №1' then case when n % 2 = 0 then 'Токарь' else 'Слесарь-сборщик' end
                 when 'Цех №2' then 'Электросварщик'
                 when 'Малярный участок' then 'Маляр'
                 when 'Заготовительный участок' then case when n % 2 = 0 then 'Гибщик' else 'Резчик металла' end
                 when 'Склад' then case when aux then 'Кладовщик' else 'Упаковщик' end
                 when 'ОТК' then 'Контролёр ОТК'
                 else '' end
  from demo_worker order by n;

-- Staff data: the plant's own personnel numbers, the day each was hired, and the heads who sign
-- their departments' time sheets
update accounts_dep.person set tab_no = (1000 + id)::text, hired = date '2014-02-03' + (id * 97) % 3000;
update accounts_dep.department d
   set head_position = h.pos, head_name = h.name
  from (values ('Цех №1', 'Начальник цеха', 'Воронцов П. А.'),
               ('Цех №2', 'Начальник цеха', 'Лебедев К. С.'),
               ('Малярный участок', 'Мастер участка', 'Зайцева Т. И.'),
               ('Заготовительный участок', 'Мастер участка', 'Соколов Н. В.'),
               ('Склад', 'Заведующий складом', 'Морозова Е. Г.'),
               ('ОТК', 'Начальник ОТК', 'Фёдоров А. Л.')) h(dept, pos, name)
 where d.name = h.dept;

-- worker's id, home shift and the kinds of operations of the department
create temp table demo_w as
select p.id,
       w.n,
       w.dept,
       w.aux,
       case when w.aux then 0 else 1 + w.n % 3 end as home_shift,
       case w.dept
            when 'Цех №1'                  then array['Сборка', 'Сверловка', 'Токарная обработка']
            when 'Цех №2'                  then array['Сварка', 'Зачистка']
            when 'Малярный участок'        then array['Покраска (Краска)', 'Грунтовка']
            when 'Заготовительный участок' then array['Резка', 'Гибка']
            when 'Склад'                   then array['Упаковка']
            else array[]::text[]
       end as kinds
  from demo_worker w
  join accounts_dep.person p on p.fio = w.fio;


-- ---------------------------------------------------------------------------
-- Nomenclature groups and items (marks, boxes per piece)
-- ---------------------------------------------------------------------------

insert into cmn_classifier.item (s_code, s_caption, s_description, b_excluded) values
    ('101', 'Кабельные конструкции',  'Стойки и полки кабельные',           0),
    ('102', 'Лотки и короба',         'Лотки перфорированные и короба',     0),
    ('103', 'Шкафы и щиты',           'Щиты распределительные, шкафы',      0),
    ('104', 'Опоры и кронштейны',     'Кронштейны, опоры трубопроводов',    0),
    ('105', 'Крепёж и закладные',     'Закладные детали, крепёж',           0),
    ('106', 'Заготовки листовые',     'Заготовки для собственных нужд',     0);

insert into cmn_gds_and_srv.gds_and_srv (s_caption, s_description, id_msm_bs, massa, id_class_item)
select v.marka, '', 6, v.massa, i.id
  from (values
    ('Кабельные конструкции', 'КС-12',     0.100),
    ('Кабельные конструкции', 'КС-15',     0.125),
    ('Кабельные конструкции', 'КС-20',     0.200),
    ('Кабельные конструкции', 'КП-40',     0.050),
    ('Кабельные конструкции', 'КП-60',     0.050),
    ('Лотки и короба',        'ЛП-100/50', 0.250),
    ('Лотки и короба',        'ЛП-200/50', 0.500),
    ('Лотки и короба',        'ЛН-300/80', 1.000),
    ('Лотки и короба',        'ТП-120/2',  0.500),
    ('Лотки и короба',        'ТП-160/2',  0.500),
    ('Шкафы и щиты',          'ЩРН-12',    1.000),
    ('Шкафы и щиты',          'ЩРН-24',    1.000),
    ('Шкафы и щиты',          'ШР-11',     2.000),
    ('Шкафы и щиты',          'ЩМП-3',     1.000),
    ('Шкафы и щиты',          'ЩУ-1/2',    1.000),
    ('Опоры и кронштейны',    'К-1150',    0.125),
    ('Опоры и кронштейны',    'К-1151',    0.125),
    ('Опоры и кронштейны',    'КЛ-300',    0.250),
    ('Опоры и кронштейны',    'ОП-2',      0.333),
    ('Опоры и кронштейны',    'ОП-4',      0.500),
    ('Крепёж и закладные',    'ЗД-50',     0.020),
    ('Крепёж и закладные',    'ЗД-100',    0.025),
    ('Крепёж и закладные',    'СП-8',      0.010),
    ('Крепёж и закладные',    'УП-30',     0.020),
    ('Крепёж и закладные',    'ПМ-10',     0.010),
    ('Заготовки листовые',    'ЗЛ-1,5',    0.050),
    ('Заготовки листовые',    'ЗЛ-2,0',    0.050),
    ('Заготовки листовые',    'ПЛ-500',    0.100),
    ('Заготовки листовые',    'ПЛ-1000',   0.200),
    ('Заготовки листовые',    'ПГ-250',    0.050)
  ) v(grp, marka, massa)
  join cmn_classifier.item i on i.id_level = 2 and i.s_caption = v.grp
 order by i.id, v.marka;


-- ---------------------------------------------------------------------------
-- Kinds of operations, operations of each item and their norm rows
-- ---------------------------------------------------------------------------

insert into accounts_dep.vid_oper (vid)
select k from unnest(array['Резка', 'Гибка', 'Сварка', 'Сверловка', 'Зачистка',
                           'Покраска (Краска)', 'Грунтовка', 'Сборка', 'Упаковка',
                           'Токарная обработка']) with ordinality u(k, n)
 order by n;

-- route of each group: the kinds done on its items; cutting and bending
-- make blanks (naimen 1), so does everything in "Заготовки листовые"
create temp table demo_route (grp text, kind text, naimen smallint, base numeric);
insert into demo_route values
    ('Кабельные конструкции', 'Резка',              1,  1.85),
    ('Кабельные конструкции', 'Гибка',              1,  2.40),
    ('Кабельные конструкции', 'Сварка',             0, 12.50),
    ('Кабельные конструкции', 'Зачистка',           0,  3.10),
    ('Кабельные конструкции', 'Покраска (Краска)',  0,  6.75),
    ('Кабельные конструкции', 'Упаковка',           0,  0.95),
    ('Лотки и короба',        'Резка',              1,  2.15),
    ('Лотки и короба',        'Гибка',              1,  2.90),
    ('Лотки и короба',        'Сверловка',          0,  1.20),
    ('Лотки и короба',        'Покраска (Краска)',  0,  8.40),
    ('Лотки и короба',        'Упаковка',           0,  1.05),
    ('Шкафы и щиты',          'Резка',              1,  4.30),
    ('Шкафы и щиты',          'Гибка',              1,  5.10),
    ('Шкафы и щиты',          'Сварка',             0, 24.60),
    ('Шкафы и щиты',          'Грунтовка',          0,  9.80),
    ('Шкафы и щиты',          'Покраска (Краска)',  0, 16.25),
    ('Шкафы и щиты',          'Сборка',             0, 38.40),
    ('Шкафы и щиты',          'Упаковка',           0,  2.75),
    ('Опоры и кронштейны',    'Резка',              1,  1.65),
    ('Опоры и кронштейны',    'Сварка',             0,  9.90),
    ('Опоры и кронштейны',    'Сверловка',          0,  1.35),
    ('Опоры и кронштейны',    'Зачистка',           0,  2.80),
    ('Опоры и кронштейны',    'Грунтовка',          0,  3.90),
    ('Опоры и кронштейны',    'Покраска (Краска)',  0,  5.60),
    ('Опоры и кронштейны',    'Сборка',             0, 14.20),
    ('Опоры и кронштейны',    'Упаковка',           0,  0.85),
    ('Крепёж и закладные',    'Резка',              1,  0.55),
    ('Крепёж и закладные',    'Токарная обработка', 0,  4.60),
    ('Крепёж и закладные',    'Сверловка',          0,  0.90),
    ('Крепёж и закладные',    'Упаковка',           0,  0.35),
    ('Заготовки листовые',    'Резка',              1,  1.10),
    ('Заготовки листовые',    'Гибка',              1,  1.60),
    ('Заготовки листовые',    'Сверловка',          1,  0.75);

-- price of an operation: the route's base scaled by the item (0.8 .. 1.6)
create temp table demo_op as
select g.id  as i_id,
       v.id  as vid,
       btrim(v.vid) as kind,
       r.naimen,
       round(r.base * (0.8 + 0.8 * pg_temp.rnd('price', g.s_caption, r.kind))::numeric, 2) as price
  from demo_route r
  join cmn_classifier.item i on i.id_level = 2 and i.s_caption = r.grp
  join cmn_gds_and_srv.gds_and_srv g on g.id_class_item = i.id
  join accounts_dep.vid_oper v on btrim(v.vid) = r.kind;

insert into accounts_dep.oper (vid, naimen, i_id, cena, cena_new)
select vid, naimen, i_id, price, price
  from demo_op
 order by i_id, vid, naimen;

alter table demo_op add column o_id integer;
update demo_op d set o_id = o.id
  from accounts_dep.oper o
 where o.i_id = d.i_id and o.vid = d.vid and o.naimen = d.naimen;

-- one to three norm rows; the first holds the lowest price, which is the
-- operation's price
insert into accounts_dep.norm (o_id, norma, prize, price)
select d.o_id,
       (100 + 20 * (n - 1))::integer,
       (array[0, 10, 15])[n],
       round(d.price * (1 + 0.1 * (n - 1)), 2)
  from demo_op d
 cross join lateral generate_series(1, 1 + floor(3 * pg_temp.rnd('norms', d.o_id::text))::integer) n
 order by d.o_id, n;


-- ---------------------------------------------------------------------------
-- Piece-work records
-- ---------------------------------------------------------------------------

-- the previous month and the current one up to today
-- (days off as the production calendar has them: holidays and moved days off, Saturdays and
-- Sundays unless made working)
create temp table demo_day as
select d::date as data,
       coalesce((select c.kind in ('H', 'O') from accounts_dep.calendar_day c where c.day = d::date),
                extract(isodow from d) >= 6) as day_off
  from generate_series(date_trunc('month', current_date) - interval '1 month',
                       current_date, interval '1 day') d;

-- who worked which shift on which day, for how many hours and records:
-- the home shift on working days (and today), overtime (shift 4) now and
-- then, on some Saturdays and today
create temp table demo_att as
select w.id as w_id, d.data, d.day_off, w.home_shift as smena, w.kinds,
       8 as hours,
       1 + floor(3 * pg_temp.rnd('nrec', w.id::text, d.data::text))::integer as nrec
  from demo_w w, demo_day d
 where not w.aux
   and (not d.day_off or d.data = current_date)
   and pg_temp.rnd('att', w.id::text, d.data::text) < case when d.data = current_date then 0.95 else 0.9 end
union all
select w.id, d.data, d.day_off, 4,
       w.kinds,
       2 + floor(3 * pg_temp.rnd('ovh', w.id::text, d.data::text))::integer,
       1
  from demo_w w, demo_day d
 where w.home_shift = 1
   and pg_temp.rnd('ovt', w.id::text, d.data::text) <
       case when d.data = current_date then 0.4
            when extract(isodow from d.data) = 6 then 0.3
            when d.day_off then 0
            else 0.1 end;

-- colours of the paint operations: primer and RAL numbers
create temp table demo_color as
select n, c from unnest(array[1, 9003, 7035, 3020, 5015, 9005, 1015, 6005]) with ordinality u(c, n);

insert into accounts_dep.smena
       (data, smena, w_id, i_id, o_id, kol_vo, brak, cena, time, color, prize, ok, vvod,
        id_doc, id_doc_item, id_gds_use, f_gds_qty_use, id_cons_use, price_day_off, price_shift)
select r.data, r.smena, r.w_id, r.i_id, r.o_id,
       r.kol_vo,
       case when pg_temp.rnd('brak', r.key) < 0.12
            then least(r.kol_vo - 1, 1 + floor(3 * pg_temp.rnd('brakn', r.key))::integer)
            else 0 end,
       r.cena, r.time,
       case when r.kind = 'Покраска (Краска)'
            then (select c from demo_color
                   where n = 1 + floor(8 * pg_temp.rnd('color', r.key))::integer)
            else 0 end,
       0,
       case when r.data = current_date
                 then case when pg_temp.rnd('ok', r.key) < 0.25 then 'ok'
                           when pg_temp.rnd('ok', r.key) < 0.32 then 'да'
                           else 'no' end
            when r.data >= current_date - 2
                 then case when pg_temp.rnd('ok', r.key) < 0.5 then 'ok' else 'no' end
            when pg_temp.rnd('ok', r.key) < 0.15 then 'да'
            else 'ok' end,
       least(now()::timestamp,
             r.data + interval '7 hours' + r.smena * interval '4 hours'
                    + floor(90 * pg_temp.rnd('vvod', r.key)) * interval '1 minute'),
       0, 0, 0, 0, 0, r.day_off, r.smena
  from (
    select a.w_id, a.data, a.smena, a.day_off, o.i_id, o.o_id, o.kind,
           a.w_id || ':' || a.data || ':' || a.smena || ':' || k as key,
           a.hours / a.nrec + case when k < a.hours % a.nrec then 1 else 0 end as time,
           -- piece price: doubled on a day off, x1.2 in shift 3, x1.5 in overtime
           round((o.price * case when a.day_off then 2 else 1 end
                          * case a.smena when 3 then 1.2 when 4 then 1.5 else 1 end)::numeric, 4)::float8 as cena,
           -- pieces for 230..420 roubles an hour
           greatest(1, round((a.hours / a.nrec + case when k < a.hours % a.nrec then 1 else 0 end)
                             * (230 + 190 * pg_temp.rnd('rate', a.w_id::text, a.data::text, k::text))
                             / o.price))::integer as kol_vo
      from demo_att a
     cross join lateral generate_series(0, a.nrec - 1) k
     cross join lateral (
           select d.i_id, d.o_id, d.kind, d.price
             from demo_op d
            where d.kind = any (a.kinds)
            order by pg_temp.rnd('op', a.w_id::text, a.data::text, a.smena::text, d.o_id::text)
           offset k limit 1) o
  ) r
 order by r.data, r.smena, r.w_id, r.key;


-- ---------------------------------------------------------------------------
-- Hourly works: auxiliary works of the aux workers every working day (some
-- at night, some on Saturdays), and for piece-workers on days without
-- piece-work auxiliary or average-piecework works
-- ---------------------------------------------------------------------------

create temp table demo_group as
select row_number() over (order by id) - 1 as n, id
  from cmn_classifier.item
 where id_level = 2 and s_caption <> 'Прочие работы';

create temp table demo_fat as
select w.id as id_p, 7777 as id_o, d.data, d.day_off,
       case when w.n = 40 and pg_temp.rnd('night', w.id::text, d.data::text) < 0.3 then 1 else 0 end as i_night,
       case when d.day_off and d.data <> current_date then 6 else 8 end as cnt
  from demo_w w, demo_day d
 where w.aux
   and ((not d.day_off and pg_temp.rnd('aux', w.id::text, d.data::text) < 0.9)
        or d.data = current_date
        or (w.n = 38 and extract(isodow from d.data) = 6
            and pg_temp.rnd('sat', w.id::text, d.data::text) < 0.5))
union all
select w.id,
       case when pg_temp.rnd('kind', w.id::text, d.data::text) < 0.6 then 7778 else 7777 end,
       d.data, d.day_off,
       case when w.home_shift = 3 then 1 else 0 end,
       case when pg_temp.rnd('kind', w.id::text, d.data::text) < 0.6 then 8 else 4 end
  from demo_w w, demo_day d
 where not w.aux
   and not d.day_off
   and d.data <> current_date
   and pg_temp.rnd('att', w.id::text, d.data::text) >= 0.9       -- no piece-work that day
   and pg_temp.rnd('fat', w.id::text, d.data::text) < 0.75;

insert into accounts_dep.fatigue
       (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night)
select (select g.id from demo_group g
         where g.n = floor(6 * pg_temp.rnd('grp', f.id_p::text, f.data::text))::integer),
       f.id_o, f.id_p, f.data,
       extract(month from f.data)::integer, extract(year from f.data)::integer, 1,
       f.cnt,
       -- the kind's hourly price, doubled on a day off, x1.2 at night
       round((n.price * case when f.day_off then 2 else 1 end
                      * case when f.i_night = 1 then 1.2 else 1 end)::numeric, 2),
       case when f.day_off then 1 else 0 end,
       f.i_night
  from demo_fat f
  join accounts_dep.oper o on o.vid = f.id_o and o.i_id >= 7777
  join accounts_dep.norm n on n.o_id = o.id
 order by f.data, f.id_p;

-- average-piecework hours are paid at the worker's piece earnings per hour
-- of the month, raised for a day off and for the night
update accounts_dep.fatigue f
   set price = coalesce((
         select case when coalesce(sum(s.time), 0) = 0 then 0
                     else (sum((s.kol_vo - s.brak) * (s.cena + s.cena * f.i_holiday + s.cena * f.i_night * 0.2))
                           / sum(s.time))::numeric(20,2) end
           from accounts_dep.smena s
          where s.w_id = f.id_p
            and s.data >= make_date(f.i_year, f.i_mnth, 1)
            and s.data < make_date(f.i_year, f.i_mnth, 1) + interval '1 month'), 0)
 where f.id_o = 7778;


-- ---------------------------------------------------------------------------
-- Timesheets, built from the records above: shift rows hold the hours of
-- the worker's records per shift and day, rows of hourly works the hours
-- per kind, day or night, group and day
-- ---------------------------------------------------------------------------

\ir timesheets-from-records.sql


-- ---------------------------------------------------------------------------
-- Absences: a working day before today on which a worker has no hours in the
-- timesheet is a day away, mostly on sick leave, else on unpaid leave, a
-- business trip or public duties; days away one after another are one absence
-- ---------------------------------------------------------------------------

create temp table demo_away as
select w.id as w_id, d.data
  from demo_w w, demo_day d
 where not d.day_off
   and d.data < current_date
   and not exists (
       select 1 from accounts_dep.h_tabel h
        where h.w_id = w.id and h.year = extract(year from d.data) and h.month = extract(month from d.data)
          and coalesce((array[h.d1, h.d2, h.d3, h.d4, h.d5, h.d6, h.d7, h.d8, h.d9, h.d10, h.d11, h.d12, h.d13, h.d14, h.d15, h.d16,
                              h.d17, h.d18, h.d19, h.d20, h.d21, h.d22, h.d23, h.d24, h.d25, h.d26, h.d27, h.d28, h.d29, h.d30, h.d31])
                             [extract(day from d.data)::integer], 0) > 0);

insert into accounts_dep.absence (w_id, kind, date_from, date_to, note)
select w_id,
       case when pg_temp.rnd('away', w_id::text, min(data)::text) < 0.6 then 19     -- Б
            when pg_temp.rnd('away', w_id::text, min(data)::text) < 0.8 then 16     -- ДО
            when pg_temp.rnd('away', w_id::text, min(data)::text) < 0.95 then 6     -- К
            else 23 end,                                                          -- Г
       min(data), max(data), ''
  from (select w_id, data, data - (row_number() over (partition by w_id order by data))::integer as run
          from demo_away) a
 group by w_id, run
 order by w_id, min(data);

analyze accounts_dep.smena, accounts_dep.h_tabel, accounts_dep.fatigue, accounts_dep.absence, accounts_dep.person, accounts_dep.oper, accounts_dep.norm, accounts_dep.vid_oper, cmn_contractor.person, cmn_classifier.item, cmn_gds_and_srv.gds_and_srv;

-- The demo plant stands for a plant's past, loaded, not entered: its load leaves no trail of
-- changes, so the trail shows what is done with the program from here on.
truncate accounts_dep.trail;
