-- Staff data of the worker card: the personnel number ("Табельный номер"), the department
-- ("Подразделение", from the list the administrator keeps, each with the head who signs its time
-- sheet), the dates of hiring and dismissal. The time sheet Т-13 lists every worker employed on any
-- day of its month, prints his personnel number, and is made per department.
--
-- Loaded by code.sql; everything in it can be run again. The tables and columns are schema.sql's
-- and upgrade 10's, which rewrote nothing a worker had: an existing worker kept his name, position
-- and department text, his personnel number is his id until the administrator sets one, his dates
-- stay empty.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- What a worker's row keeps in step, whoever writes it (the card, the legacy import, a script):
--   the personnel number, his id while none is given;
--   the department and its name in s_staffpos_hl (the column the old program wrote and the
--   workers list still shows): a department chosen gives the name, a name written alone (the
--   legacy import) finds its department;
--   dates of hiring and dismissal are the time sheet's: one that lies in a closed month (or is moved
--   out of one) is refused there with the closed month's message, as any other change of it.
create or replace function accounts_dep.person_staff()
returns trigger
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    new.tab_no := coalesce(nullif(btrim(new.tab_no), ''), new.id::text);
    if tg_op = 'INSERT' or new.department_id is distinct from old.department_id then
        if new.department_id is not null then
            select d.name into new.s_staffpos_hl from accounts_dep.department d where d.id = new.department_id;
        elsif tg_op = 'INSERT' and coalesce(btrim(new.s_staffpos_hl), '') <> '' then
            select d.id into new.department_id from accounts_dep.department d where d.name = btrim(new.s_staffpos_hl);
        elsif tg_op = 'UPDATE' then
            new.s_staffpos_hl := '';
        end if;
    elsif new.s_staffpos_hl is distinct from old.s_staffpos_hl then
        select d.id into new.department_id from accounts_dep.department d where d.name = btrim(new.s_staffpos_hl);
    end if;
    if tg_op = 'INSERT' then
        perform accounts_dep.refuse_closed(array[accounts_dep.month_key(new.hired), accounts_dep.month_key(new.dismissed)]);
    elsif new.hired is distinct from old.hired or new.dismissed is distinct from old.dismissed then
        perform accounts_dep.refuse_closed(array[accounts_dep.month_key(new.hired), accounts_dep.month_key(old.hired),
                                                 accounts_dep.month_key(new.dismissed), accounts_dep.month_key(old.dismissed)]);
    end if;
    return new;
end
$$;
drop trigger if exists person_staff on accounts_dep.person;
create trigger person_staff
    before insert or update on accounts_dep.person
    for each row execute function accounts_dep.person_staff();

-- A department renamed renames it in its workers' rows too.
create or replace function accounts_dep.department_renamed()
returns trigger
language plpgsql
set search_path = pg_catalog, accounts_dep
as $$
begin
    update accounts_dep.person set s_staffpos_hl = new.name where department_id = new.id and s_staffpos_hl is distinct from new.name;
    return null;
end
$$;
drop trigger if exists department_renamed on accounts_dep.department;
create trigger department_renamed
    after update of name on accounts_dep.department
    for each row when (new.name is distinct from old.name)
    execute function accounts_dep.department_renamed();

-- ---------------------------------------------------------------------------------------------
-- Trail and grants: the administrator keeps the departments as the other reference lists
-- ---------------------------------------------------------------------------------------------
select accounts_dep.trail_on('accounts_dep.department', array['id']);
do $$
declare
    groups text := 'orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse';
    r record;
begin
    execute 'grant select on accounts_dep.department to ' || groups;
    grant insert, update, delete on accounts_dep.department to orbis_admin;
    grant usage, update on sequence accounts_dep.department_id_seq to orbis_admin;
    for r in
        select p.oid::regprocedure as obj
          from pg_proc p join pg_namespace n on n.oid = p.pronamespace
         where n.nspname = 'accounts_dep' and p.proname in ('person_staff', 'department_renamed')
    loop
        execute format('alter function %s owner to orbis_owner', r.obj);
        execute format('revoke all on function %s from public', r.obj);
    end loop;
end
$$;
