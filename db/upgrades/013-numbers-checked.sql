-- needs: superuser
-- Upgrade 13: a record's numbers are checked by the save, never rewritten: the quantity from 1 to
-- the plant's limit (accounts_dep.max_pieces(), the setting "records.max_pieces", 100000 unless
-- set), the rejects no more than the quantity, the hours from 0 to 24. Records already stored stay
-- as they are.
-- (the save's checks are code.sql's: saves.sql)

