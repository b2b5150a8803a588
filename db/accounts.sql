-- The program's logins: the role of a login, making and changing accounts through the narrow
-- functions the administrator's windows call, the single-word logins' words, and the worker's
-- account bound to his records. Run by a superuser; can be run again.

\set ON_ERROR_STOP on
set client_min_messages = warning;

-- The worker of the account asking; null for an account bound to none. It runs as its owner, so
-- that every role may ask it without reading the bindings, and answers for the account logged in.
create or replace function accounts_dep.my_worker()
returns integer
language sql
stable
security definer
set search_path = pg_catalog
as $$
    select worker_id from accounts_dep.worker_account where login = session_user
$$;

-- The role of a login: 'admin', 'analyst', 'foreman', 'warehouse', 'worker' (the shop floor's page
-- of his own month), or null for none of the program's.
create or replace function accounts_dep.role_of(who name)
returns text
language sql stable
set search_path = pg_catalog
as $$
    select substr(g.rolname, 7)
      from pg_auth_members m
      join pg_roles g on g.oid = m.roleid
      join pg_roles r on r.oid = m.member
     where r.rolname = who and g.rolname in ('orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker')
     order by array_position(array['orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker'], g.rolname::text)
     limit 1
$$;

-- The role of whoever is connected.
create or replace function accounts_dep.my_role()
returns text
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$ select accounts_dep.role_of(session_user) $$;

-- The login a typed name means: logins are compared without case. A name typed as it is stored is
-- that login; otherwise the one login of the program's that equals it without case. Two logins
-- that differ only in case (the users window makes every new one lower case, and refuses one that
-- equals another without case; only a role made by hand on the server can be such a twin) are
-- each found by their exact name alone. Null when the name means none.
create or replace function accounts_dep.login_named(typed text)
returns name
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select coalesce(
        (select r.rolname from pg_roles r
          where r.rolname = typed and not r.rolsuper and accounts_dep.role_of(r.rolname) is not null),
        (select min(r.rolname) from pg_roles r
          where lower(r.rolname) = lower(typed) and not r.rolsuper and accounts_dep.role_of(r.rolname) is not null
         having count(*) = 1))
$$;

-- One of this database's accounts (or a word's role), never another role of the cluster, nor an
-- account another database of the same server registered: the functions below touch nothing else.
create or replace function accounts_dep.require_account(who name)
returns void
language plpgsql stable
set search_path = pg_catalog, accounts_dep
as $$
begin
    if accounts_dep.role_of(who) is null
       or exists (select from pg_roles where rolname = who and (rolsuper or rolcreaterole or rolreplication or rolbypassrls)) then
        raise exception using errcode = '42501', message = format('«%s» — не пользователь программы.', who);
    end if;
    if who not like 'orbis\_word\_%' and not exists (select from accounts_dep.account a where a.login = who) then
        raise exception using errcode = '42501',
            message = format('«%s» — пользователь другой базы данных этого сервера: здесь его не меняют.', who);
    end if;
end
$$;

create or replace function accounts_dep.require_admin()
returns void
language plpgsql stable
set search_path = pg_catalog, accounts_dep
as $$
begin
    if coalesce(accounts_dep.role_of(session_user), '') <> 'admin'
       and not (select rolsuper from pg_roles where rolname = session_user) then
        raise exception using errcode = '42501', message = 'Это может делать только администратор.';
    end if;
end
$$;

-- What changed of an account, in the trail as a change of the table accounts_dep.account.
create or replace function accounts_dep.trail_account(who name, b jsonb, a jsonb)
returns void
language sql
set search_path = pg_catalog, accounts_dep
as $$
    insert into accounts_dep.trail (table_name, row_key, action, before, after)
    values ('accounts_dep.account', who, case when b is null then 'I' else 'U' end, b, a)
$$;

-- The people of the program, as "Пользователи" lists them: word roles last.
create or replace function accounts_dep.account_list()
returns table (login name, full_name text, role text, enabled boolean, word boolean)
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select r.rolname, coalesce(a.full_name, ''), accounts_dep.role_of(r.rolname),
           r.rolcanlogin and has_database_privilege(r.oid, current_database(), 'CONNECT'),
           r.rolname like 'orbis\_word\_%'
      from pg_roles r
      left join accounts_dep.account a on a.login = r.rolname
     where accounts_dep.role_of(r.rolname) is not null and not r.rolsuper
       and (a.login is not null or r.rolname like 'orbis\_word\_%')
     order by r.rolname like 'orbis\_word\_%', r.rolname
$$;

create or replace function accounts_dep.require_secret(secret text)
returns void
language plpgsql immutable
as $$
begin
    if secret is null or secret !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then
        raise exception using errcode = '22023', message = 'Пароль не передан в виде, который хранит сервер.';
    end if;
end
$$;

-- The logins themselves, made and changed by orbis_accounts alone (it may create roles, and the
-- owner of the data may not): each function touches one login of the program's and nothing else.
-- The owner's account functions below call them after their own checks; nobody else may.
--   login_make: a new login in one of the program's groups, with its limits
--   login_set_password: a login's password (a SCRAM secret); a word's noted as changed
--   login_set_group: a login moved from one of the program's groups to another
--   login_allow: a login may log in (or, disabled, may not)
--   login_limits: the time limits and the connection limit every login of the program has
create or replace function accounts_dep.login_limits(who name)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if accounts_dep.role_of(who) is null and who <> 'orbis_gate' then
        raise exception using errcode = '42501', message = format('«%s» — не пользователь программы.', who);
    end if;
    -- a lock held elsewhere is waited for 5 s, a statement runs 60 s at most (the desktop raises its
    -- own for the month's reports), a transaction left open idle ends after 60 s
    execute format('alter role %I connection limit %s', who,
                   case when who = 'orbis_gate' then 100 when who like 'orbis\_word\_%' then 30 else 8 end);
    execute format('alter role %I set lock_timeout = %L', who, '5s');
    execute format('alter role %I set statement_timeout = %L', who, case when who = 'orbis_gate' then '10s' else '60s' end);
    execute format('alter role %I set idle_in_transaction_session_timeout = %L', who, '60s');
end
$$;

create or replace function accounts_dep.login_make(who name, secret text, grp name)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    if grp not in ('orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker')
       or who !~ '^[a-z][a-z0-9_.]{1,40}$' or who like 'orbis\_%' or who like 'pg\_%' then
        raise exception using errcode = '42501', message = format('«%s» — не пользователь программы.', who);
    end if;
    perform accounts_dep.require_secret(secret);
    execute format('create role %I login password %L in role %I', who, secret, grp);
    perform accounts_dep.login_limits(who);
end
$$;

create or replace function accounts_dep.login_set_password(who name, secret text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_account(who);
    perform accounts_dep.require_secret(secret);
    execute format('alter role %I password %L', who, secret);
end
$$;

create or replace function accounts_dep.login_set_group(who name, was name, grp name)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_account(who);
    if grp not in ('orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker')
       or was not in ('orbis_admin', 'orbis_analyst', 'orbis_foreman', 'orbis_warehouse', 'orbis_worker')
       or who like 'orbis\_word\_%' then
        raise exception using errcode = '42501', message = 'Роль слова для входа не меняется.';
    end if;
    execute format('revoke %I from %I', was, who);
    execute format('grant %I to %I', grp, who);
end
$$;

create or replace function accounts_dep.login_allow(who name, allowed boolean)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_account(who);
    if who like 'orbis\_word\_%' then
        raise exception using errcode = '42501', message = 'Слово для входа отключают вместе со всеми словами.';
    end if;
    execute format('alter role %I %s', who, case when allowed then 'login' else 'nologin' end);
end
$$;

create or replace function accounts_dep.words_as_shipped()
returns setof name
language sql stable security definer
set search_path = pg_catalog, accounts_dep
as $$
    select r.rolname from pg_roles r
     where r.rolname like 'orbis\_word\_%' and not exists (select from accounts_dep.word_changed w where w.login = r.rolname)
     order by r.rolname
$$;

-- A new person: the login role in its role's group, its password (the SCRAM secret the program
-- computed from what the administrator typed), allowed into this database.
create or replace function accounts_dep.account_create(who name, full_name text, role text, secret text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    if who !~ '^[a-z][a-z0-9_.]{1,40}$' or who like 'orbis\_%' or who like 'pg\_%' then
        raise exception using errcode = '22023',
            message = 'Имя пользователя: латинские строчные буквы, цифры, «_» и «.», с буквы, от 2 до 41 знака.';
    end if;
    if role not in ('admin', 'analyst', 'foreman', 'warehouse', 'worker') then
        raise exception using errcode = '22023', message = format('Нет такой роли: %s.', role);
    end if;
    perform accounts_dep.require_secret(secret);
    if exists (select from pg_roles where lower(rolname) = lower(who)) then
        raise exception using errcode = '42710', message = format('Пользователь «%s» уже есть.', who);
    end if;
    -- registered first: the login belongs to this database from the start
    insert into accounts_dep.account (login, full_name) values (who, coalesce(full_name, ''))
        on conflict (login) do update set full_name = excluded.full_name;
    perform accounts_dep.login_make(who, secret, ('orbis_' || role)::name);
    execute format('grant connect on database %I to %I', current_database(), who);
    insert into accounts_dep.account (login, full_name) values (who, coalesce(full_name, ''))
        on conflict (login) do update set full_name = excluded.full_name;
    perform accounts_dep.trail_account(who, null, jsonb_build_object('full_name', full_name, 'role', role, 'enabled', true));
end
$$;

create or replace function accounts_dep.account_set_role(who name, role text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    was text := accounts_dep.role_of(who);
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    was := accounts_dep.role_of(who);
    perform accounts_dep.require_account(who);
    if role not in ('admin', 'analyst', 'foreman', 'warehouse', 'worker') then
        raise exception using errcode = '22023', message = format('Нет такой роли: %s.', role);
    end if;
    if who like 'orbis\_word\_%' then
        raise exception using errcode = '42501', message = 'Роль слова для входа не меняется.';
    end if;
    if role = was then
        return;
    end if;
    perform accounts_dep.login_set_group(who, ('orbis_' || was)::name, ('orbis_' || role)::name);
    perform accounts_dep.trail_account(who, jsonb_build_object('role', was), jsonb_build_object('role', role));
end
$$;

-- A worker's account is bound to one worker of the list, whose month his page shows (none: null).
create or replace function accounts_dep.account_bind_worker(who name, worker integer)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    perform accounts_dep.require_account(who);
    if worker is null then
        delete from accounts_dep.worker_account where login = who;
    else
        if not exists (select from accounts_dep.person where id = worker) then
            raise exception using errcode = '23503', message = 'Такого работника нет в списке.';
        end if;
        insert into accounts_dep.worker_account (login, worker_id) values (who, worker)
            on conflict (login) do update set worker_id = excluded.worker_id;
    end if;
end
$$;

create or replace function accounts_dep.account_set_password(who name, secret text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    perform accounts_dep.require_account(who);
    perform accounts_dep.login_set_password(who, secret);
    if who like 'orbis\_word\_%' then
        insert into accounts_dep.word_changed (login) values (who) on conflict (login) do update set at = now();
    end if;
    perform accounts_dep.trail_account(who, jsonb_build_object('password', 'прежний'), jsonb_build_object('password', 'новый'));
end
$$;

create or replace function accounts_dep.account_set_name(who name, full_name text)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    perform accounts_dep.require_account(who);
    insert into accounts_dep.account as a (login, full_name) values (who, coalesce(full_name, ''))
        on conflict (login) do update set full_name = excluded.full_name;
end
$$;

-- Enabled: the account may connect to this database; disabled: it may not (the role stays, with
-- its trail; other plants on the same server keep their own choice).
create or replace function accounts_dep.account_enable(who name, enabled boolean)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    was boolean;
begin
    perform accounts_dep.require_admin();
    who := coalesce(accounts_dep.login_named(who), who);
    perform accounts_dep.require_account(who);
    if who = session_user and not enabled then
        raise exception using errcode = '42501', message = 'Свою учётную запись отключить нельзя.';
    end if;
    was := has_database_privilege(who, current_database(), 'CONNECT');
    if was = enabled then
        return;
    end if;
    if enabled then
        if who not like 'orbis\_word\_%' then
            perform accounts_dep.login_allow(who, true);
        end if;
        execute format('grant connect on database %I to %I', current_database(), who);
    else
        execute format('revoke connect on database %I from %I', current_database(), who);
    end if;
    perform accounts_dep.trail_account(who, jsonb_build_object('enabled', was), jsonb_build_object('enabled', enabled));
end
$$;

-- Single-word login: kept (the word roles may connect) or given up; the setting every workstation
-- reads at its login window.
create or replace function accounts_dep.set_single_word_login(keep boolean)
returns void
language plpgsql security definer
set search_path = pg_catalog, accounts_dep
as $$
declare
    w name;
begin
    perform accounts_dep.require_admin();
    -- the words given up, someone must still be able to come in as the administrator
    if not keep and not exists (
        select from pg_roles r
         where accounts_dep.role_of(r.rolname) = 'admin' and r.rolname not like 'orbis\_word\_%' and r.rolcanlogin
           and has_database_privilege(r.oid, current_database(), 'CONNECT')) then
        raise exception using errcode = '55000',
            message = 'Сначала заведите личного пользователя с ролью «Администратор»: без слов войти будет некому.';
    end if;
    insert into accounts_dep.settings (name, value) values ('single_word_login', case when keep then 'on' else 'off' end)
        on conflict (name) do update set value = excluded.value;
    for w in select rolname from pg_roles where rolname like 'orbis\_word\_%' loop
        if keep then
            execute format('grant connect on database %I to %I', current_database(), w);
        else
            execute format('revoke connect on database %I from %I', current_database(), w);
        end if;
    end loop;
end
$$;
