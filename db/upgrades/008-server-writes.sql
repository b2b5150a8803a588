-- needs: superuser
-- Upgrade 8: the server decides what is written. Every write of the shift records, the hourly works
-- and the timesheet becomes one call of a server function that prices and checks it (saves.sql);
-- no role writes those tables directly any more; a worker's account reads his own rows through
-- views instead of a row rule on the tables; the trail notes a day marked off by hand; the
-- closed-month guards are static statements. Nothing the plant holds is rewritten.
-- (the functions are code.sql's; here the index a save finds its worker by, and the legacy import's
-- staging tables)
-- The number in a person's code, the other way a save names its worker (accounts_dep.hold_worker)
create index if not exists person_code_number on cmn_contractor.person
    ((case when s_code ~ '^[0-9]{1,9}$' then s_code::integer end));
-- (unlogged: what they hold is copied again after a crash; their key refuses a doubled legacy id
-- at the row that doubles it, as the tables themselves did)
create unlogged table if not exists accounts_dep.import_smena (like accounts_dep.smena, primary key (id));
create unlogged table if not exists accounts_dep.import_h_tabel (like accounts_dep.h_tabel, primary key (id));
