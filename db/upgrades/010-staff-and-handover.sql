-- Upgrade 10: the month-end payroll takes as it is. The worker card's staff data (personnel number,
-- department from the administrator's list with its head, dates of hiring and dismissal), the time
-- sheets Т-13 issued and the hand-overs to payroll. See staff.sql and handover.sql beside schema.sql.
-- Every worker stays as he was: his personnel number is his id until the administrator sets one,
-- his department is the one his card named, his dates stay empty.
\ir ../staff.sql
\ir ../handover.sql
