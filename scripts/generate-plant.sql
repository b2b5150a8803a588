-- Fills a database that holds db/schema.sql (and nothing else yet) with a
-- plant of a given size, for trying the program at plant scale.  Run through
-- scripts/generate-plant, which passes the sizes as psql variables:
--   :workers            workers
--   :items              items (goods rows)
--   :operations         operations (item x kind x product kind)
--   :months             months of records, ending with the current one
--   :records_per_month  piece-work records per month
--
-- Everything is set-based.  Choices that look random come from hashes of the
-- rows' own numbers, so the same sizes on the same day give the same plant.
-- The period holds exactly :months x :records_per_month records, spread
-- evenly over its days (the current month up to today, so it has fewer and
-- the full months a little more than :records_per_month) and over the
-- shifts the way a plant works: most in shift 1, fewer in shifts 2 and 3,
-- some overtime, little at weekends.  Auxiliary and average-piecework
-- works and both families of timesheet rows follow from the records, as the
-- program would keep them.

\set ON_ERROR_STOP on
set client_min_messages = warning;
set datestyle = 'ISO, DMY';
set synchronous_commit = off;
set work_mem = '256MB';
set maintenance_work_mem = '256MB';

do $$
begin
    if exists (select 1 from accounts_dep.person)
       or exists (select 1 from accounts_dep.smena)
       or exists (select 1 from cmn_gds_and_srv.gds_and_srv where id not in (7777, 7778)) then
        raise exception 'В базе уже есть рабочие, изделия или записи смен: генератор заполняет только базу, созданную schema.sql';
    end if;
end
$$;

-- A number in [0, 1) fixed by two integers.
create function pg_temp.h(a bigint, b bigint)
returns double precision
language sql immutable parallel safe
as $$ select (hashint8(a * 1000003 + b)::bigint + 2147483648) / 4294967296.0 $$;


\echo 'Рабочие...'

create temp table g_name (kind text, n integer, v text);
insert into g_name
select 'surname', n, v from unnest(array[
    'Иванов','Петров','Сидоров','Кузнецов','Смирнов','Попов','Васильев','Соколов','Михайлов','Новиков',
    'Фёдоров','Морозов','Волков','Алексеев','Лебедев','Семёнов','Егоров','Павлов','Козлов','Степанов',
    'Николаев','Орлов','Андреев','Макаров','Никитин','Захаров','Зайцев','Соловьёв','Борисов','Яковлев',
    'Григорьев','Романов','Воробьёв','Ёжиков','Тихонов','Белов','Комаров','Крылов','Гусев','Кудрявцев',
    'Баранов','Куликов','Алексин','Беляев','Тарасов','Жуков','Ершов','Шубин','Медведев','Антонов',
    'Ильин','Гаврилов','Фролов','Калинин','Сорокин','Титов','Дмитриев','Карпов','Афанасьев','Власов'
]) with ordinality u(v, n)
union all
select 'male', n, v from unnest(array[
    'Александр','Алексей','Андрей','Антон','Артём','Борис','Вадим','Валерий','Василий','Виктор',
    'Виталий','Владимир','Геннадий','Григорий','Денис','Дмитрий','Евгений','Иван','Игорь','Илья',
    'Кирилл','Константин','Леонид','Максим','Михаил','Николай','Олег','Павел','Пётр','Роман',
    'Сергей','Станислав','Юрий'
]) with ordinality u(v, n)
union all
select 'female', n, v from unnest(array[
    'Анна','Валентина','Галина','Дарья','Екатерина','Елена','Ирина','Людмила','Марина','Надежда',
    'Наталья','Нина','Ольга','Светлана','Татьяна','Юлия','Оксана','Любовь','Вера','Лариса'
]) with ordinality u(v, n)
union all
select 'patronymic', n, v from unnest(array[
    'Александров','Алексеев','Андреев','Борисов','Васильев','Викторов','Владимиров','Геннадьев','Григорьев','Дмитриев',
    'Евгеньев','Иванов','Игорев','Михайлов','Николаев','Олегов','Павлов','Петров','Романов','Сергеев',
    'Степанов','Юрьев','Анатольев','Валерьев','Фёдоров'
]) with ordinality u(v, n);

-- position of each worker: about one in thirty does hourly works only; the
-- others do piece-work in a home shift (45 % shift 1, 30 % shift 2, 25 % 3)
create temp table g_worker as
select n,
       n % 30 = 0 as aux,
       case when n % 30 = 0 then 0
            when (n % 20) < 9 then 1
            when (n % 20) < 15 then 2
            else 3 end as home_shift,
       pg_temp.h(n, 1) < 0.3 as female
  from generate_series(1, :workers) n;

insert into accounts_dep.person (fio, s_staffpos_hl)
select s.v || case when w.female then 'а' else '' end
       || ' ' || f.v
       || ' ' || p.v || case when w.female then 'на' else 'ич' end,
       d.s_caption
  from g_worker w
  join g_name s on s.kind = 'surname'
               and s.n = 1 + floor(60 * pg_temp.h(w.n, 2))::integer
  join g_name f on f.kind = case when w.female then 'female' else 'male' end
               and f.n = 1 + floor(case when w.female then 20 else 33 end * pg_temp.h(w.n, 3))::integer
  join g_name p on p.kind = 'patronymic'
               and p.n = 1 + floor(25 * pg_temp.h(w.n, 4))::integer
  join (select row_number() over (order by id) - 1 as k, count(*) over () as cnt, s_caption
          from cmn_department.department) d
    on d.k = w.n % d.cnt
 order by w.n;

alter table g_worker add column id integer;
update g_worker w
   set id = p.id
  from (select id, row_number() over (order by id) as n from accounts_dep.person) p
 where p.n = w.n;

-- the piece-workers of each shift, numbered inside it; overtime (shift 4)
-- is worked by the workers of shift 1
create temp table g_pool as
select home_shift as pool,
       row_number() over (partition by home_shift order by n) - 1 as k,
       id as w_id
  from g_worker
 where not aux;
create unique index on g_pool (pool, k);
create temp table g_pool_size as
select pool, count(*) as cnt from g_pool group by pool;


\echo 'Номенклатурные группы и изделия...'

create temp table g_group as
with names(n, caption) as (
    select n, v from unnest(array[
        'Кабельные конструкции','Лотки и короба','Шкафы и щиты','Опоры и кронштейны',
        'Крепёж и закладные','Заготовки листовые','Металлоконструкции','Ограждения',
        'Стеллажи','Трубные узлы','Контейнеры','Корпусные детали'
    ]) with ordinality u(v, n)
),
ins as (
    insert into cmn_classifier.item (s_code, s_caption, s_description, b_excluded)
    select (100 + g)::text,
           nm.caption || case when g > 12 then ' (серия ' || ((g - 1) / 12 + 1) || ')' else '' end,
           '',
           0
      from generate_series(1, greatest(6, least(48, :items / 20))) g
      join names nm on nm.n = 1 + (g - 1) % 12
     order by g
    returning id
)
select row_number() over (order by id) - 1 as k, id from ins;

create temp table g_item as
with marks as (
    select i - 1 as k,
           (array['КС','ТП','ЛП','ЩРН','К','ОП','ЗД','СП','УП','ПМ',
                  'ШР','ЛН','КП','ПЛ','ПГ','ЗЛ','ТР','КР','СТ','ОГ'])[1 + (i - 1) % 20]
           || '-' || (10 + (i - 1) / 20 * 5)
           || case when i % 7 = 0 then '/' || (1 + i % 4) else '' end as marka,
           (array[0.01, 0.02, 0.05, 0.1, 0.125, 0.25, 0.5, 1, 2])[1 + floor(9 * pg_temp.h(i, 5))::integer] as massa
      from generate_series(1, :items) i
),
ins as (
    insert into cmn_gds_and_srv.gds_and_srv (s_caption, s_description, id_msm_bs, massa, id_class_item)
    select m.marka, '', 6, m.massa, g.id
      from marks m
      join g_group g on g.k = m.k % (select count(*) from g_group)
     order by m.k
    returning id
)
select row_number() over (order by id) - 1 as k, id from ins;


\echo 'Виды операций, операции и нормативы...'

create temp table g_kind as
with kinds(n, caption, blank, base) as (
    select * from (values
        ( 1, 'Резка',              1,  1.85),
        ( 2, 'Гибка',              1,  2.40),
        ( 3, 'Сварка',             0, 12.50),
        ( 4, 'Сверловка',          0,  1.20),
        ( 5, 'Зачистка',           0,  3.10),
        ( 6, 'Покраска (Краска)',  0,  6.75),
        ( 7, 'Грунтовка',          0,  3.90),
        ( 8, 'Сборка',             0, 18.40),
        ( 9, 'Упаковка',           0,  0.95),
        (10, 'Токарная обработка', 0,  4.60),
        (11, 'Штамповка',          1,  0.85),
        (12, 'Рихтовка',           0,  2.20)
    ) v
),
ins as (
    insert into accounts_dep.vid_oper (vid)
    select caption from kinds order by n
    returning id, vid
)
select k.n - 1 as k, i.id, k.caption, k.blank, k.base
  from ins i join kinds k on k.caption = btrim(i.vid);

-- operation g is done on item (g-1) mod items; an item's operations are
-- different kinds, and beyond twelve per item the same kinds again for the
-- other kind of product
create temp table g_op as
with plan as (
    select g - 1 as k,
           (g - 1) % :items as item_k,
           (g - 1) / :items as round
      from generate_series(1, least(:operations, :items * 24)) g
)
select s.k,
       it.id as i_id,
       kd.id as vid,
       kd.caption = 'Покраска (Краска)' as paint,
       ((kd.blank + s.round / 12) % 2)::smallint as naimen,
       round((kd.base * (0.6 + 1.4 * pg_temp.h(s.k, 6)))::numeric, 2) as price
  from plan s
  join g_item it on it.k = s.item_k
  join g_kind kd on kd.k = (s.item_k * 5 + s.round) % 12;

with ins as (
    insert into accounts_dep.oper (vid, naimen, i_id, cena, cena_new)
    select vid, naimen, i_id, price, price from g_op order by k
    returning id, vid, naimen, i_id
)
select count(*) from ins \gset ops_
alter table g_op add column o_id integer;
update g_op g set o_id = o.id
  from accounts_dep.oper o
 where o.i_id = g.i_id and o.vid = g.vid and o.naimen = g.naimen;
create unique index on g_op (k);

insert into accounts_dep.norm (o_id, norma, prize, price)
select g.o_id,
       100 + 20 * (n - 1),
       (array[0, 10, 15])[n],
       round(g.price * (1 + 0.1 * (n - 1)), 2)
  from g_op g
 cross join lateral generate_series(1, 1 + floor(3 * pg_temp.h(g.k, 7))::integer) n
 order by g.o_id, n;


\echo 'Записи смен...'

-- the plant's records are loaded as they stood, not entered now: the server's triggers of the
-- trail and of closed months on the records, hourly works and timesheets stay out of the load
-- (these tables have no other triggers; the reference data's mirror triggers above ran)
set session_replication_role = replica;

-- days of the months, the current one up to today; today counts as a
-- working day whatever it is. Days off as the production calendar has them:
-- a holiday on a weekday is worked like a Sunday, a Saturday made working
-- like a Friday.
create temp table g_day as
select c.data,
       case when c.data = current_date then 1
            when c.day_off and c.isodow <= 5 then 7
            when not c.day_off and c.isodow >= 6 then 5
            else c.isodow end as dow,
       c.day_off
  from (select d::date as data, extract(isodow from d)::integer as isodow,
               coalesce((select k.kind in ('H', 'O') from accounts_dep.calendar_day k where k.day = d::date),
                        extract(isodow from d) >= 6) as day_off
          from generate_series(date_trunc('month', current_date) - (:months - 1) * interval '1 month',
                               current_date, interval '1 day') d) c;

-- weight of each (date, shift): weekdays all shifts, Saturdays a little of
-- shift 1 and overtime, Sundays a little overtime; the records of the whole
-- period are shared out by weight
create temp table g_slot as
with w as (
    select d.data, d.day_off, s.smena,
           case when d.dow <= 5 then (array[0.42, 0.30, 0.20, 0.08])[s.smena]
                when d.dow = 6 then (array[0.10, 0, 0, 0.06])[s.smena]
                else (array[0, 0, 0, 0.03])[s.smena] end::numeric as weight
      from g_day d
     cross join generate_series(1, 4) s(smena)
),
c as (
    select *,
           sum(weight) over (order by data, smena) as upto,
           sum(weight) over () as total
      from w
     where weight > 0
)
select data, day_off, smena,
       (floor(:months::numeric * :records_per_month * upto / total)
        - floor(:months::numeric * :records_per_month * (upto - weight) / total))::integer as cnt
  from c;

-- record j of a slot goes to worker (j + offset of the day) of the shift's
-- pool, as the worker's nth record of the slot; the hours of the shift
-- (8, or 3 in overtime) are split over the worker's records
create temp table g_rec as
select s.data, s.day_off, s.smena, p.w_id,
       (s.data - date '2000-01-01') * 1000000::bigint + s.smena * 200000 + j as seq,
       j / ps.cnt as nth,
       greatest(1, h.hours / m.recs + case when j / ps.cnt < h.hours % m.recs then 1 else 0 end) as time
  from g_slot s
  join g_pool_size ps on ps.pool = case when s.smena = 4 then 1 else s.smena end
 cross join lateral generate_series(0, s.cnt - 1) j
 cross join lateral (select case when s.smena = 4 then 3 else 8 end as hours) h
 -- how many records of this slot the worker has
 cross join lateral (select s.cnt / ps.cnt
                            + case when j % ps.cnt < s.cnt % ps.cnt then 1 else 0 end as recs) m
  join g_pool p on p.pool = ps.pool
               and p.k = (j + floor(ps.cnt * pg_temp.h(s.data - date '2000-01-01', s.smena))::integer) % ps.cnt;

-- a worker's operations of a day are a walk through the operations from a
-- point fixed by worker and date, so the same operation is not repeated;
-- quantities pay 230..420 roubles an hour at the operation's price
insert into accounts_dep.smena
       (data, smena, w_id, i_id, o_id, kol_vo, brak, cena, time, color, prize, ok, vvod,
        id_doc, id_doc_item, id_gds_use, f_gds_qty_use, id_cons_use, price_day_off, price_shift)
select x.data, x.smena, x.w_id, x.i_id, x.o_id,
       x.kol_vo,
       case when pg_temp.h(x.seq, 11) < 0.08
            then least(x.kol_vo - 1, 1 + floor(3 * pg_temp.h(x.seq, 12))::integer)
            else 0 end,
       -- piece price: doubled on a day off, x1.2 in shift 3, x1.5 in overtime
       round((x.price * case when x.day_off then 2 else 1 end
                      * case x.smena when 3 then 1.2 when 4 then 1.5 else 1 end)::numeric, 4)::float8,
       x.time,
       case when x.paint
            then (array[1, 9003, 7035, 3020, 5015, 9005, 1015, 6005])[1 + floor(8 * pg_temp.h(x.seq, 13))::integer]
            else 0 end,
       0,
       case when x.data = current_date then 'no'
            when x.data >= current_date - 2
                 then case when pg_temp.h(x.seq, 14) < 0.5 then 'ok' else 'no' end
            when pg_temp.h(x.seq, 14) < 0.1 then 'да'
            else 'ok' end,
       least(now()::timestamp,
             x.data + interval '7 hours' + x.smena * interval '4 hours'
                    + floor(90 * pg_temp.h(x.seq, 15)) * interval '1 minute'),
       0, 0, 0, 0, 0, x.day_off, x.smena
  from (
    select r.*, op.i_id, op.o_id, op.price, op.paint,
           greatest(1, round(r.time * (230 + 190 * pg_temp.h(r.seq, 10)) / op.price))::integer as kol_vo
      from g_rec r
      join g_op op
        on op.k = (floor(:ops_count * pg_temp.h(r.w_id, r.data - date '2000-01-01'))::bigint
                   + r.nth) % :ops_count
  ) x
 order by x.data, x.smena, x.seq;


\echo 'Хоз. работы и среднесдельные работы...'

-- the hourly workers: auxiliary works on most working days, a fifth of them
-- at night, and on some Saturdays; piece-workers a few days a month (about
-- one weekday in eight), mostly average-piecework works
create temp table g_fat as
select w.id as id_p, 7777 as id_o, d.data, d.day_off,
       case when pg_temp.h(w.n, d.data - date '2000-01-01' + 500000) < 0.2 then 1 else 0 end as i_night,
       case when d.day_off then 6 else 8 end as cnt,
       pg_temp.h(w.n, d.data - date '2000-01-01' + 600000) as pick
  from g_worker w
  join g_day d on (d.dow <= 5 and pg_temp.h(w.n, d.data - date '2000-01-01') < 0.9)
               or (d.dow = 6 and pg_temp.h(w.n, d.data - date '2000-01-01') < 0.2)
 where w.aux
union all
select w.id,
       case when pg_temp.h(w.n, d.data - date '2000-01-01' + 700000) < 0.7 then 7778 else 7777 end,
       d.data, d.day_off,
       case when w.home_shift = 3 then 1 else 0 end,
       case when pg_temp.h(w.n, d.data - date '2000-01-01' + 700000) < 0.7 then 8 else 4 end,
       pg_temp.h(w.n, d.data - date '2000-01-01' + 600000)
  from g_worker w
  join g_day d on d.dow <= 5 and pg_temp.h(w.n, d.data - date '2000-01-01' + 800000) < 0.12
 where not w.aux;

insert into accounts_dep.fatigue
       (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night)
select g.id, f.id_o, f.id_p, f.data,
       extract(month from f.data)::integer, extract(year from f.data)::integer, 1,
       f.cnt,
       -- the kind's hourly price, doubled on a day off, x1.2 at night
       round((n.price * case when f.day_off then 2 else 1 end
                      * case when f.i_night = 1 then 1.2 else 1 end)::numeric, 2),
       case when f.day_off then 1 else 0 end,
       f.i_night
  from g_fat f
  join g_group g on g.k = floor((select count(*) from g_group) * f.pick)::integer
  join accounts_dep.oper o on o.vid = f.id_o and o.i_id >= 7777
  join accounts_dep.norm n on n.o_id = o.id
 order by f.data, f.id_p;

-- average-piecework hours are paid at the worker's piece earnings per hour
-- of the month, raised for a day off and for the night
create temp table g_earn as
select w_id, extract(year from data)::integer as y, extract(month from data)::integer as m,
       sum((kol_vo - brak) * cena) as earn, sum(time) as hours
  from accounts_dep.smena
 group by 1, 2, 3;

update accounts_dep.fatigue f
   set price = coalesce(case when e.hours = 0 then 0
                             else (e.earn * (1 + f.i_holiday + f.i_night * 0.2) / e.hours)::numeric(20,2) end, 0)
  from g_earn e
 where f.id_o = 7778
   and e.w_id = f.id_p and e.y = f.i_year and e.m = f.i_mnth;
update accounts_dep.fatigue f
   set price = 0
 where f.id_o = 7778
   and not exists (select 1 from g_earn e
                    where e.w_id = f.id_p and e.y = f.i_year and e.m = f.i_mnth);


\echo 'Табели...'

\ir ../db/timesheets-from-records.sql


\echo 'Журнал изменений...'
set session_replication_role = origin;
-- nor is the reference data's load a change anyone made
truncate accounts_dep.trail;

-- the trail of the last three months as the program leaves it: every record entered once by a
-- foreman at a workstation of the shop, and every accepted one accepted once by the warehouse
-- the next morning
insert into accounts_dep.trail (at, login, workstation, client, table_name, row_key, action, after)
select s.vvod, 'orbis_word_foreman', 'ЦЕХ-' || (s.w_id % 7 + 1), ('10.0.0.' || (s.w_id % 7 + 11))::inet,
       'accounts_dep.smena', s.id::text, 'I', to_jsonb(s)
  from accounts_dep.smena s
 where s.data >= (date_trunc('month', current_date) - interval '2 months')::date;
insert into accounts_dep.trail (at, login, workstation, client, table_name, row_key, action, before, after)
select s.data + interval '1 day 8 hours' + (s.id % 3600) * interval '1 second', 'orbis_word_warehouse', 'СКЛАД-1',
       '10.0.0.5'::inet, 'accounts_dep.smena', s.id::text, 'U', jsonb_build_object('ok', 'no'), jsonb_build_object('ok', s.ok)
  from accounts_dep.smena s
 where s.data >= (date_trunc('month', current_date) - interval '2 months')::date and s.ok <> 'no';

\echo 'Статистика...'
analyze accounts_dep.trail, accounts_dep.smena, accounts_dep.h_tabel, accounts_dep.fatigue, accounts_dep.person, accounts_dep.oper, accounts_dep.norm, accounts_dep.vid_oper, cmn_contractor.person, cmn_classifier.item, cmn_gds_and_srv.gds_and_srv;

select (select count(*) from accounts_dep.person)  as "рабочих",
       (select count(*) from cmn_gds_and_srv.gds_and_srv) as "изделий",
       (select count(*) from accounts_dep.oper)    as "операций",
       (select count(*) from accounts_dep.norm)    as "нормативов",
       (select count(*) from accounts_dep.smena)   as "записей смен",
       (select count(*) from accounts_dep.fatigue) as "хоз. работ",
       (select count(*) from accounts_dep.h_tabel) as "строк табеля";
