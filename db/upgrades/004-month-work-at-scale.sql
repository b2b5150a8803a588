-- Upgrade 4: a month's work takes what it takes in a plant's first year however many years the
-- database keeps.
--
-- "Расчитать ср.сд." finds the month's average-piecework works by their month and year: without an
-- index it read every work of every year (0.32 s on ten years against 0.16 s on one; with it 0.12 s
-- and 0.10 s).
create index if not exists fatigue_year_month_kind on accounts_dep.fatigue (i_year, i_mnth, id_o);

-- A save finds a worker's timesheet row of a month by worker, month and year. With the worker first
-- in that index, the rows of one month lay spread over each worker's whole history, and the rebuild
-- of a month's hourly-work rows wrote into a thousand scattered pages of it on ten years (25 ms
-- against 17 ms on one year). With the month first they lie side by side (19 ms against 17 ms); every
-- reading by worker names the month and year too.
create index if not exists h_tabel_year_month_w_id on accounts_dep.h_tabel (year, month, w_id);
drop index if exists accounts_dep.h_tabel_w_id_month_year;

-- The server cleans away the rows a rebuild or a change leaves behind, and takes fresh statistics,
-- after a share of each table has changed: a fifth for the cleaning, a tenth for the statistics.
-- On ten years of records that is two years of them, and a month rebuilt a few dozen times is read
-- through ten times its rows until then (on one year, after a few rebuilds). After a fixed count of
-- rows instead, about a month's worth or less, whatever the age of the plant:
alter table accounts_dep.smena set (
    autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 50000,
    autovacuum_vacuum_insert_scale_factor = 0, autovacuum_vacuum_insert_threshold = 50000,
    autovacuum_analyze_scale_factor = 0, autovacuum_analyze_threshold = 50000);
alter table accounts_dep.h_tabel set (
    autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 10000,
    autovacuum_vacuum_insert_scale_factor = 0, autovacuum_vacuum_insert_threshold = 10000,
    autovacuum_analyze_scale_factor = 0, autovacuum_analyze_threshold = 5000);
alter table accounts_dep.fatigue set (
    autovacuum_vacuum_scale_factor = 0, autovacuum_vacuum_threshold = 5000,
    autovacuum_vacuum_insert_scale_factor = 0, autovacuum_vacuum_insert_threshold = 3000,
    autovacuum_analyze_scale_factor = 0, autovacuum_analyze_threshold = 3000);
