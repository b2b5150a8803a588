-- needs: superuser
-- Upgrade 15: entry at the pace of a shift. The search boxes compare texts by one key (case, ё,
-- Latin look-alikes, spaces and hyphens aside) and personnel numbers without leading zeros; the
-- pieces a worker usually makes of an operation, for the question before an unusual quantity; the
-- save refuses a day after today; a foreman takes back a record of his own just saved. (limits.sql
-- again after saves.sql: the login functions stay their own role's, as schema.sql leaves them.)
-- (all of it code.sql's: saves.sql, search.sql)

