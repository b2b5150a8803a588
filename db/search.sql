-- What the search boxes of the shop-floor page compare, and what a worker usually makes of an
-- operation in one record. Loaded by code.sql; every statement here may run again.

-- A text as the search boxes compare it: lower case, ё as е, the Latin letters that look like
-- Cyrillic ones as those ("KC-12" typed in Latin is "кс12"), without spaces, hyphens, dots and the
-- like ("КС 12", "кс-12" and "кс12" are one). Both the text searched and what is typed go through
-- it; the letters are mapped one by one, so the database's locale plays no part.
create or replace function accounts_dep.search_key(t text)
returns text
language sql immutable strict parallel safe
set search_path = pg_catalog
as $$
    select regexp_replace(
        translate(t,
                  'АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯёABCEHKMOPTXYabcehkmoptxy',
                  'абвгдеежзийклмнопрстуфхцчшщъыьэюяеавсенкмортхуавсенкмортху'),
        '[^0-9a-zа-я]', '', 'g')
$$;

-- What a search box's text asks for: the key of each word typed (split at spaces) as a LIKE
-- pattern ("Иванов И." is '%иванов%', '%и%'); none for an empty text. The keys hold letters and
-- digits alone, so nothing in them is a wildcard.
create or replace function accounts_dep.search_patterns(typed text)
returns text[]
language sql immutable parallel safe
set search_path = pg_catalog
as $$
    select coalesce(array_agg('%' || accounts_dep.search_key(w) || '%'), '{}')
      from regexp_split_to_table(coalesce(typed, ''), '\s+') w
     where accounts_dep.search_key(w) <> ''
$$;

-- Whether every word typed is somewhere in the text, each compared by its key: "Иванов И." finds
-- "Иванов Иван Петрович", "кс 12 сбор" finds "КС-12 Сборка". An empty text typed finds everything.
-- (the patterns are made once a statement, the text's key once a row: a plant's every worker is
-- asked at each key typed)
create or replace function accounts_dep.search_matches(typed text, searched text)
returns boolean
language sql immutable parallel safe
as $$
    select accounts_dep.search_key(searched) like all (accounts_dep.search_patterns(typed))
$$;

-- A personnel number as typed or stored, without its leading zeros: "029" and "29" are one. Null
-- for a text that is not a number.
create or replace function accounts_dep.personnel_number_key(t text)
returns text
language sql immutable parallel safe
set search_path = pg_catalog
as $$
    select case when btrim(t) ~ '^[0-9]+$' then coalesce(nullif(ltrim(btrim(t), '0'), ''), '0') end
$$;

-- The pieces the worker usually puts in one record of the operation: the median of his last ten
-- records of it, whatever their date; null with fewer than three (no habit to compare with). The
-- record dialog and the shop-floor page ask before saving ten times as many; the save itself takes
-- any quantity within the plant's limit.
create or replace function accounts_dep.usual_pieces(worker integer, operation integer)
returns integer
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select case when count(*) >= 3 then round(percentile_cont(0.5) within group (order by r.kol_vo))::integer end
      from (select s.kol_vo from accounts_dep.smena s
             where s.w_id = worker and s.o_id = operation and s.kol_vo > 0
             order by s.data desc, s.id desc limit 10) r
$$;

alter function accounts_dep.search_key(text) owner to orbis_owner;
alter function accounts_dep.search_patterns(text) owner to orbis_owner;
alter function accounts_dep.search_matches(text, text) owner to orbis_owner;
alter function accounts_dep.personnel_number_key(text) owner to orbis_owner;
alter function accounts_dep.usual_pieces(integer, integer) owner to orbis_owner;
revoke all on function accounts_dep.usual_pieces(integer, integer) from public;
grant execute on function accounts_dep.usual_pieces(integer, integer) to orbis_admin, orbis_analyst, orbis_foreman, orbis_warehouse;
