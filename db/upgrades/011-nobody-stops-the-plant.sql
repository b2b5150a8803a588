-- needs: superuser
-- Upgrade 11: nobody can stop the plant or take over an account. The gate only reads; the build
-- stamp is raised by an administrator's login; the logins are made by a role of their own
-- (orbis_accounts) and the owner of the data makes none; an account belongs to the database that
-- registered it; every login has time and connection limits; no role of the program may take the
-- day cells' advisory locks or LOCK a table; the timesheet's rows are in the trail; a closed month
-- says who closed it as the server saw it. Nothing the plant holds is rewritten.
\ir ../access.sql
\ir ../saves.sql
\ir ../limits.sql
