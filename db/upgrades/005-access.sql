-- needs: superuser
-- Upgrade 5: the database server decides who may do what. An owner role that cannot log in owns
-- every object; a group role per role of the program holds exactly what its windows do; the gate,
-- the single-word logins (their words kept working) and the personal accounts; the functions that
-- write what a save derives; the trail of every change to pay; closed months. Nothing the plant
-- holds is rewritten. See access.sql beside schema.sql.
\ir ../access.sql
