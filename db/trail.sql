-- The trail of changes the server writes: the triggers that write it, which tables are trailed, one
-- record's history and the change log as the windows read them. Run by a superuser or the owner;
-- can be run again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- The row's key as the trail writes it: the trigger's arguments name its columns.
create or replace function accounts_dep.trail_key(j jsonb, keys text[])
returns text
language sql immutable
as $$ select array_to_string(array(select j ->> k from unnest(keys) k), '/') $$;

-- Insertions and deletions, one statement at a time (a whole import in one insert into the trail).
create or replace function accounts_dep.trail_statement()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    tbl text := tg_table_schema || '.' || tg_table_name;
begin
    if tg_op = 'INSERT' then
        insert into accounts_dep.trail (table_name, row_key, action, after)
        select tbl, case when tg_nargs = 1 then j ->> tg_argv[0] else accounts_dep.trail_key(j, tg_argv) end, 'I', j
          from (select to_jsonb(r) j from new_rows r) s;
    else
        insert into accounts_dep.trail (table_name, row_key, action, before)
        select tbl, case when tg_nargs = 1 then j ->> tg_argv[0] else accounts_dep.trail_key(j, tg_argv) end, 'D', j
          from (select to_jsonb(r) j from old_rows r) s;
    end if;
    return null;
end
$$;

-- Changes, row by row: the columns that changed, before and after (a key changed too).
create or replace function accounts_dep.trail_change()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    o jsonb := to_jsonb(old);
    n jsonb := to_jsonb(new);
    b jsonb;
    a jsonb;
begin
    select jsonb_object_agg(e.key, e.value) into b from jsonb_each(o) e where n -> e.key is distinct from e.value;
    if b is null then
        return null;   -- written as it was
    end if;
    select jsonb_object_agg(e.key, e.value) into a from jsonb_each(n) e where o -> e.key is distinct from e.value;
    insert into accounts_dep.trail (table_name, row_key, action, before, after)
    values (tg_table_schema || '.' || tg_table_name, case when tg_nargs = 1 then o ->> tg_argv[0] else accounts_dep.trail_key(o, tg_argv) end, 'U', b, a);
    return null;
end
$$;

-- trail_on(table, key columns): the three triggers of one table.
create or replace function accounts_dep.trail_on(tbl regclass, keys text[])
returns void
language plpgsql
as $$
declare
    args text := array_to_string(array(select quote_literal(k) from unnest(keys) k), ', ');
begin
    execute format('drop trigger if exists trail_insert on %s', tbl);
    execute format('drop trigger if exists trail_update on %s', tbl);
    execute format('drop trigger if exists trail_delete on %s', tbl);
    execute format('create trigger trail_insert after insert on %s referencing new table as new_rows '
                   'for each statement execute function accounts_dep.trail_statement(%s)', tbl, args);
    execute format('create trigger trail_update after update on %s '
                   'for each row execute function accounts_dep.trail_change(%s)', tbl, args);
    execute format('create trigger trail_delete after delete on %s referencing old table as old_rows '
                   'for each statement execute function accounts_dep.trail_statement(%s)', tbl, args);
end
$$;

-- One record's history, for "История записи" of any role: who entered it, who changed what, who
-- accepted it or withdrew the acceptance, when.
drop function if exists accounts_dep.record_history(text, text);
create function accounts_dep.record_history(tbl text, key text)
returns table (id bigint, at timestamptz, login text, workstation text, client inet, table_name text, row_key text, action char(1),
               before jsonb, after jsonb, note text)
language plpgsql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    admin boolean := pg_has_role(session_user, 'orbis_admin', 'MEMBER');
begin
    -- who is which worker, and the accounts' own history, are the administrator's to read; the
    -- others see who changed a row and from which workstation, not from which address
    if tbl in ('accounts_dep.account', 'accounts_dep.worker_account') and not admin then
        raise exception using errcode = '42501', message = 'Историю учётных записей смотрит только администратор.';
    end if;
    return query
    select t.id, t.at, t.login, t.workstation, case when admin then t.client end, t.table_name, t.row_key, t.action, t.before, t.after, t.note
      from accounts_dep.trail t
     where t.table_name = tbl and t.row_key = key
     order by t.at, t.id;
end
$$;

-- The change log as the windows read it: the administrator's whole, the others' without the
-- accounts' and the bindings' rows and without the addresses the changes came from.
create or replace view accounts_dep.change_log with (security_barrier) as
select t.id, t.at, t.login, t.workstation,
       case when pg_has_role(session_user, 'orbis_admin', 'MEMBER') then t.client end as client,
       t.table_name, t.row_key, t.action, t.before, t.after, t.note
  from accounts_dep.trail t
 where pg_has_role(session_user, 'orbis_admin', 'MEMBER')
    or t.table_name not in ('accounts_dep.account', 'accounts_dep.worker_account');
alter view accounts_dep.change_log owner to orbis_owner;

-- What is trailed
select accounts_dep.trail_on('accounts_dep.smena', array['id']);
select accounts_dep.trail_on('accounts_dep.fatigue', array['id']);
select accounts_dep.trail_on('accounts_dep.norm', array['id']);
select accounts_dep.trail_on('accounts_dep.oper', array['id']);
select accounts_dep.trail_on('accounts_dep.vid_oper', array['id']);
select accounts_dep.trail_on('accounts_dep.person', array['id']);
select accounts_dep.trail_on('cmn_gds_and_srv.gds_and_srv', array['id']);
select accounts_dep.trail_on('cmn_classifier.item', array['id']);
select accounts_dep.trail_on('accounts_dep.calendar_year', array['year']);
select accounts_dep.trail_on('accounts_dep.calendar_day', array['day']);
select accounts_dep.trail_on('accounts_dep.settings', array['name']);
select accounts_dep.trail_on('accounts_dep.ver', array['d', 't']);
select accounts_dep.trail_on('accounts_dep.account', array['login']);
select accounts_dep.trail_on('accounts_dep.closed_month', array['year', 'month']);
