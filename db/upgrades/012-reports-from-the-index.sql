-- Upgrade 12: the reports by workers read a worker's records of the period from the index alone.
--
-- Both walk the workers in name order and read each one's records of the period along the index by
-- worker and date. With the item, the operation, the colour and the bonus in that index beside the
-- hours and pay, the records' own pages are not visited at all: a worker's records of a month lie
-- spread over the whole month's pages (a page a record, 100,000 page visits for a plant's month),
-- while in the index they stand side by side. The same index serves every reading by worker and date
-- as before; it is rebuilt once under its own name.
create index smena_w_id_data_covering on accounts_dep.smena (w_id, data)
    include (time, kol_vo, brak, cena, i_id, o_id, color, prize);
drop index accounts_dep.smena_w_id_data;
alter index accounts_dep.smena_w_id_data_covering rename to smena_w_id_data;
