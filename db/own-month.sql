-- A worker's month as his account reads it: beside his records and hourly works (the views of
-- saves.sql) the rows his pay-sheet line reads, so that his page sums his month with the pay
-- sheet's own statement: the names and numbers his rows are told by (the pay sheet finds a record's
-- worker by number, an hourly work's by id), his staff card's number and department. Nobody else's.
create or replace view accounts_dep.own_contractors with (security_barrier) as
    select p.id, p.s_code, p.s_caption from cmn_contractor.person p
     where p.id = accounts_dep.my_worker()
        or (p.s_code ~ '^[0-9]{1,9}$' and p.s_code::integer = accounts_dep.my_worker());
create or replace view accounts_dep.own_staff with (security_barrier) as
    select p.id, p.fio, p.tab_no, p.department_id from accounts_dep.person p
     where p.id in (select c.id from accounts_dep.own_contractors c) or p.id = accounts_dep.my_worker();
create or replace view accounts_dep.own_departments with (security_barrier) as
    select d.id, d.name from accounts_dep.department d
     where d.id in (select s.department_id from accounts_dep.own_staff s);
alter view accounts_dep.own_contractors owner to orbis_owner;
alter view accounts_dep.own_staff owner to orbis_owner;
alter view accounts_dep.own_departments owner to orbis_owner;
revoke all on accounts_dep.own_contractors, accounts_dep.own_staff, accounts_dep.own_departments from public;
revoke all on accounts_dep.own_contractors, accounts_dep.own_staff, accounts_dep.own_departments
    from orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse;
grant select on accounts_dep.own_contractors, accounts_dep.own_staff, accounts_dep.own_departments to orbis_worker;
