-- One change undone from the trail: "Вернуть" in "История записи" and "Журнал изменений", the
-- administrator's. The values before the change are written back through the same functions as a
-- save (saves.sql): a change of a record or an hourly work is saved again with the values it had,
-- priced and checked as any save; an insertion is deleted; a deleted record or hourly work comes
-- back with its id, its day cell and its trail (the one write no save makes, done here under the
-- same checks). Refused in a closed month, and when a later change of the same row would be
-- overwritten (the message says which). The undo is in the trail like any write, its rows noted
-- "возврат изменения …". Loaded by code.sql after saves.sql; can be run
-- again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- The columns an undo writes back; the rest a save decides itself (the date entered, the bonus, the
-- links to documents, a work's month and year) and a later change of those overwrites nothing.
create or replace function accounts_dep.undo_columns(tbl text)
returns text[]
language sql immutable
as $$
    select case tbl
        when 'accounts_dep.smena' then array['w_id', 'i_id', 'o_id', 'cena', 'kol_vo', 'brak', 'time', 'color', 'data', 'smena', 'ok']
        when 'accounts_dep.fatigue' then array['id_p', 'id_o', 'id_nom', 'cnt', 'price', 'i_holiday', 'd_date', 'i_night', 'i_smena']
    end
$$;

-- The first later change of the same row that undoing `change` would overwrite: any later change
-- of a row added or deleted, a later change of any column the change touched; null when none.
create or replace function accounts_dep.undo_blocked_by(change bigint)
returns bigint
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select l.id
      from accounts_dep.trail t
      join accounts_dep.trail l on l.table_name = t.table_name and l.row_key = t.row_key and (l.at, l.id) > (t.at, t.id)
     where t.id = change
       and (t.action <> 'U' or l.action <> 'U'
            or exists (select from jsonb_object_keys(t.before) k
                        where l.before ? k and k = any (accounts_dep.undo_columns(t.table_name))))
     order by l.at, l.id
     limit 1
$$;

-- The day off a record's price was made for: the one whose piece price it equals (a day marked off
-- by hand, or a calendar's day off worked as a working day), none when neither (the norms changed
-- since, or a kept price): the save takes the calendar's.
create or replace function accounts_dep.day_off_of_price(price double precision, operation integer, shift integer)
returns boolean
language sql stable
set search_path = pg_catalog, accounts_dep
as $$
    select case when abs(price - accounts_dep.piece_price(operation, true, shift)::double precision) < 1e-9 then true
                when abs(price - accounts_dep.piece_price(operation, false, shift)::double precision) < 1e-9 then false end
$$;

-- A deleted record or hourly work written back with its id and every value it had, its day cell
-- rewritten: what a save would check (a closed month, a duplicate, the worker, the operation or the
-- group still there) is checked first. Answers the outcome and its message as undo_change does.
create or replace function accounts_dep.restore_deleted_row(tbl text, r jsonb)
returns table (outcome text, message text)
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    s accounts_dep.smena;
    f accounts_dep.fatigue;
begin
    if tbl = 'accounts_dep.smena' then
        s := jsonb_populate_record(null::accounts_dep.smena, r);
        if exists (select from accounts_dep.smena x where x.id = s.id) then
            return query select 'exists'::text, 'Эта запись уже есть: её вернули раньше.'::text;
            return;
        end if;
        perform accounts_dep.refuse_closed(array[accounts_dep.month_key(s.data)]);
        perform accounts_dep.lock_shift_cells(array[s.w_id], array[s.smena], array[s.data]);
        if not accounts_dep.hold_worker(s.w_id) then
            raise exception using errcode = 'P0002', message = 'Работника этой записи уже нет в списке: вернуть её нельзя.';
        end if;
        perform from accounts_dep.oper o where o.id = s.o_id for key share;
        if not found then
            raise exception using errcode = 'P0002', message = 'Операции этой записи уже нет: вернуть её нельзя.';
        end if;
        if exists (select from accounts_dep.smena x
                    where x.w_id = s.w_id and x.o_id = s.o_id and x.i_id = s.i_id and x.data = s.data and x.smena = s.smena
                      and x.color = s.color) then
            return query select 'duplicate'::text, 'Позиция с такими параметрами уже заведена!'::text;
            return;
        end if;
        insert into accounts_dep.smena select s.*;
        perform accounts_dep.rewrite_shift_cell(s.w_id, s.smena, s.data);
    else
        f := jsonb_populate_record(null::accounts_dep.fatigue, r);
        if exists (select from accounts_dep.fatigue x where x.id = f.id) then
            return query select 'exists'::text, 'Эта работа уже есть: её вернули раньше.'::text;
            return;
        end if;
        perform accounts_dep.refuse_closed(array[accounts_dep.month_key(f.d_date)]);
        perform accounts_dep.lock_work_cells(array[f.id_p], array[f.id_o], array[f.i_night], array[f.id_nom], array[f.d_date]);
        if not accounts_dep.hold_worker(f.id_p::integer) then
            raise exception using errcode = 'P0002', message = 'Работника этой работы уже нет в списке: вернуть её нельзя.';
        end if;
        if not accounts_dep.hold_group(f.id_nom) then
            raise exception using errcode = 'P0002', message = 'Номенклатурной группы этой работы уже нет: вернуть её нельзя.';
        end if;
        insert into accounts_dep.fatigue select f.*;
        if f.d_date is not null then
            perform accounts_dep.rewrite_work_cell(f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date);
        end if;
    end if;
    return query select 'done'::text, null::text;
end
$$;

-- Undoes the change `change` of the trail: the values before it written back. Answers 'done';
-- 'later' when a later change of the row would be overwritten (the message names when and who;
-- accounts_dep.undo_blocked_by names the change; undo that one first), 'gone' when the row changed is no longer there, 'exists' when a deleted row was brought
-- back already, 'duplicate' when the values would make a second record of the same kind, each
-- with its message and nothing written. A closed month, a worker or operation gone, a change the
-- trail keeps of another table throw with the message. The administrator's.
create or replace function accounts_dep.undo_change(change bigint)
returns table (outcome text, message text)
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
#variable_conflict use_column
declare
    t accounts_dep.trail;
    l accounts_dep.trail;
    row_id integer;
    b jsonb;
    s accounts_dep.smena;
    f accounts_dep.fatigue;
    op integer;
    shift_no integer;
    res record;
    mark bigint;
    answer text := 'done';
    said text;
begin
    if not accounts_dep.person_is('orbis_admin') then
        raise exception using errcode = '42501', message = 'Вернуть изменение может только администратор.';
    end if;
    select * into t from accounts_dep.trail x where x.id = change;
    if not found then
        raise exception using errcode = 'P0002', message = 'Этого изменения нет в журнале.';
    end if;
    if t.table_name not in ('accounts_dep.smena', 'accounts_dep.fatigue') then
        raise exception using errcode = '22023', message = 'Вернуть можно изменение сдельной записи или хоз. работы.';
    end if;
    row_id := t.row_key::integer;
    -- two undos of the same row, one after the other
    perform pg_advisory_xact_lock(hashtext(t.table_name), row_id);

    select * into l from accounts_dep.trail x where x.id = accounts_dep.undo_blocked_by(change);
    if found then
        return query select 'later'::text,
            format('Вернуть нельзя: позже, %s, %s %s. Сначала верните то изменение.',
                   to_char(l.at, 'DD.MM.YYYY HH24:MI:SS'), l.login,
                   case l.action when 'D' then 'удалил(а) её' when 'I' then 'добавил(а) её' else 'изменил(а) то же' end);
        return;
    end if;

    select coalesce(max(x.id), 0) into mark from accounts_dep.trail x;
    if t.action = 'I' then
        -- an insertion undone: the row deleted, as its deletion deletes it
        if t.table_name = 'accounts_dep.smena' then
            if not accounts_dep.delete_shift_record(row_id) then answer := 'gone'; end if;
        elsif not accounts_dep.delete_hourly_work(row_id) then
            answer := 'gone';
        end if;
    elsif t.action = 'D' then
        select * into res from accounts_dep.restore_deleted_row(t.table_name, t.before);
        answer := res.outcome;
        said := res.message;
    elsif t.table_name = 'accounts_dep.smena' then
        select * into s from accounts_dep.smena x where x.id = row_id for update;
        if not found then
            answer := 'gone';
        else
            b := t.before;
            if (select bool_and(k = 'ok') from jsonb_object_keys(b) k) then
                -- an acceptance or its withdrawal undone
                perform accounts_dep.accept_shift_record(row_id, b->>'ok' in ('ok', 'да'));
            else
                op := coalesce((b->>'o_id')::integer, s.o_id);
                shift_no := coalesce((b->>'smena')::integer, s.smena);
                select * into res from accounts_dep.save_shift_record(
                    row_id, case when b ? 'cena' or b ? 'o_id' then 0 else row_id end,
                    coalesce((b->>'w_id')::integer, s.w_id), op,
                    coalesce((b->>'kol_vo')::integer, s.kol_vo), coalesce((b->>'brak')::integer, s.brak),
                    coalesce((b->>'time')::integer, s.time), coalesce((b->>'color')::integer, s.color),
                    coalesce((b->>'data')::date, s.data), shift_no,
                    case when b ? 'cena' then accounts_dep.day_off_of_price((b->>'cena')::double precision, op, shift_no) end);
                answer := case res.outcome when 'saved' then 'done' else res.outcome end;
                said := res.message;
                if answer = 'done' and b ? 'ok' then
                    perform accounts_dep.accept_shift_record(row_id, b->>'ok' in ('ok', 'да'));
                end if;
            end if;
        end if;
    else
        select * into f from accounts_dep.fatigue x where x.id = row_id for update;
        if not found then
            answer := 'gone';
        else
            b := t.before;
            select * into res from accounts_dep.save_hourly_work(
                row_id, coalesce((b->>'id_p')::integer, f.id_p::integer), coalesce((b->>'id_nom')::integer, f.id_nom::integer),
                coalesce((b->>'id_o')::integer, f.id_o::integer), coalesce((b->>'cnt')::integer, f.cnt), f.i_night = 1,
                coalesce((b->>'i_holiday')::integer, f.i_holiday) = 1, f.d_date, f.i_smena);
            answer := case res.outcome when 'saved' then 'done' else res.outcome end;
            said := res.message;
        end if;
    end if;

    if answer = 'gone' then
        said := coalesce(said, case t.table_name when 'accounts_dep.smena' then 'Этой записи уже нет: её удалили.'
                                                 else 'Этой работы уже нет в журнале.' end);
    elsif answer = 'done' then
        -- the undo's own rows in the trail say what they undid
        update accounts_dep.trail x
           set note = concat_ws('; ', x.note, format('возврат изменения от %s (%s)', to_char(t.at, 'DD.MM.YYYY HH24:MI:SS'), t.login))
         where x.id > mark and x.table_name = t.table_name and x.row_key = t.row_key;
    end if;
    return query select answer, said;
end
$$;

alter function accounts_dep.undo_columns(text) owner to orbis_owner;
alter function accounts_dep.undo_blocked_by(bigint) owner to orbis_owner;
alter function accounts_dep.day_off_of_price(double precision, integer, integer) owner to orbis_owner;
alter function accounts_dep.restore_deleted_row(text, jsonb) owner to orbis_owner;
alter function accounts_dep.undo_change(bigint) owner to orbis_owner;
revoke all on function accounts_dep.undo_columns(text), accounts_dep.undo_blocked_by(bigint),
    accounts_dep.day_off_of_price(double precision, integer, integer), accounts_dep.restore_deleted_row(text, jsonb),
    accounts_dep.undo_change(bigint) from public;
grant execute on function accounts_dep.undo_change(bigint), accounts_dep.undo_blocked_by(bigint) to orbis_admin;
