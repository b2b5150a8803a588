-- Upgrade 3: the plant's texts every workstation prints the same (the organisation and the
-- department at the head of the time sheet Т-13), empty until the administrator types them.
create table accounts_dep.settings (
    name   text primary key,
    value  text not null default ''
);
