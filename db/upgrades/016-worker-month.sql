-- needs: superuser
-- Upgrade 16: a worker's month he can trust, and logins found without case.
-- A record keeps what made its price: the day counted off (x2) and the shift whose factor it
-- carries (3: x1.2, 4: x1.5), written by the save from now on (a kept price keeps its record's).
-- The records of the open months already stored get them where their stored price is exactly
-- the one the save makes of the calendar's day and the record's shift with today's norms and not
-- the other day's; the rest stay without (the page then names no factor). A worker's account reads
-- the rows his pay-sheet line is made of (own-month.sql), so that his page sums his month with the
-- pay sheet's statement. The account functions and the logins find a login typed in another case
-- (the functions and views are code.sql's).
alter table accounts_dep.smena add column if not exists price_day_off boolean, add column if not exists price_shift smallint;
alter table accounts_dep.import_smena add column if not exists price_day_off boolean, add column if not exists price_shift smallint;
-- The price a save made at this version, for the records kept before it (frozen here: the functions
-- of the same names in code.sql may change after this upgrade; these end with the session)
create function pg_temp.round_half_even(x numeric, places integer)
returns numeric
language sql immutable parallel safe
as $$
    select case when abs(x * 10::numeric ^ places - trunc(x * 10::numeric ^ places)) = 0.5
                then (trunc(x * 10::numeric ^ places) + case when trunc(x * 10::numeric ^ places) % 2 = 0 then 0 else sign(x) end)
                     / 10::numeric ^ places
                else round(x, places) end
$$;

create function pg_temp.labor_code_day_off(d date)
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

create function pg_temp.is_day_off(d date)
returns boolean
language plpgsql stable strict
as $$
declare
    kind char(1);
begin
    if not exists (select from accounts_dep.calendar_year y where y.year = extract(year from d)::integer) then
        return pg_temp.labor_code_day_off(d);
    end if;
    select c.kind into kind from accounts_dep.calendar_day c where c.day = d;
    return case when kind is null then extract(isodow from d) >= 6 else kind in ('H', 'O') end;
end
$$;

create function pg_temp.piece_price(operation integer, day_off boolean, shift integer)
returns numeric
language plpgsql stable
as $$
declare
    lowest numeric;
begin
    select min(n.price)::numeric into lowest from accounts_dep.norm n where n.o_id = operation;
    return pg_temp.round_half_even(coalesce(lowest, 0) * case when day_off then 2 else 1 end
                                        * case shift when 3 then 1.2 when 4 then 1.5 else 1 end, 4);
end
$$;

update accounts_dep.smena s
   set price_day_off = c.off, price_shift = s.smena
  from (select s2.id, pg_temp.is_day_off(s2.data) as off,
               pg_temp.piece_price(s2.o_id, pg_temp.is_day_off(s2.data), s2.smena) as this_day,
               pg_temp.piece_price(s2.o_id, not pg_temp.is_day_off(s2.data), s2.smena) as other_day
          from accounts_dep.smena s2
         where s2.price_day_off is null and s2.data is not null and s2.smena between 1 and 4
           and s2.data >= (select coalesce(max(make_date(m.year, m.month, 1) + interval '1 month'), date '1900-01-01')::date
                             from accounts_dep.closed_month m)) c
 where c.id = s.id and c.this_day <> c.other_day and abs(s.cena - c.this_day::double precision) < 1e-9;
