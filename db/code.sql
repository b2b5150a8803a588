-- The server's code, by subject: every function, trigger, view, role and grant of the program, in
-- the order it is loaded. Each file can be run again and makes no table: the tables are
-- schema.sql's (a new database) and the numbered upgrades' (a database in use). schema.sql reads
-- this file after its tables; scripts/upgrade-db reads it again after the numbered upgrades, and
-- whenever these files differ from what the database last got. Run by a superuser.
--
-- A change of a function is made here alone; a new or changed table goes to schema.sql and to a
-- new numbered upgrade.

\ir roles.sql
\ir trail.sql
\ir closed-months.sql
\ir accounts.sql
\ir gate.sql
\ir grants.sql
\ir saves.sql
\ir search.sql
\ir backups.sql
\ir undo.sql
\ir staff.sql
\ir handover.sql
\ir own-month.sql
\ir limits.sql
