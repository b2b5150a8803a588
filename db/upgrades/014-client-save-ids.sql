-- needs: superuser
-- Upgrade 14: a record sent by the shop-floor page carries an id the page made for it, kept with the
-- record; the same record sent again (its answer lost on the way, or sent from the tablet's outbox
-- once the network is back) is answered with the record already stored, never saved twice. Records
-- already stored have none.
alter table accounts_dep.smena add column if not exists client_id uuid;
alter table if exists accounts_dep.import_smena add column if not exists client_id uuid;
create unique index if not exists smena_client_id on accounts_dep.smena (client_id) where client_id is not null;
-- (the save takes the id as its last argument: code.sql's saves.sql)
