-- needs: superuser
-- Upgrade 16: a worker's month he can trust, and logins found without case.
-- A record keeps what made its price: the day counted off (x2) and the shift whose factor it
-- carries (3: x1.2, 4: x1.5), written by the save from now on (a kept price keeps its record's).
-- The records of the open months already stored get them where their stored price is exactly
-- the one the save makes of the calendar's day and the record's shift with today's norms and not
-- the other day's; the rest stay without (the page then names no factor). A worker's account reads
-- the rows his pay-sheet line is made of (own-month.sql), so that his page sums his month with the
-- pay sheet's statement. The account functions and the logins find a login typed in another case.
alter table accounts_dep.smena add column if not exists price_day_off boolean, add column if not exists price_shift smallint;
alter table accounts_dep.import_smena add column if not exists price_day_off boolean, add column if not exists price_shift smallint;
update accounts_dep.smena s
   set price_day_off = c.off, price_shift = s.smena
  from (select s2.id, accounts_dep.is_day_off(s2.data) as off,
               accounts_dep.piece_price(s2.o_id, accounts_dep.is_day_off(s2.data), s2.smena) as this_day,
               accounts_dep.piece_price(s2.o_id, not accounts_dep.is_day_off(s2.data), s2.smena) as other_day
          from accounts_dep.smena s2
         where s2.price_day_off is null and s2.data is not null and s2.smena between 1 and 4
           and s2.data >= (select coalesce(max(make_date(m.year, m.month, 1) + interval '1 month'), date '1900-01-01')::date
                             from accounts_dep.closed_month m)) c
 where c.id = s.id and c.this_day <> c.other_day and abs(s.cena - c.this_day::double precision) < 1e-9;
\ir ../access.sql
\ir ../saves.sql
\ir ../own-month.sql
\ir ../limits.sql
