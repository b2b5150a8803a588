-- What makes up pay is written by the server: every write a window or a page makes to the shift
-- records (smena), the hourly works (fatigue) and the monthly timesheet (h_tabel) is one call of a
-- function here, run as the owner of those tables. The function takes what the person typed, and
-- the server prices it (from the norms and the production calendar), checks it (the duplicate, the
-- closed month, the worker and the operation still there), writes the row, the day cells it makes
-- up and the trail, in one transaction and one round trip. No role of the program writes the three
-- tables itself: a price, an amount, an acceptance or a bonus sent by a client is never stored.
--
-- Loaded by code.sql after grants.sql; run by a superuser; everything in it can be run again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- ---------------------------------------------------------------------------------------------
-- Numbers and days as the program has always computed them
-- ---------------------------------------------------------------------------------------------

-- Rounded to `places` decimals, a half to the even digit: 12.34565 -> 12.3456, 12.34575 -> 12.3458.
-- (one expression, so the server inlines it where it is used)
drop function if exists accounts_dep.round_half_even(numeric, integer);
create function accounts_dep.round_half_even(x numeric, places integer)
returns numeric
language sql immutable parallel safe
as $$
    select case when abs(x * 10::numeric ^ places - trunc(x * 10::numeric ^ places)) = 0.5
                then (trunc(x * 10::numeric ^ places) + case when trunc(x * 10::numeric ^ places) % 2 = 0 then 0 else sign(x) end)
                     / 10::numeric ^ places
                else round(x, places) end
$$;

-- A day off by the Labour Code alone, for a year the plant has not stored: Saturdays, Sundays, the
-- public holidays (art. 112), and the working day after a holiday that falls on a Saturday or a
-- Sunday (the January ones are moved only by a decree). The program's calendar of such a year
-- (core/Calendar.cpp, laborCodeYear) is the same.
create or replace function accounts_dep.labor_code_day_off(d date)
returns boolean
language plpgsql immutable strict
as $$
declare
    y integer := extract(year from d)::integer;
    holidays date[];
    off date[];
    h date;
    next date;
begin
    holidays := array(select make_date(y, 1, n) from generate_series(1, case when y >= 2013 then 8 else 5 end) n where n <> 7)
                || array[make_date(y, 1, 7), make_date(y, 2, 23), make_date(y, 3, 8), make_date(y, 5, 1), make_date(y, 5, 9),
                         make_date(y, 6, 12), make_date(y, 11, 4)];
    if extract(isodow from d) >= 6 or d = any (holidays) then
        return true;
    end if;
    -- a weekday is off only when a holiday of the week before it fell on a Saturday or a Sunday
    if not exists (select from unnest(holidays) x where x between d - 7 and d - 1 and extract(month from x) <> 1
                                                    and extract(isodow from x) >= 6) then
        return false;
    end if;
    holidays := array(select x from unnest(holidays) x order by x);
    off := holidays;
    foreach h in array holidays loop
        continue when extract(month from h) = 1 or extract(isodow from h) < 6;
        next := h + 1;
        while extract(year from next) = y and (next = any (off) or extract(isodow from next) >= 6) loop
            next := next + 1;
        end loop;
        if extract(year from next) = y then
            off := off || next;
        end if;
    end loop;
    return d = any (off);
end
$$;

-- A day off of the production calendar: the plant's stored year where it has one (holidays and days
-- off moved onto weekdays are off, working days moved onto a weekend and shortened days are not),
-- else the Labour Code's.
drop function if exists accounts_dep.is_day_off(date);
create function accounts_dep.is_day_off(d date)
returns boolean
language plpgsql stable strict
as $$
declare
    kind char(1);
begin
    if not exists (select from accounts_dep.calendar_year y where y.year = extract(year from d)::integer) then
        return accounts_dep.labor_code_day_off(d);
    end if;
    select c.kind into kind from accounts_dep.calendar_day c where c.day = d;
    return case when kind is null then extract(isodow from d) >= 6 else kind in ('H', 'O') end;
end
$$;

-- The piece price of a record: the operation's lowest norm price (0 without norm rows), times 2 on a
-- day off, then times 1.2 in shift 3 or times 1.5 in overtime (shift 4), rounded to 4 decimals, a
-- half to the even digit.
drop function if exists accounts_dep.piece_price(integer, boolean, integer);
create function accounts_dep.piece_price(operation integer, day_off boolean, shift integer)
returns numeric
language plpgsql stable
as $$
declare
    lowest numeric;
begin
    select min(n.price)::numeric into lowest from accounts_dep.norm n where n.o_id = operation;
    return accounts_dep.round_half_even(coalesce(lowest, 0) * case when day_off then 2 else 1 end
                                        * case shift when 3 then 1.2 when 4 then 1.5 else 1 end, 4);
end
$$;

-- The price of one hour of an hourly work: its kind's norm price (the kind's own reserved operation
-- first), doubled on a day off, then times 1.2 at night, exactly, without trailing zeros ("180",
-- "14.844"). Null when the kind has no norm.
drop function if exists accounts_dep.hour_price(integer, boolean, boolean);
create function accounts_dep.hour_price(kind integer, day_off boolean, night boolean)
returns numeric
language plpgsql stable
as $$
declare
    norm numeric;
begin
    select n.price::numeric into norm
      from accounts_dep.norm n join accounts_dep.oper o on o.id = n.o_id
     where o.vid = kind
     order by o.id = kind desc, o.id, n.id
     limit 1;
    return trim_scale(norm * case when day_off then 2 else 1 end * case when night then 1.2 else 1 end);
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Day cells: the monthly timesheet's cell of a worker's day, kept equal to the rows it is made of
-- ---------------------------------------------------------------------------------------------

-- Transaction-scoped locks, taken in one order (month, then worker, shift or kind), so two writers
-- of the same rows never wait for each other in a circle. A save or deletion takes its month's lock
-- shared and its monthly rows' locks; a month's rebuild takes the month's lock alone, and so waits
-- for and holds off every single-cell writer of that month.
create or replace function accounts_dep.lock_shift_cells(workers integer[], shifts integer[], days date[])
returns void
language plpgsql
as $$
declare
    r record;
begin
    for r in select distinct accounts_dep.month_key(d) k from unnest(days) d where d is not null order by 1 loop
        perform pg_advisory_xact_lock_shared(517001, r.k);
    end loop;
    for r in select distinct accounts_dep.month_key(u.d) k, u.w, u.s
               from unnest(workers, shifts, days) u(w, s, d) where u.d is not null order by 1, 2, 3 loop
        perform pg_advisory_xact_lock(517002, hashtext(r.w || '/' || r.s || '/' || r.k));
    end loop;
end
$$;

create or replace function accounts_dep.lock_work_cells(workers numeric[], kinds numeric[], nights integer[], groups numeric[], days date[])
returns void
language plpgsql
as $$
declare
    r record;
begin
    for r in select distinct accounts_dep.month_key(d) k from unnest(days) d where d is not null order by 1 loop
        perform pg_advisory_xact_lock_shared(517003, r.k);
    end loop;
    for r in select distinct accounts_dep.month_key(u.d) k, u.w, u.o, u.n, u.g
               from unnest(workers, kinds, nights, groups, days) u(w, o, n, g, d) where u.d is not null order by 1, 2, 3, 4, 5 loop
        perform pg_advisory_xact_lock(517004, hashtext(r.w || '/' || r.o || '/' || r.n || '/' || r.g || '/' || r.k));
    end loop;
end
$$;

-- The day cell of a shift row becomes the sum of the hours of the worker's records of that date
-- and shift; a day without records is emptied. The row is made when missing and there are hours.
-- A day's hours that do not fit the cell refuse the whole save with a message of their own. (The
-- statements name every day's column, so the server plans them once a session.) Run inside the
-- owner's functions alone, as their owner.
create or replace function accounts_dep.rewrite_shift_cell(w integer, s integer, day date)
returns void
language plpgsql
as $$
declare
    n integer := extract(day from day)::integer;
    m integer := extract(month from day)::integer;
    y integer := extract(year from day)::integer;
    v integer;
begin
    select sum(r.time) into v from accounts_dep.smena r where r.w_id = w and r.smena = s and r.data = day;
    update accounts_dep.h_tabel h
       set d1 = case n when 1 then v else d1 end,
           d2 = case n when 2 then v else d2 end,
           d3 = case n when 3 then v else d3 end,
           d4 = case n when 4 then v else d4 end,
           d5 = case n when 5 then v else d5 end,
           d6 = case n when 6 then v else d6 end,
           d7 = case n when 7 then v else d7 end,
           d8 = case n when 8 then v else d8 end,
           d9 = case n when 9 then v else d9 end,
           d10 = case n when 10 then v else d10 end,
           d11 = case n when 11 then v else d11 end,
           d12 = case n when 12 then v else d12 end,
           d13 = case n when 13 then v else d13 end,
           d14 = case n when 14 then v else d14 end,
           d15 = case n when 15 then v else d15 end,
           d16 = case n when 16 then v else d16 end,
           d17 = case n when 17 then v else d17 end,
           d18 = case n when 18 then v else d18 end,
           d19 = case n when 19 then v else d19 end,
           d20 = case n when 20 then v else d20 end,
           d21 = case n when 21 then v else d21 end,
           d22 = case n when 22 then v else d22 end,
           d23 = case n when 23 then v else d23 end,
           d24 = case n when 24 then v else d24 end,
           d25 = case n when 25 then v else d25 end,
           d26 = case n when 26 then v else d26 end,
           d27 = case n when 27 then v else d27 end,
           d28 = case n when 28 then v else d28 end,
           d29 = case n when 29 then v else d29 end,
           d30 = case n when 30 then v else d30 end,
           d31 = case n when 31 then v else d31 end
     where h.w_id = w and h.smena = s and h.month = m and h.year = y;
    if found or v is null then
        return;
    end if;
    insert into accounts_dep.h_tabel (smena, w_id, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
    values (s, w, m, y, case n when 1 then v end, case n when 2 then v end, case n when 3 then v end, case n when 4 then v end, case n when 5 then v end, case n when 6 then v end, case n when 7 then v end, case n when 8 then v end, case n when 9 then v end, case n when 10 then v end, case n when 11 then v end, case n when 12 then v end, case n when 13 then v end, case n when 14 then v end, case n when 15 then v end, case n when 16 then v end, case n when 17 then v end, case n when 18 then v end, case n when 19 then v end, case n when 20 then v end, case n when 21 then v end, case n when 22 then v end, case n when 23 then v end, case n when 24 then v end, case n when 25 then v end, case n when 26 then v end, case n when 27 then v end, case n when 28 then v end, case n when 29 then v end, case n when 30 then v end, case n when 31 then v end);
exception when numeric_value_out_of_range then
    raise exception using errcode = '22003',
        message = 'Часы рабочего за этот день в сумме не помещаются в табель (не больше 2147483647 ч в клетке дня). Ничего не записано: проверьте часы.';
end
$$;

-- The day cell of an hourly-work row becomes the sum of the hours of the worker's works of that
-- date, kind, day or night and group (0 when none are left).
create or replace function accounts_dep.rewrite_work_cell(w numeric, kind numeric, night integer, grp numeric, day date)
returns void
language plpgsql
as $$
declare
    n integer := extract(day from day)::integer;
    m integer := extract(month from day)::integer;
    y integer := extract(year from day)::integer;
    v integer;
begin
    select coalesce(sum(f.cnt), 0) into v from accounts_dep.fatigue f
     where f.id_p = w and f.id_o = kind and f.i_night = night and f.id_nom = grp and f.d_date = day;
    update accounts_dep.h_tabel h
       set d1 = case n when 1 then v else d1 end,
           d2 = case n when 2 then v else d2 end,
           d3 = case n when 3 then v else d3 end,
           d4 = case n when 4 then v else d4 end,
           d5 = case n when 5 then v else d5 end,
           d6 = case n when 6 then v else d6 end,
           d7 = case n when 7 then v else d7 end,
           d8 = case n when 8 then v else d8 end,
           d9 = case n when 9 then v else d9 end,
           d10 = case n when 10 then v else d10 end,
           d11 = case n when 11 then v else d11 end,
           d12 = case n when 12 then v else d12 end,
           d13 = case n when 13 then v else d13 end,
           d14 = case n when 14 then v else d14 end,
           d15 = case n when 15 then v else d15 end,
           d16 = case n when 16 then v else d16 end,
           d17 = case n when 17 then v else d17 end,
           d18 = case n when 18 then v else d18 end,
           d19 = case n when 19 then v else d19 end,
           d20 = case n when 20 then v else d20 end,
           d21 = case n when 21 then v else d21 end,
           d22 = case n when 22 then v else d22 end,
           d23 = case n when 23 then v else d23 end,
           d24 = case n when 24 then v else d24 end,
           d25 = case n when 25 then v else d25 end,
           d26 = case n when 26 then v else d26 end,
           d27 = case n when 27 then v else d27 end,
           d28 = case n when 28 then v else d28 end,
           d29 = case n when 29 then v else d29 end,
           d30 = case n when 30 then v else d30 end,
           d31 = case n when 31 then v else d31 end
     where h.w_id = w and h.i_type = kind and h.month = m and h.year = y and h.i_night = night and h.id_nom = grp;
    if found or v = 0 then
        return;
    end if;
    insert into accounts_dep.h_tabel (i_type, w_id, month, year, i_night, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
    values (kind, w, m, y, night, grp, case n when 1 then v end, case n when 2 then v end, case n when 3 then v end, case n when 4 then v end, case n when 5 then v end, case n when 6 then v end, case n when 7 then v end, case n when 8 then v end, case n when 9 then v end, case n when 10 then v end, case n when 11 then v end, case n when 12 then v end, case n when 13 then v end, case n when 14 then v end, case n when 15 then v end, case n when 16 then v end, case n when 17 then v end, case n when 18 then v end, case n when 19 then v end, case n when 20 then v end, case n when 21 then v end, case n when 22 then v end, case n when 23 then v end, case n when 24 then v end, case n when 25 then v end, case n when 26 then v end, case n when 27 then v end, case n when 28 then v end, case n when 29 then v end, case n when 30 then v end, case n when 31 then v end);
exception when numeric_value_out_of_range then
    raise exception using errcode = '22003',
        message = 'Часы рабочего за этот день в сумме не помещаются в табель (не больше 2147483647 ч в клетке дня). Ничего не записано: проверьте часы.';
end
$$;

-- A save holds the worker (the enterprise person of that id or of that number in its code), the
-- operation or the group it names until its transaction ends; false when it is gone. Called inside
-- the owner's save functions (saves.sql).
create or replace function accounts_dep.hold_worker(w integer)
returns boolean
language plpgsql
as $$
declare
    by_id boolean;
begin
    perform 1 from cmn_contractor.person p where p.id = w for key share;
    by_id := found;
    -- the number in the code through its index (saves.sql), the same expression
    perform 1 from cmn_contractor.person p
     where (case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end) = w and p.id <> w
       for key share;
    return by_id or found;
end
$$;

create or replace function accounts_dep.hold_operation(o integer)
returns boolean
language plpgsql
as $$
begin
    perform 1 from accounts_dep.oper where id = o for key share;
    return found;
end
$$;

create or replace function accounts_dep.hold_group(g numeric)
returns boolean
language plpgsql
as $$
begin
    perform 1 from cmn_classifier.item where id = g for key share;
    return found;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Shift records
-- ---------------------------------------------------------------------------------------------

-- The server's note on the trail rows a save has just written of one row (those after `mark`): a
-- day marked off by hand. Written by the owner's functions alone, after their writes.
drop function if exists accounts_dep.note_for_trail(text);
create or replace function accounts_dep.note_in_trail(mark bigint, tbl text, key text, note text)
returns void
language sql
as $$
    update accounts_dep.trail t set note = concat_ws('; ', t.note, $4)
     where t.id > $1 and t.table_name = $2 and t.row_key = $3
$$;

-- Whether the person logged in (not the owner these functions run as) is in the group.
create or replace function accounts_dep.person_is(grp text)
returns boolean
language sql stable
set search_path = pg_catalog
as $$ select pg_has_role(session_user, grp, 'MEMBER') $$;

-- The most pieces one record may carry: the plant's setting "records.max_pieces" when it holds a
-- whole number above 0, else 100000 (core/ShiftRecord.h, kDefaultMaxPieces). A typing slip of a few
-- extra digits is refused at the save, and no month of records can overflow the sums of pay.
create or replace function accounts_dep.max_pieces()
returns integer
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select coalesce((select btrim(s.value)::integer from accounts_dep.settings s
                      where s.name = 'records.max_pieces' and btrim(s.value) ~ '^0*[1-9][0-9]{0,8}$'), 100000)
$$;

-- Adds (record_id 0), changes (record_id > 0, the administrator's) or copies (a new record whose
-- price_of names the record copied) one piece-work record as the record dialog and the shop-floor
-- page save it. What is typed: the worker, the operation, the quantity, the rejects, the hours, the
-- colour (null when none was typed: 0, but a paint operation asks for one), the date and the shift
-- (1-3, 4 overtime), and the work window's "Выходной"
-- as it stood (null where there is none: the calendar's day off). The server takes the operation's
-- item, prices the record (a change or a copy keeps the price of the record named by price_of while
-- its operation stays, as the dialog keeps it; otherwise piece_price), refuses a duplicate and a
-- closed month, writes the record (a new one not accepted, without a bonus or links; a change keeps
-- its acceptance), the day cell it joins and the one it left. Answers the outcome ('saved',
-- 'duplicate', 'gone' for a change of a record deleted meanwhile, 'missing' for a paint operation
-- without a colour), its message, the price stored and the record's id.
-- A new record may carry the id its sender made for it (client_id; the shop-floor page makes one
-- per record): sent again, whether its first answer was lost on the way or it waited in a tablet's
-- outbox, it is not saved twice; the answer is 'already', "уже записано", with the price and id of
-- the record as it was stored, whatever the month or the duplicate check would say by now.
-- (before upgrade 14 it took no client_id: that signature goes, so a call names one function)
drop function if exists accounts_dep.save_shift_record(integer, integer, integer, integer, integer, integer, integer, integer, date, integer, boolean);
create or replace function accounts_dep.save_shift_record(
    record_id integer, price_of integer, worker integer, operation integer, quantity integer, rejects integer,
    hours integer, colour integer, day date, shift integer, day_off boolean, client_id uuid default null)
returns table (outcome text, message text, price double precision, id integer)
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
#variable_conflict use_column
declare
    was_worker integer;
    was_shift integer;
    was_day date;
    item integer;
    calendar_off boolean;
    off boolean;
    priced numeric;
    kept_price double precision;
    kept_operation integer;
    kept_off boolean;
    kept_shift smallint;
    saved integer;
    note text;
    mark bigint;
begin
    -- sent before: the record as it was stored (a change of a record carries no id of its own)
    if client_id is not null and coalesce(record_id, 0) = 0 then
        return query select 'already'::text, 'уже записано'::text, s.cena, s.id from accounts_dep.smena s where s.client_id = save_shift_record.client_id;
        if found then return; end if;
    end if;
    if worker is null or operation is null or quantity is null or rejects is null or hours is null or day is null then
        raise exception using errcode = '22023', message = 'Все поля должны быть заполнены!';
    end if;
    if shift is null or shift not between 1 and 4 then
        raise exception using errcode = '22023', message = 'Неверная смена: ' || coalesce(shift::text, 'не указана') || '.';
    end if;
    -- the entry dialog's and the page's own checks, in their words: a forged request is refused too
    if quantity < 1 or quantity > accounts_dep.max_pieces() then
        raise exception using errcode = '22023', message = format('Кол-во — от 1 до %s штук.', accounts_dep.max_pieces());
    end if;
    if rejects < 0 or rejects > quantity then
        raise exception using errcode = '22023', message = 'Брак — от 0 и не больше количества.';
    end if;
    if hours < 0 or hours > 24 then
        raise exception using errcode = '22023', message = 'Время — от 0 до 24 часов.';
    end if;
    record_id := coalesce(record_id, 0);
    -- work not done yet is not recorded: a day after today is refused, but for a change that keeps
    -- the record's own date (a record brought dated ahead by the import can still be mended)
    if day > current_date and (record_id = 0 or day is distinct from (select s.data from accounts_dep.smena s where s.id = record_id)) then
        raise exception using errcode = '22023',
            message = format('Дата %s ещё не наступила: записывают сделанное сегодня или раньше.', to_char(day, 'DD.MM.YYYY'));
    end if;
    if record_id > 0 and not accounts_dep.person_is('orbis_admin') then
        raise exception using errcode = '42501', message = 'Изменять записи смен может только администратор.';
    end if;
    -- the record changed is held till the end: the cell it stands in cannot move meanwhile
    if record_id > 0 then
        select s.w_id, s.smena, s.data into was_worker, was_shift, was_day from accounts_dep.smena s where s.id = record_id for update;
        if not found then
            return query select 'gone'::text, 'Этой позиции уже нет: её удалили на другом рабочем месте.'::text, null::double precision, record_id;
            return;
        end if;
    end if;
    perform accounts_dep.refuse_closed(array[accounts_dep.month_key(day), accounts_dep.month_key(was_day)]);
    perform accounts_dep.lock_shift_cells(array[worker, was_worker], array[shift, was_shift], array[day, was_day]);
    -- the same record sent twice at once: the second waited above for the first one's cell, and finds it now
    if client_id is not null and record_id = 0 then
        return query select 'already'::text, 'уже записано'::text, s.cena, s.id from accounts_dep.smena s where s.client_id = save_shift_record.client_id;
        if found then return; end if;
    end if;
    if not accounts_dep.hold_worker(worker) then
        raise exception using errcode = 'P0002', message = 'Этого работника уже нет: его удалили на другом рабочем месте. Выберите работника заново.';
    end if;
    select o.i_id into item from accounts_dep.oper o where o.id = operation for key share;
    if not found then
        raise exception using errcode = 'P0002', message = 'Этой операции уже нет: её удалили на другом рабочем месте. Выберите операцию заново.';
    end if;
    -- no colour typed: a paint operation (its text names "КРАСКА") asks for one, any other takes 0
    if colour is null then
        if exists (select from accounts_dep.oper o join accounts_dep.izdel i on i.id = o.i_id join accounts_dep.vid_oper v on v.id = o.vid
                    where o.id = operation
                      and upper(btrim(i.marka) || '; ' || btrim(v.vid) || '; '
                                || case when o.naimen = 0 then 'Готовая продукция' else 'Заготовки' end) like '%КРАСКА%') then
            return query select 'missing'::text, 'Все поля должны быть заполнены!'::text, null::double precision, null::integer;
            return;
        end if;
        colour := 0;
    end if;
    if exists (select from accounts_dep.smena s
                where s.w_id = worker and s.o_id = operation and s.i_id = item and s.data = day and s.smena = shift
                  and s.color = colour and s.id <> record_id) then
        return query select 'duplicate'::text, 'Позиция с такими параметрами уже заведена!'::text, null::double precision, null::integer;
        return;
    end if;

    calendar_off := accounts_dep.is_day_off(day);
    off := coalesce(day_off, calendar_off);
    if coalesce(price_of, 0) > 0 then
        select s.cena, s.o_id, s.price_day_off, s.price_shift into kept_price, kept_operation, kept_off, kept_shift
          from accounts_dep.smena s where s.id = price_of;
    end if;
    -- the record keeps what made its price (the day off, the shift's factor), a kept price its own
    if kept_operation = operation then
        priced := kept_price::numeric;
    else
        priced := accounts_dep.piece_price(operation, off, shift);
        kept_off := off;
        kept_shift := shift;
    end if;
    note := case when off and not calendar_off then 'день отмечен выходным вручную'
                 when calendar_off and not off then 'выходной снят вручную' end;
    if note is not null then
        select max(t.id) into mark from accounts_dep.trail t;
    end if;
    if record_id > 0 then
        update accounts_dep.smena s
           set w_id = worker, i_id = item, o_id = operation, cena = priced, kol_vo = quantity, brak = rejects, data = day,
               smena = shift, color = colour, time = hours, vvod = current_date, prize = 0, id_doc = 0, id_doc_item = 0,
               f_gds_qty_use = 0, id_gds_use = 0, id_cons_use = 0, price_day_off = kept_off, price_shift = kept_shift
         where s.id = record_id;
        saved := record_id;
    else
        insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok, prize,
                                        id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use, price_day_off, price_shift, client_id)
        values (worker, item, operation, priced, quantity, rejects, day, shift, colour, hours, current_date, 'no', 0, 0, 0, 0, 0, 0,
                kept_off, kept_shift, save_shift_record.client_id)
        returning smena.id into saved;
    end if;
    if note is not null then
        perform accounts_dep.note_in_trail(coalesce(mark, 0), 'accounts_dep.smena', saved::text, note);
    end if;
    perform accounts_dep.rewrite_shift_cell(worker, shift, day);
    if was_worker is not null and (was_worker, was_shift, was_day) is distinct from (worker, shift, day) then
        perform accounts_dep.rewrite_shift_cell(was_worker, was_shift, was_day);
    end if;
    return query select 'saved'::text, null::text, priced::double precision, saved;
end
$$;

-- Deletes a record (the administrator's) and empties or rewrites its day cell. False when it was
-- already gone. A foreman takes back a record of his own just saved ("Отменить" on the shop-floor
-- page): one he added himself (the trail's insertion under his login) within the last two minutes,
-- neither accepted nor changed since; the deletion is in the trail as any other.
create or replace function accounts_dep.delete_shift_record(record_id integer)
returns boolean
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    was record;
begin
    select s.w_id, s.smena, s.data, s.ok into was from accounts_dep.smena s where s.id = record_id for update;
    if not found then
        return false;
    end if;
    if not accounts_dep.person_is('orbis_admin')
       and not (btrim(was.ok) not in ('ok', 'да')
                and exists (select from accounts_dep.trail t
                             where t.table_name = 'accounts_dep.smena' and t.row_key = record_id::text and t.action = 'I'
                               and t.login = session_user and t.at > clock_timestamp() - interval '2 minutes')
                and not exists (select from accounts_dep.trail t
                                 where t.table_name = 'accounts_dep.smena' and t.row_key = record_id::text and t.action = 'U')) then
        raise exception using errcode = '42501',
            message = 'Отменить можно только свою непринятую запись в первые две минуты после сохранения. Удаляет записи администратор.';
    end if;
    perform accounts_dep.refuse_closed(array[accounts_dep.month_key(was.data)]);
    perform accounts_dep.lock_shift_cells(array[was.w_id], array[was.smena], array[was.data]);
    delete from accounts_dep.smena s where s.id = record_id;
    perform accounts_dep.rewrite_shift_cell(was.w_id, was.smena, was.data);
    return true;
end
$$;

-- Accepts a record ('ok') or withdraws its acceptance ('no'): the warehouse's and the
-- administrator's. False when the record is gone.
create or replace function accounts_dep.accept_shift_record(record_id integer, accepted boolean)
returns boolean
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    update accounts_dep.smena s set ok = case when accepted then 'ok' else 'no' end where s.id = record_id;
    return found;
end
$$;

-- The records of an item go with it (the reference window's deletion, the administrator's), and the
-- day cells they stood in are rewritten. Answers the number of records deleted.
create or replace function accounts_dep.delete_item_records(item integer)
returns bigint
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    gone bigint;
    workers integer[];
    shifts integer[];
    days date[];
    c record;
begin
    with d as (delete from accounts_dep.smena s where s.i_id = item returning s.w_id, s.smena, s.data)
    select count(*), array_agg(d.w_id), array_agg(d.smena), array_agg(d.data) into gone, workers, shifts, days from d;
    perform accounts_dep.lock_shift_cells(workers, shifts, days);
    for c in select distinct u.w, u.s, u.d from unnest(workers, shifts, days) u(w, s, d) where u.w is not null and u.d is not null order by u.d, u.w, u.s loop
        perform accounts_dep.rewrite_shift_cell(c.w, c.s, c.d);
    end loop;
    return gone;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- Hourly works
-- ---------------------------------------------------------------------------------------------

-- Adds (work_id 0) or changes one hourly work as the entry dialog saves it: the worker, the
-- nomenclature group, the kind (7777 auxiliary, 7778 average piecework), the hours, night or day,
-- the journal's "Выходной" as it stood (null: the calendar's), its date and shift. A changed work
-- keeps its date, month, year, shift and its day or night. The server prices the hour (hour_price)
-- and writes the work with the day cell it joins and, for a change, the one it left. Answers the
-- outcome ('saved', 'gone'), its message, the price of the hour stored and the work's id.
create or replace function accounts_dep.save_hourly_work(
    work_id integer, worker integer, grp integer, kind integer, hours integer, night boolean, day_off boolean, day date, shift integer)
returns table (outcome text, message text, price numeric, id integer)
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
#variable_conflict use_column
declare
    was_worker numeric;
    was_kind numeric;
    was_night integer;
    was_group numeric;
    was_day date;
    calendar_off boolean;
    off boolean;
    priced numeric;
    saved integer;
    note text;
    mark bigint;
    n integer := case when night then 1 else 0 end;
begin
    if coalesce(worker, 0) = 0 or coalesce(grp, 0) = 0 or kind is null then
        raise exception using errcode = '22023', message = 'Все поля должны быть заполнены!';
    end if;
    if kind not in (7777, 7778) then
        raise exception using errcode = '22023', message = 'Нет такого вида работ: ' || kind || '.';
    end if;
    if hours is null or hours < 1 then
        raise exception using errcode = '22023', message = 'Нужно завести количество!';
    end if;
    work_id := coalesce(work_id, 0);
    if work_id > 0 then
        select f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date into was_worker, was_kind, was_night, was_group, was_day
          from accounts_dep.fatigue f where f.id = work_id for update;
        if not found then
            return query select 'gone'::text, 'Этой работы уже нет в журнале.'::text, null::numeric, work_id;
            return;
        end if;
        -- a change keeps the work's date and its day or night
        day := coalesce(was_day, day);
        was_day := day;
        n := coalesce(was_night, 0);
    end if;
    if day is null then
        raise exception using errcode = '22023', message = 'Все поля должны быть заполнены!';
    end if;
    perform accounts_dep.refuse_closed(array[accounts_dep.month_key(day)]);
    perform accounts_dep.lock_work_cells(array[worker, was_worker], array[kind, was_kind], array[n, was_night],
                                         array[grp, was_group], array[day, was_day]);
    if not accounts_dep.hold_worker(worker) then
        raise exception using errcode = 'P0002', message = 'Этого работника уже нет: его удалили на другом рабочем месте. Выберите работника заново.';
    end if;
    if not accounts_dep.hold_group(grp) then
        raise exception using errcode = 'P0002', message = 'Этой номенклатурной группы уже нет: её удалили на другом рабочем месте. Выберите группу заново.';
    end if;
    calendar_off := accounts_dep.is_day_off(day);
    off := coalesce(day_off, calendar_off);
    priced := accounts_dep.hour_price(kind, off, n = 1);
    if priced is null then
        raise exception using errcode = '22023', message = 'У этого вида работ нет расценки часа.';
    end if;
    note := case when off and not calendar_off then 'день отмечен выходным вручную'
                 when calendar_off and not off then 'выходной снят вручную' end;
    if note is not null then
        select max(t.id) into mark from accounts_dep.trail t;
    end if;
    if work_id > 0 then
        update accounts_dep.fatigue f
           set id_nom = grp, id_o = kind, id_p = worker, cnt = hours, price = priced, i_holiday = case when off then 1 else 0 end, i_night = n
         where f.id = work_id;
        saved := work_id;
    else
        insert into accounts_dep.fatigue (id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night)
        values (grp, kind, worker, day, extract(month from day), extract(year from day), coalesce(shift, 1), hours, priced,
                case when off then 1 else 0 end, n)
        returning fatigue.id into saved;
    end if;
    if note is not null then
        perform accounts_dep.note_in_trail(coalesce(mark, 0), 'accounts_dep.fatigue', saved::text, note);
    end if;
    perform accounts_dep.rewrite_work_cell(worker, kind, n, grp, day);
    if was_worker is not null and (was_worker, was_kind, was_night, was_group) is distinct from (worker::numeric, kind::numeric, n, grp::numeric) then
        perform accounts_dep.rewrite_work_cell(was_worker, was_kind, was_night, was_group, day);
    end if;
    return query select 'saved'::text, null::text, priced, saved;
end
$$;

-- Deletes an hourly work and rewrites its day cell (0 when no hours are left that day). False when
-- it was already gone.
create or replace function accounts_dep.delete_hourly_work(work_id integer)
returns boolean
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    was record;
begin
    select f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date into was from accounts_dep.fatigue f where f.id = work_id for update;
    if not found then
        return false;
    end if;
    perform accounts_dep.refuse_closed(array[accounts_dep.month_key(was.d_date)]);
    perform accounts_dep.lock_work_cells(array[was.id_p], array[was.id_o], array[was.i_night], array[was.id_nom], array[was.d_date]);
    delete from accounts_dep.fatigue f where f.id = work_id;
    if was.d_date is not null then
        perform accounts_dep.rewrite_work_cell(was.id_p, was.id_o, was.i_night, was.id_nom, was.d_date);
    end if;
    return true;
end
$$;

-- Gives every average-piecework work of the month (7778) the worker's piece earnings of the month
-- per hour, raised for the work's day off (+100 %) and night (+20 %), rounded to 2 decimals; 0 when
-- the worker has no records or no hours. December's period runs to 1 January. Answers the number of
-- works priced. Compiling it to machine code would take longer than running it.
create or replace function accounts_dep.compute_average_prices(m integer, y integer)
returns bigint
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
set jit = off
as $$
declare
    first date := make_date(y, m, 1);
    priced bigint;
begin
    perform accounts_dep.refuse_closed(array[y * 100 + m]);
    update accounts_dep.fatigue f
       set price = coalesce((select case when coalesce(sum(s.time), 0)::numeric(20,2) = 0 then 0
                                         else coalesce(sum((s.kol_vo - s.brak) * (s.cena + s.cena * f.i_holiday + s.cena * f.i_night * 0.2)) / sum(time), 0)::numeric(20,2) end
                               from accounts_dep.smena s, accounts_dep.person p
                              where s.data < (first + interval '1 month')::date and s.data >= first and p.id = s.w_id and p.id = f.id_p
                              group by p.id), 0)
     where f.i_mnth = m and f.i_year = y and f.id_o = 7778;
    get diagnostics priced = row_count;
    return priced;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- The month's timesheet rebuilt from the records and works (the administrator's timesheet windows)
-- ---------------------------------------------------------------------------------------------

-- The month's shift rows (smena 1-4) anew: a row per worker and shift with records in the month,
-- each day cell the sum of that date's hours; a day without records stays empty, and a worker whose
-- records of a shift carry no hours at all gets no row for it. Rows of other months and the hourly
-- works' rows stay. Answers the rows written.
create or replace function accounts_dep.rebuild_shift_rows(m integer, y integer)
returns bigint
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
set jit = off
as $$
declare
    first date := make_date(y, m, 1);
    written bigint;
begin
    perform pg_advisory_xact_lock(517001, y * 100 + m);
    delete from accounts_dep.h_tabel h where h.smena > 0 and h.month = m and h.year = y;
    insert into accounts_dep.h_tabel (smena, w_id, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16,
                                      d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
    select r.smena, r.w_id, m, y,
           sum(r.time) filter (where r.n = 0), sum(r.time) filter (where r.n = 1), sum(r.time) filter (where r.n = 2),
           sum(r.time) filter (where r.n = 3), sum(r.time) filter (where r.n = 4), sum(r.time) filter (where r.n = 5),
           sum(r.time) filter (where r.n = 6), sum(r.time) filter (where r.n = 7), sum(r.time) filter (where r.n = 8),
           sum(r.time) filter (where r.n = 9), sum(r.time) filter (where r.n = 10), sum(r.time) filter (where r.n = 11),
           sum(r.time) filter (where r.n = 12), sum(r.time) filter (where r.n = 13), sum(r.time) filter (where r.n = 14),
           sum(r.time) filter (where r.n = 15), sum(r.time) filter (where r.n = 16), sum(r.time) filter (where r.n = 17),
           sum(r.time) filter (where r.n = 18), sum(r.time) filter (where r.n = 19), sum(r.time) filter (where r.n = 20),
           sum(r.time) filter (where r.n = 21), sum(r.time) filter (where r.n = 22), sum(r.time) filter (where r.n = 23),
           sum(r.time) filter (where r.n = 24), sum(r.time) filter (where r.n = 25), sum(r.time) filter (where r.n = 26),
           sum(r.time) filter (where r.n = 27), sum(r.time) filter (where r.n = 28), sum(r.time) filter (where r.n = 29),
           sum(r.time) filter (where r.n = 30)
      from (select s.smena, s.w_id, s.time, s.data - first as n
              from accounts_dep.smena s
             where s.data >= first and s.data < (first + interval '1 month')::date and s.smena > 0 and s.w_id is not null) r
     group by r.smena, r.w_id
    having count(r.time) > 0;
    get diagnostics written = row_count;
    return written;
end
$$;

-- The month's rows of hourly works (smena 0) anew: one per worker, kind, day or night and group,
-- each day cell the hours of that day's works. Shift rows are never touched.
create or replace function accounts_dep.rebuild_work_rows(m integer, y integer)
returns bigint
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
set jit = off
as $$
declare
    first date := make_date(y, m, 1);
    written bigint;
begin
    perform pg_advisory_xact_lock(517003, y * 100 + m);
    delete from accounts_dep.h_tabel h where h.smena = 0 and h.month = m and h.year = y;
    insert into accounts_dep.h_tabel (i_type, w_id, i_night, month, year, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13,
                                      d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
    select r.id_o, r.id_p, r.i_night, m, y, r.id_nom,
           sum(r.cnt) filter (where r.n = 0), sum(r.cnt) filter (where r.n = 1), sum(r.cnt) filter (where r.n = 2),
           sum(r.cnt) filter (where r.n = 3), sum(r.cnt) filter (where r.n = 4), sum(r.cnt) filter (where r.n = 5),
           sum(r.cnt) filter (where r.n = 6), sum(r.cnt) filter (where r.n = 7), sum(r.cnt) filter (where r.n = 8),
           sum(r.cnt) filter (where r.n = 9), sum(r.cnt) filter (where r.n = 10), sum(r.cnt) filter (where r.n = 11),
           sum(r.cnt) filter (where r.n = 12), sum(r.cnt) filter (where r.n = 13), sum(r.cnt) filter (where r.n = 14),
           sum(r.cnt) filter (where r.n = 15), sum(r.cnt) filter (where r.n = 16), sum(r.cnt) filter (where r.n = 17),
           sum(r.cnt) filter (where r.n = 18), sum(r.cnt) filter (where r.n = 19), sum(r.cnt) filter (where r.n = 20),
           sum(r.cnt) filter (where r.n = 21), sum(r.cnt) filter (where r.n = 22), sum(r.cnt) filter (where r.n = 23),
           sum(r.cnt) filter (where r.n = 24), sum(r.cnt) filter (where r.n = 25), sum(r.cnt) filter (where r.n = 26),
           sum(r.cnt) filter (where r.n = 27), sum(r.cnt) filter (where r.n = 28), sum(r.cnt) filter (where r.n = 29),
           sum(r.cnt) filter (where r.n = 30)
      from (select f.id_o, f.id_p, f.i_night, f.id_nom, f.cnt, f.d_date - first as n
              from accounts_dep.fatigue f
             where f.d_date >= first and f.d_date < (first + interval '1 month')::date) r
     group by r.id_p, r.id_o, r.i_night, r.id_nom;
    get diagnostics written = row_count;
    return written;
end
$$;

-- The cells of the month the timesheet check found unlike their sources, each rewritten from them
-- (a missing monthly row made): [{"work": false, "worker": 5, "shift": 1, "day": 12}, {"work": true,
-- "worker": 5, "kind": 7777, "night": 0, "group": 3, "day": 12}, ...]. Takes the month's locks of
-- both families first, so no save and no rebuild of the month runs meanwhile; a cell named that is
-- right already is written as it is. Answers the cells rewritten.
create or replace function accounts_dep.repair_timesheet_cells(m integer, y integer, cells jsonb)
returns integer
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    c record;
    n integer := 0;
begin
    perform pg_advisory_xact_lock(517001, y * 100 + m);
    perform pg_advisory_xact_lock(517003, y * 100 + m);
    for c in select * from jsonb_to_recordset(cells) as x(work boolean, worker numeric, shift integer, kind numeric, night integer,
                                                          "group" numeric, day integer)
    loop
        if c.work then
            perform accounts_dep.rewrite_work_cell(c.worker, c.kind, c.night, c."group", make_date(y, m, c.day));
        else
            perform accounts_dep.rewrite_shift_cell(c.worker::integer, c.shift, make_date(y, m, c.day));
        end if;
        n := n + 1;
    end loop;
    return n;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- The legacy import: the administrator copies the legacy records and timesheet rows into staging
-- tables of their own shape (COPY, row by row where the server refuses one), then this function
-- puts them in place of the program's in the same transaction: all of it, or nothing.
-- ---------------------------------------------------------------------------------------------

-- Empties the staging tables before the copy, but for the rows of the program the import keeps (keys
-- of 0 and below): a legacy row bringing one of their keys is refused at its own row.
create or replace function accounts_dep.import_begin()
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    truncate accounts_dep.import_smena, accounts_dep.import_h_tabel;
    insert into accounts_dep.import_h_tabel (id, w_id, month, year, smena, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
    select id, w_id, month, year, smena, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31 from accounts_dep.h_tabel where id <= 0;
    insert into accounts_dep.import_smena (id, w_id, i_id, o_id, kol_vo, brak, smena, cena, color, ok, data, time, vvod)
    select id, w_id, i_id, o_id, kol_vo, brak, smena, cena, color, ok, data, time, vvod from accounts_dep.smena where id <= 0;
end
$$;

-- The copied rows take the place of the program's records and timesheet rows (those with keys of 0
-- and below stay), and the keys drawn next come after every copied one. Answers the
-- records and rows put in place.
create or replace function accounts_dep.import_apply(out records bigint, out timesheet_rows bigint)
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    -- the columns the legacy tables bring; the others take their defaults, as a copy into the table gave them
    delete from accounts_dep.h_tabel where id > 0;
    insert into accounts_dep.h_tabel (id, w_id, month, year, smena, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
    select id, w_id, month, year, smena, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31 from accounts_dep.import_h_tabel i
     where not exists (select from accounts_dep.h_tabel h where h.id = i.id);
    get diagnostics timesheet_rows = row_count;
    delete from accounts_dep.smena where id > 0;
    insert into accounts_dep.smena (id, w_id, i_id, o_id, kol_vo, brak, smena, cena, color, ok, data, time, vvod)
    select id, w_id, i_id, o_id, kol_vo, brak, smena, cena, color, ok, data, time, vvod from accounts_dep.import_smena i
     where not exists (select from accounts_dep.smena s where s.id = i.id);
    get diagnostics records = row_count;
    perform setval('accounts_dep.h_tabel_id_seq', m::bigint) from (select max(id) m from accounts_dep.h_tabel) s where m > 0;
    perform setval('accounts_dep.smena_id_seq', m::bigint) from (select max(id) m from accounts_dep.smena) s where m > 0;
    truncate accounts_dep.import_smena, accounts_dep.import_h_tabel;
end
$$;

-- ---------------------------------------------------------------------------------------------
-- A worker's account reads his own records and hourly works through these views alone; the tables
-- themselves carry no row rule, so no other role's statement is planned any differently.
-- ---------------------------------------------------------------------------------------------
-- the timesheet's rows are in the trail as the records and works are: a cell a save rewrites, a
-- month a rebuild writes anew
select accounts_dep.trail_on('accounts_dep.h_tabel', array['id']);

create or replace view accounts_dep.own_records with (security_barrier) as
    select s.* from accounts_dep.smena s where s.w_id = accounts_dep.my_worker();
create or replace view accounts_dep.own_hourly_works with (security_barrier) as
    select f.* from accounts_dep.fatigue f where f.id_p = accounts_dep.my_worker();
alter view accounts_dep.own_records owner to orbis_owner;
alter view accounts_dep.own_hourly_works owner to orbis_owner;

-- ---------------------------------------------------------------------------------------------
-- Grants: the three tables are read by every role of the office and written by the functions above
-- alone; each role may call what its windows do.
-- ---------------------------------------------------------------------------------------------
do $$
declare
    groups text := 'orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse';
    f text;
begin
    execute 'revoke insert, update, delete, truncate on accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel from ' || groups;
    execute 'revoke usage, update on sequence accounts_dep.smena_id_seq, accounts_dep.fatigue_id_seq, accounts_dep.h_tabel_id_seq from ' || groups;
    revoke all on accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel from orbis_worker;
    grant select on accounts_dep.own_records, accounts_dep.own_hourly_works to orbis_worker;
    execute 'revoke all on accounts_dep.import_smena, accounts_dep.import_h_tabel from ' || groups;
    grant insert, select on accounts_dep.import_smena, accounts_dep.import_h_tabel to orbis_admin;
    -- the functions every save runs inside are the owner's alone
    foreach f in array array['accounts_dep.rewrite_shift_cell(integer, integer, date)',
                             'accounts_dep.rewrite_work_cell(numeric, numeric, integer, numeric, date)',
                             'accounts_dep.lock_shift_cells(integer[], integer[], date[])',
                             'accounts_dep.lock_work_cells(numeric[], numeric[], integer[], numeric[], date[])',
                             'accounts_dep.note_in_trail(bigint, text, text, text)', 'accounts_dep.hold_worker(integer)',
                             'accounts_dep.hold_operation(integer)', 'accounts_dep.hold_group(numeric)'] loop
        execute 'revoke all on function ' || f || ' from public, ' || groups;
    end loop;
    execute 'grant execute on function accounts_dep.is_day_off(date), accounts_dep.labor_code_day_off(date),'
            ' accounts_dep.round_half_even(numeric, integer), accounts_dep.piece_price(integer, boolean, integer),'
            ' accounts_dep.hour_price(integer, boolean, boolean), accounts_dep.month_key(date), accounts_dep.max_pieces() to ' || groups;
    grant execute on function accounts_dep.save_shift_record(integer, integer, integer, integer, integer, integer, integer, integer, date, integer, boolean, uuid)
        to orbis_admin, orbis_foreman;
    grant execute on function accounts_dep.delete_shift_record(integer) to orbis_foreman;
    grant execute on function accounts_dep.delete_shift_record(integer), accounts_dep.delete_item_records(integer),
        accounts_dep.rebuild_shift_rows(integer, integer), accounts_dep.rebuild_work_rows(integer, integer),
        accounts_dep.repair_timesheet_cells(integer, integer, jsonb),
        accounts_dep.import_begin(), accounts_dep.import_apply() to orbis_admin;
    grant execute on function accounts_dep.accept_shift_record(integer, boolean) to orbis_admin, orbis_warehouse;
    execute 'grant execute on function accounts_dep.save_hourly_work(integer, integer, integer, integer, integer, boolean, boolean, date, integer),'
            ' accounts_dep.delete_hourly_work(integer), accounts_dep.compute_average_prices(integer, integer) to ' || groups;
end
$$;

-- every function here is the owner's and runs as it; PUBLIC calls none of them
do $$
declare
    r record;
begin
    for r in
        select p.oid::regprocedure as obj
          from pg_proc p join pg_namespace n on n.oid = p.pronamespace
         where n.nspname = 'accounts_dep' and p.proowner <> 'orbis_owner'::regrole
    loop
        execute format('alter function %s owner to orbis_owner', r.obj);
        execute format('revoke all on function %s from public', r.obj);
    end loop;
end
$$;
