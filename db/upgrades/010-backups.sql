-- Upgrade 10: the server's backups as the program shows them to the administrator (the status bar's
-- "Резервная копия: …" and "Сервис → Резервные копии"), written by scripts/backup-db after every
-- backup. See backups.sql beside schema.sql.
\ir ../backups.sql
