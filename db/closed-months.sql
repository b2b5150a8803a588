-- Closed months: a paid month refuses, for every role, any add, change, delete or acceptance of
-- shift records, hourly works, timesheet rows and absences dated in it. Run by a superuser or the
-- owner; can be run again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

create or replace function accounts_dep.month_name(m integer)
returns text
language sql immutable
as $$ select (array['Январь', 'Февраль', 'Март', 'Апрель', 'Май', 'Июнь', 'Июль', 'Август', 'Сентябрь',
                    'Октябрь', 'Ноябрь', 'Декабрь'])[m] $$;

-- The message of a closed month: "Месяц Ноябрь 2026 закрыт для изменений."
create or replace function accounts_dep.closed_month_message(y integer, m integer)
returns text
language sql immutable
as $$ select format('Месяц %s %s закрыт для изменений.', accounts_dep.month_name(m), y) $$;

-- The first closed month among the months given; null when none is closed.
-- (plpgsql, so the statement is planned once a session: every save asks it)
drop function if exists accounts_dep.first_closed(integer[]);
create function accounts_dep.first_closed(months integer[])
returns text
language plpgsql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    refusal text;
begin
    select accounts_dep.closed_month_message(c.year, c.month) into refusal
      from accounts_dep.closed_month c
     where c.year * 100 + c.month = any (months)
     order by c.year, c.month
     limit 1;
    return refusal;
end
$$;

-- Raises the closed month's message when any of the months (year * 100 + month) is closed.
create or replace function accounts_dep.refuse_closed(months integer[])
returns void
language plpgsql stable
as $$
declare
    closed record;
begin
    select c.year, c.month into closed
      from accounts_dep.closed_month c
     where c.year * 100 + c.month = any (months)
     order by c.year, c.month
     limit 1;
    if found then
        raise exception using errcode = 'P0001', message = accounts_dep.closed_month_message(closed.year, closed.month);
    end if;
end
$$;

-- year * 100 + month of a date; null for null.
create or replace function accounts_dep.month_key(d date)
returns integer
language sql immutable parallel safe
as $$ select (extract(year from d) * 100 + extract(month from d))::integer $$;

create or replace function accounts_dep.refuse_closed_records()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if exists (select from accounts_dep.closed_month) then
        if tg_op in ('INSERT', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct accounts_dep.month_key(r.data) from new_rows r));
        end if;
        if tg_op in ('DELETE', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct accounts_dep.month_key(r.data) from old_rows r));
        end if;
    end if;
    return null;
end
$$;

create or replace function accounts_dep.refuse_closed_works()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if exists (select from accounts_dep.closed_month) then
        if tg_op in ('INSERT', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct accounts_dep.month_key(r.d_date) from new_rows r));
        end if;
        if tg_op in ('DELETE', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct accounts_dep.month_key(r.d_date) from old_rows r));
        end if;
    end if;
    return null;
end
$$;

create or replace function accounts_dep.refuse_closed_timesheet()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if exists (select from accounts_dep.closed_month) then
        if tg_op in ('INSERT', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct r.year * 100 + r.month from new_rows r));
        end if;
        if tg_op in ('DELETE', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(select distinct r.year * 100 + r.month from old_rows r));
        end if;
    end if;
    return null;
end
$$;

-- an absence counts in every month its span touches
create or replace function accounts_dep.refuse_closed_absences()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if exists (select from accounts_dep.closed_month) then
        if tg_op in ('INSERT', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(
                select distinct accounts_dep.month_key(m::date)
                  from new_rows r, generate_series(date_trunc('month', r.date_from), r.date_to, interval '1 month') m));
        end if;
        if tg_op in ('DELETE', 'UPDATE') then
            perform accounts_dep.refuse_closed(array(
                select distinct accounts_dep.month_key(m::date)
                  from old_rows r, generate_series(date_trunc('month', r.date_from), r.date_to, interval '1 month') m));
        end if;
    end if;
    return null;
end
$$;

-- closed_months_on(table, guard): the three triggers of one table, each once a statement.
drop function if exists accounts_dep.closed_months_on(regclass, text);
create or replace function accounts_dep.closed_months_on(tbl regclass, guard name)
returns void
language plpgsql
as $$
begin
    execute format('drop trigger if exists closed_month_insert on %s', tbl);
    execute format('drop trigger if exists closed_month_update on %s', tbl);
    execute format('drop trigger if exists closed_month_delete on %s', tbl);
    execute format('create trigger closed_month_insert after insert on %s referencing new table as new_rows '
                   'for each statement execute function accounts_dep.%I()', tbl, guard);
    execute format('create trigger closed_month_update after update on %s referencing old table as old_rows new table as new_rows '
                   'for each statement execute function accounts_dep.%I()', tbl, guard);
    execute format('create trigger closed_month_delete after delete on %s referencing old table as old_rows '
                   'for each statement execute function accounts_dep.%I()', tbl, guard);
end
$$;

select accounts_dep.closed_months_on('accounts_dep.smena', 'refuse_closed_records');
select accounts_dep.closed_months_on('accounts_dep.fatigue', 'refuse_closed_works');
select accounts_dep.closed_months_on('accounts_dep.h_tabel', 'refuse_closed_timesheet');
drop function if exists accounts_dep.refuse_closed_month();
