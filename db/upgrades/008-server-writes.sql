-- needs: superuser
-- Upgrade 8: the server decides what is written. Every write of the shift records, the hourly works
-- and the timesheet becomes one call of a server function that prices and checks it (saves.sql);
-- no role writes those tables directly any more; a worker's account reads his own rows through
-- views instead of a row rule on the tables; the trail notes a day marked off by hand; the
-- closed-month guards are static statements. Nothing the plant holds is rewritten.
\ir ../access.sql
\ir ../saves.sql
