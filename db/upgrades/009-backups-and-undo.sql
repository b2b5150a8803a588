-- Upgrade 9: the server's backups as the program shows them to the administrator (the status line's
-- "Резервная копия: …" and "Сервис → Резервные копии"), written by scripts/backup-db after every
-- backup; and one change undone from the trail ("Вернуть"), through the same functions as a save.
-- The functions are code.sql's (backups.sql, undo.sql).
-- One row a good backup in the repository, as its last description listed it.
create table accounts_dep.backup (
    label          text primary key,          -- pgBackRest's label, e.g. 20261213-013000F
    kind           text not null,             -- full, diff (differential: since the last full), incr
    started_at     timestamptz not null,
    finished_at    timestamptz not null,      -- a restore reaches back to here at the earliest
    database_size  bigint not null,           -- bytes of the cluster the backup stands for
    stored_size    bigint not null,           -- bytes it added to the repository (compressed)
    based_on       text                       -- the backup a differential one needs besides itself
);

-- The repository: where it is, its log archive, and its last verification. One row.
create table accounts_dep.backup_repository (
    only_row       boolean primary key default true check (only_row),
    location       text not null,
    wal_first      text,                      -- the oldest and newest log segment archived
    wal_last       text,
    verified_at    timestamptz,               -- the last time every file was read back and checked
    verified_ok    boolean,
    verify_note    text,
    recorded_at    timestamptz not null
);
