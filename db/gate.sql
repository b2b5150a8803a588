-- What a workstation asks before anyone has logged in: the version gate's row, and the build stamp
-- an administrator's login raises. Run by a superuser or the owner; can be run again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- What the gate reads: the stored build stamp, the decimal separator, the schema's version, and
-- whether the plant keeps single-word login.
create or replace function accounts_dep.gate_state()
returns table (d integer, t integer, delim text, schema_version integer, single_word boolean)
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select v.d, v.t, v.delim::text,
           (select max(version) from accounts_dep.schema_version),
           coalesce((select value <> 'off' from accounts_dep.settings where name = 'single_word_login'), true)
      from (select 1) one
      left join (select * from accounts_dep.ver limit 1) v on true
$$;

-- Raises the stored stamp to a newer build's, the one thing written before login. A stamp later
-- than the server's clock (by a day's leeway) is refused: no build is from the future, and a stamp
-- there would stop every workstation.
create or replace function accounts_dep.raise_build_stamp(bd integer, bt integer)
returns boolean
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    v record;
begin
    if bd > to_char(now() + interval '1 day', 'YYYYMMDD')::integer or bt < 0 or bt >= 86400 then
        raise exception using errcode = '22023', message = 'Метка сборки позже часов сервера: не записана.';
    end if;
    select ctid, d, t into v from accounts_dep.ver limit 1 for update;
    if not found then
        insert into accounts_dep.ver (d, t) values (bd, bt);
        return true;
    end if;
    if coalesce(v.d, 0) < bd or (coalesce(v.d, 0) = bd and coalesce(v.t, 0) < bt) then
        update accounts_dep.ver set d = bd, t = bt where ctid = v.ctid;
        return true;
    end if;
    return false;
end
$$;
