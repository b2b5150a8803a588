-- The month-end as payroll takes it: the time sheets Т-13 issued ("Выдать") with the figures as
-- issued, primary and corrective; and the hand-over files for payroll ("Передача в расчёт"), each
-- recorded with who made it, when and the file's checksum. Both are pay data: written by the owner's
-- functions below alone, in the trail; a time sheet is issued only in an open month (a closed one
-- stands as issued; reopened, it gets a corrective one), a hand-over only of a closed month.
--
-- Loaded by code.sql after staff.sql; everything in it can be run again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- ---------------------------------------------------------------------------------------------
-- Hours of a worker's month as the time sheet lays them: each shift's hours from its start by the
-- plant's clock (core/ShiftClock), so a shift running past midnight of the month's last day leaves
-- its last hours to the next month, and one from the last day before the month brings its last
-- hours into it. The figures of a time sheet issued are checked against these.
-- ---------------------------------------------------------------------------------------------

-- A shift's start in minutes from midnight by the clock kept in the settings ("shifts.N.start",
-- "shifts.N.end"), as the program reads it: the shipped clock where the shift was never set (08:00,
-- 16:00, 00:00, overtime none), none where its start or end is not a time.
create or replace function accounts_dep.shift_start(s integer)
returns integer
language sql stable
set search_path = pg_catalog, accounts_dep
as $$
    with kept as (
        select max(value) filter (where name = 'shifts.' || s || '.start') as st,
               max(value) filter (where name = 'shifts.' || s || '.end') as en,
               count(*) as n
          from accounts_dep.settings
         where name in ('shifts.' || s || '.start', 'shifts.' || s || '.end')
    ), parsed as (
        select n,
               case when btrim(st) ~ '^[0-9]{1,2}:[0-9]{2}$' then split_part(btrim(st), ':', 1)::integer * 60 + split_part(btrim(st), ':', 2)::integer end as a,
               case when btrim(st) ~ '^[0-9]{1,2}:[0-9]{2}$' then split_part(btrim(st), ':', 2)::integer end as am,
               case when btrim(en) ~ '^[0-9]{1,2}:[0-9]{2}$' then split_part(btrim(en), ':', 1)::integer * 60 + split_part(btrim(en), ':', 2)::integer end as b,
               case when btrim(en) ~ '^[0-9]{1,2}:[0-9]{2}$' then split_part(btrim(en), ':', 2)::integer end as bm
          from kept
    )
    select case when n = 0 then (array[480, 960, 0, null])[s]
                when a is not null and b is not null and am < 60 and bm < 60 and a <= 1440 and b <= 1440 then a
           end
      from parsed
$$;

-- Every worker's minutes of the month (w_id as the timesheet rows name him).
create or replace function accounts_dep.t13_month_minutes(y integer, m integer)
returns table (w_id integer, minutes bigint)
language sql stable
set search_path = pg_catalog, accounts_dep
as $$
    with bounds as (
        select make_date(y, m, 1) as first,
               extract(day from make_date(y, m, 1) + interval '1 month' - interval '1 day')::integer as n
    ), clock as (
        select s, accounts_dep.shift_start(s) as st from generate_series(1, 4) s
    ), cells as (
        -- the month's cells, and the last day before it as day 0
        select h.w_id, h.smena, x.d::integer as d, x.v
          from accounts_dep.h_tabel h, bounds b,
               lateral unnest(array[h.d1, h.d2, h.d3, h.d4, h.d5, h.d6, h.d7, h.d8, h.d9, h.d10, h.d11, h.d12, h.d13, h.d14, h.d15,
                                    h.d16, h.d17, h.d18, h.d19, h.d20, h.d21, h.d22, h.d23, h.d24, h.d25, h.d26, h.d27, h.d28,
                                    h.d29, h.d30, h.d31]) with ordinality x(v, d)
         where h.year = y and h.month = m and x.v is not null and x.d <= b.n
        union all
        select h.w_id, h.smena, 0, x.v
          from accounts_dep.h_tabel h, bounds b,
               lateral unnest(array[h.d1, h.d2, h.d3, h.d4, h.d5, h.d6, h.d7, h.d8, h.d9, h.d10, h.d11, h.d12, h.d13, h.d14, h.d15,
                                    h.d16, h.d17, h.d18, h.d19, h.d20, h.d21, h.d22, h.d23, h.d24, h.d25, h.d26, h.d27, h.d28,
                                    h.d29, h.d30, h.d31]) with ordinality x(v, d)
         where h.year = extract(year from b.first - 1) and h.month = extract(month from b.first - 1)
           and x.d = extract(day from b.first - 1) and x.v is not null and h.smena between 1 and 4
    )
    select c.w_id,
           sum(case when k.st is null then case when c.d = 0 then 0 else c.v * 60 end
                    when c.d = 0 then greatest(0, k.st + c.v * 60 - 1440)
                    else least(k.st + c.v * 60, 1440 * (b.n - c.d + 1)) - k.st end)::bigint
      from cells c cross join bounds b
      left join clock k on k.s = c.smena
     group by c.w_id
$$;

-- The worker of the person's row a timesheet row's w_id names: the person whose code is that
-- number, else the person of that id (as the time sheet and the reports find him).
create or replace function accounts_dep.worker_person(w integer)
returns integer
language sql stable
set search_path = pg_catalog, accounts_dep
as $$
    select coalesce((select p.id from cmn_contractor.person p
                      where (case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end) = w
                      order by p.id limit 1),
                    (select p.id from cmn_contractor.person p where p.id = w))
$$;

-- ---------------------------------------------------------------------------------------------
-- Time sheets issued
-- ---------------------------------------------------------------------------------------------

-- Issues the month's time sheet of a department (null: the workers of no department) as the
-- administrator printed it: number, date and the lines, the figures as printed. The first of a
-- month and department is the primary one, every later one corrective, numbered on. Refused with
-- nothing written: in a closed month, for a number the year has used, when a worker's hours differ
-- from the timesheet the server keeps, or when a worker of the department with hours is missing.
create or replace function accounts_dep.issue_timesheet(y integer, m integer, dep integer, doc_number text, doc_day date, issued jsonb)
returns table (id integer, correction integer, issued_at timestamptz)
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
#variable_conflict use_column
declare
    n integer;
    dep_name text := '';
    bad record;
    taken record;
    saved record;
begin
    if not accounts_dep.person_is('orbis_admin') then
        raise exception using errcode = '42501', message = 'Выдавать табель Т-13 может только администратор.';
    end if;
    if y is null or m is null or m not between 1 and 12 or doc_day is null or issued is null or jsonb_typeof(issued) <> 'array' then
        raise exception using errcode = '22023', message = 'Все поля должны быть заполнены!';
    end if;
    doc_number := btrim(coalesce(doc_number, ''));
    if doc_number = '' or length(doc_number) > 20 then
        raise exception using errcode = '22023', message = 'Номер документа: от 1 до 20 знаков.';
    end if;
    perform accounts_dep.refuse_closed(array[y * 100 + m]);
    if dep is not null then
        select d.name into dep_name from accounts_dep.department d where d.id = dep;
        if not found then
            raise exception using errcode = 'P0002', message = 'Этого подразделения уже нет: его удалили на другом рабочем месте.';
        end if;
    end if;
    -- one issuer of a month's department at a time, so corrections count on without a gap
    perform pg_advisory_xact_lock(517010, hashtext(y || '/' || m || '/' || coalesce(dep, 0)));
    select t.number, t.department, t.year, t.month into taken
      from accounts_dep.issued_timesheet t
     where extract(year from t.doc_date) = extract(year from doc_day) and t.number = doc_number;
    if found then
        raise exception using errcode = '23505',
            message = format('Табель № %s уже выдан в %s г. (%s, %s %s): выберите другой номер.', doc_number, extract(year from doc_day),
                             coalesce(nullif(taken.department, ''), 'без подразделения'), lower(accounts_dep.month_name(taken.month)), taken.year);
    end if;
    -- the hours issued are the timesheet's, worker by worker
    select l.w, l.minutes as issued_minutes, coalesce(t.minutes, 0) as kept, l.name into bad
      from jsonb_to_recordset(issued) l(w integer, minutes bigint, name text)
      left join accounts_dep.t13_month_minutes(y, m) t on t.w_id = l.w
     where l.minutes is distinct from coalesce(t.minutes, 0)
     limit 1;
    if found then
        raise exception using errcode = '22023',
            message = format('Табель расходится с табелем программы: у работника %s %s мин., в табеле программы %s мин. Прочитайте табель заново и выдайте его снова.',
                             coalesce(nullif(bad.name, ''), bad.w::text), coalesce(bad.issued_minutes::text, '—'), bad.kept);
    end if;
    select t.w_id, coalesce(p.fio, t.w_id::text) as fio into bad
      from accounts_dep.t13_month_minutes(y, m) t
      left join accounts_dep.person p on p.id = accounts_dep.worker_person(t.w_id)
     where t.minutes > 0 and p.department_id is not distinct from dep
       and not exists (select from jsonb_array_elements(issued) e where (e ->> 'w')::integer = t.w_id)
     limit 1;
    if found then
        raise exception using errcode = '22023',
            message = format('В табеле нет работника %s, у которого есть часы за месяц. Прочитайте табель заново и выдайте его снова.', bad.fio);
    end if;
    select coalesce(max(t.correction) + 1, 0) into n
      from accounts_dep.issued_timesheet t
     where t.year = y and t.month = m and t.department_id is not distinct from dep;
    insert into accounts_dep.issued_timesheet (year, month, department_id, department, number, doc_date, correction, lines)
    values (y, m, dep, dep_name, doc_number, doc_day, n, issued)
    returning issued_timesheet.id, issued_timesheet.correction, issued_timesheet.issued_at into saved;
    return query select saved.id, saved.correction, saved.issued_at;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Hand-overs to payroll
-- ---------------------------------------------------------------------------------------------

-- Records a hand-over file made of a closed month. The first of a month is the primary one; one made
-- after the month was reopened (and closed again) since the last is corrective, numbered on;
-- another one while the month stayed closed repeats the last. Refused with nothing written for an
-- open month and for a month without a time sheet issued.
create or replace function accounts_dep.record_handover(y integer, m integer, name text, format text, digest text,
                                                        rows_written integer, hours_total numeric, amount_total numeric)
returns table (id integer, kind text, correction integer, made_at timestamptz)
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
#variable_conflict use_column
declare
    closed timestamptz;
    last record;
    k text;
    n integer;
    saved record;
begin
    if not accounts_dep.person_is('orbis_admin') then
        raise exception using errcode = '42501', message = 'Передавать месяц в расчёт может только администратор.';
    end if;
    if y is null or m is null or m not between 1 and 12 or coalesce(btrim(name), '') = '' or rows_written is null
       or hours_total is null or amount_total is null then
        raise exception using errcode = '22023', message = 'Все поля должны быть заполнены!';
    end if;
    perform pg_advisory_xact_lock(517011, y * 100 + m);
    select c.closed_at into closed from accounts_dep.closed_month c where c.year = y and c.month = m for key share;
    if not found then
        raise exception using errcode = 'P0001',
            message = format('Передать в расчёт можно только закрытый месяц: закройте %s %s («Сервис → Закрытие месяца»).',
                             accounts_dep.month_name(m), y);
    end if;
    if not exists (select from accounts_dep.issued_timesheet t where t.year = y and t.month = m) then
        raise exception using errcode = 'P0001',
            message = format('За %s %s не выдан табель Т-13: сначала выдайте его («Табель → Табель Т-13», «Выдать»).',
                             lower(accounts_dep.month_name(m)), y);
    end if;
    select h.made_at, h.correction into last
      from accounts_dep.payroll_handover h where h.year = y and h.month = m order by h.made_at desc, h.id desc limit 1;
    if not found then
        k := 'primary';
        n := 0;
    elsif closed > last.made_at then
        k := 'corrective';
        n := (select max(h.correction) + 1 from accounts_dep.payroll_handover h where h.year = y and h.month = m);
    else
        k := 'repeat';
        n := last.correction;
    end if;
    insert into accounts_dep.payroll_handover (year, month, kind, correction, file_name, file_format, checksum, row_count, hours, amount)
    values (y, m, k, n, btrim(name), format, lower(digest), rows_written, hours_total, amount_total)
    returning payroll_handover.id, payroll_handover.kind, payroll_handover.correction, payroll_handover.made_at into saved;
    return query select saved.id, saved.kind::text, saved.correction, saved.made_at;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Trail and grants: read by the administrator and the planner, written by the functions alone
-- ---------------------------------------------------------------------------------------------
select accounts_dep.trail_on('accounts_dep.issued_timesheet', array['id']);
select accounts_dep.trail_on('accounts_dep.payroll_handover', array['id']);
do $$
declare
    groups text := 'orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse';
    r record;
begin
    execute 'revoke all on accounts_dep.issued_timesheet, accounts_dep.payroll_handover from ' || groups;
    grant select on accounts_dep.issued_timesheet, accounts_dep.payroll_handover to orbis_admin, orbis_analyst;
    for r in
        select p.oid::regprocedure as obj
          from pg_proc p join pg_namespace n on n.oid = p.pronamespace
         where n.nspname = 'accounts_dep'
           and p.proname in ('shift_start', 'worker_person', 't13_month_minutes', 'issue_timesheet', 'record_handover')
    loop
        execute format('alter function %s owner to orbis_owner', r.obj);
        execute format('revoke all on function %s from public', r.obj);
    end loop;
    execute 'grant execute on function accounts_dep.shift_start(integer), accounts_dep.t13_month_minutes(integer, integer) to ' || groups;
    grant execute on function accounts_dep.issue_timesheet(integer, integer, integer, text, date, jsonb),
        accounts_dep.record_handover(integer, integer, text, text, text, integer, numeric, numeric) to orbis_admin;
end
$$;
