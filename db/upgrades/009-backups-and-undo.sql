-- Upgrade 9: the server's backups as the program shows them to the administrator (the status line's
-- "Резервная копия: …" and "Сервис → Резервные копии"), written by scripts/backup-db after every
-- backup; and one change undone from the trail ("Вернуть"), through the same functions as a save.
-- See backups.sql and undo.sql beside schema.sql.
\ir ../backups.sql
\ir ../undo.sql
