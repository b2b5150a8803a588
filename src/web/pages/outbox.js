// The tablet's outbox: a record "Записать" could not hand to the server (no network, the server
// away, the session ended, the answer lost on the way) waits here, in the browser's IndexedDB, and is
// sent again on reconnect and at the page's next load. Each record carries the id the page made for
// it, so a record whose first answer was lost is stored once: the server answers "уже записано". A
// record the server refuses when it arrives (a closed month, a duplicate, no price) stays here with
// the server's message until the foreman fixes it or drops it.
//
// Below the store: what the shift page keeps of the foreman's typing (its draft, its outbox shown,
// the sending, the session's end); it runs with the page's own script (shift.js), whose names
// ($, form, entry, login, openEntry, priceFor, loadRecords) it uses once the page is up.
//
// Plain IndexedDB, no library: one store and four requests, wrapped in promises below; a vendored
// library would be more code to keep than the use of it.
'use strict';
const outbox = (() => {
  let opened = null;
  function database() {
    opened = opened || new Promise((resolve, reject) => {
      const r = indexedDB.open('orbis', 1);
      r.onupgradeneeded = () => r.result.createObjectStore('outbox', { keyPath: 'clientId' });
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    return opened;
  }
  async function run(mode, work) {
    const db = await database();
    return new Promise((resolve, reject) => {
      const t = db.transaction('outbox', mode);
      const request = work(t.objectStore('outbox'));
      t.oncomplete = () => resolve(request.result);
      t.onerror = t.onabort = () => reject(t.error);
    });
  }
  let sending = null;
  const box = {
    // an item: { clientId, login, body (what POST /api/records takes), label, created, state
    // ('waiting' or 'refused'), error, field }
    put: (item) => run('readwrite', (s) => s.put(item)),
    remove: (clientId) => run('readwrite', (s) => s.delete(clientId)),
    // the login's items, the oldest first (another foreman's records on a shared tablet wait for him)
    async list(login) {
      const all = await run('readonly', (s) => s.getAll());
      return all.filter((i) => i.login === login).sort((a, b) => a.created - b.created);
    },
    // how many records of other logins wait on this tablet
    async others(login) {
      return (await run('readonly', (s) => s.getAll())).filter((i) => i.login !== login).length;
    },
    // Sends one record: 'saved' (stored now or before: it leaves the outbox), 'refused' (the server's
    // message kept with it) or 'waiting' (no answer, or none that decides: it stays to be sent again).
    async send(item) {
      const answer = await orbis.call('POST', '/api/records', item.body);
      if (answer.saved) { await box.remove(item.clientId); return { outcome: 'saved', answer }; }
      if (answer.status !== 422) return { outcome: 'waiting', answer };
      await box.put({ ...item, state: 'refused', error: answer.error, field: answer.field || '' });
      return { outcome: 'refused', answer };
    },
    // Sends what waits, the oldest first, one at a time; stops at the first record that gets no
    // answer (the network is still away, the session ended). One sending at a time per page: a
    // second call waits for the first. Answers how many were saved, refused and left waiting, and
    // whether it stopped for want of a network.
    flush(login) {
      sending = (sending || Promise.resolve()).catch(() => {}).then(async () => {
        const done = { saved: 0, refused: 0, waiting: 0, offline: false };
        for (const item of await box.list(login)) {
          if (item.state !== 'waiting') continue;
          const { outcome, answer } = await box.send(item);
          done[outcome] += 1;
          if (outcome === 'waiting') { done.offline = Boolean(answer.offline); break; }
        }
        return done;
      });
      return sending;
    },
  };
  return box;
})();

// A new record's id: a random UUID (crypto.randomUUID needs a secure origin; this does not).
function newClientId() {
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = [...b].map((x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

// The form as typed, kept on the device at every change: it comes back after a reload, a new login
// or a server restart; it goes once the record is saved or in the outbox, or at "Отмена".
const draftKey = (who) => `orbis.draft.${who}`;
function keepDraft() {
  if (!login || form.hidden) return;
  const boxes = {};
  for (const id of ['worker', 'operation', 'quantity', 'rejects', 'hours', 'colour', 'base', 'price', 'sum']) boxes[id] = $(id).value;
  localStorage.setItem(draftKey(login), JSON.stringify({
    entry, boxes, title: $('entry-title').textContent, date: $('date').value, shift: $('shift').value, colour: !$('colour').disabled,
  }));
}
function dropDraft() { if (login) localStorage.removeItem(draftKey(login)); }
function storedDraft(who) {
  try { return JSON.parse(localStorage.getItem(draftKey(who)) || 'null'); } catch (broken) { return null; }
}
function restoreDraft(d) {
  $('date').value = d.date;
  $('shift').value = d.shift;
  openEntry(null);
  entry = { ...d.entry, clientId: d.entry.clientId || newClientId() };
  $('entry-title').textContent = d.title;
  for (const [id, value] of Object.entries(d.boxes)) $(id).value = value;
  $('colour').disabled = !d.colour;
  $('entry-where').textContent = `Дата ${orbis.date(d.date)}, ${shiftName(Number(d.shift))} · набранное восстановлено`;
  askUsual();
  keepDraft();
}

// The outbox on the page: "не отправлено: N", each record with its state; a refused one with the
// server's message, "Исправить" (back into the form, sent again with the same id) and "Удалить".
async function showOutbox() {
  let items = [], others = 0;
  try {
    items = login ? await outbox.list(login) : [];
    others = login ? await outbox.others(login) : 0;
  } catch (noStore) { items = []; }
  $('outbox').hidden = items.length === 0 && others === 0;
  $('outbox-said').textContent = `не отправлено: ${items.length}`;
  // records typed under another login are sent under it alone (the trail names who typed them)
  $('outbox-others').hidden = others === 0;
  $('outbox-others').textContent = `Ещё на этом планшете ждут записи другого мастера: ${others}. Они уйдут, когда он войдёт.`;
  $('outbox-hint').hidden = !items.some((i) => i.state === 'refused');
  $('outbox-list').replaceChildren(...items.map((item) => {
    const b = item.body, refused = item.state === 'refused';
    const card = orbis.element('article', { className: refused ? 'card' : 'card waiting' }, [
      orbis.element('div', { className: 'top' }, [
        orbis.element('span', { className: 'name', textContent: item.label.worker }),
        orbis.element('span', { className: refused ? 'badge' : 'badge waiting', textContent: refused ? 'не принято сервером' : 'ждёт связи' }),
      ]),
      orbis.element('div', { className: 'what', textContent: item.label.operation }),
      orbis.element('div', { className: 'figures' }, [
        figure('Дата', orbis.date(b.date)), figure('Смена', shiftName(b.shift)), figure('Кол-во', b.quantity), figure('Брак', b.rejects),
        figure('Время', b.hours),
      ]),
    ]);
    if (refused) {
      card.append(orbis.element('div', { className: 'error', textContent: item.error }));
      const fix = orbis.element('button', { type: 'button', textContent: 'Исправить', className: 'fix' });
      fix.addEventListener('click', () => fixRefused(item));
      const drop = orbis.element('button', { type: 'button', textContent: 'Удалить', className: 'drop' });
      drop.addEventListener('click', async () => {
        // a second tap drops it: the record is nowhere else
        if (drop.dataset.sure !== 'yes') { drop.dataset.sure = 'yes'; drop.textContent = 'Удалить насовсем'; return; }
        await outbox.remove(item.clientId);
        showOutbox();
      });
      card.append(orbis.element('div', { className: 'actions' }, [fix, drop]));
    }
    return card;
  }));
  clearInterval(showOutbox.retry);
  // while a record waits, it is tried again now and then (the Wi-Fi may come back without an event)
  if (items.some((i) => i.state === 'waiting')) showOutbox.retry = setInterval(sendOutbox, 30000);
  return items;
}

async function fixRefused(item) {
  // a form being typed is not typed over
  if (!form.hidden) {
    $('entry-error').textContent = 'Сначала запишите или отмените открытую позицию.';
    form.scrollIntoView({ block: 'start' });
    return;
  }
  const b = item.body;
  $('date').value = b.date;
  $('shift').value = String(b.shift);
  loadRecords();
  openEntry(null);
  entry = { worker: b.worker, operation: b.operation, copyOf: b.copyOf, price: '0', paint: false, clientId: item.clientId };
  $('worker').value = item.label.worker;
  $('operation').value = item.label.operation;
  $('quantity').value = b.quantity;
  $('rejects').value = b.rejects;
  $('hours').value = b.hours;
  $('colour').value = b.colour;
  await priceFor(b.operation);
  askUsual();
  $('colour').value = b.colour;
  showPrice();
  const field = item.field && $(`${item.field}-error`) ? item.field : '';
  (field ? $(`${field}-error`) : $('entry-error')).textContent = item.error;
  keepDraft();
}

// Sends what waits in the outbox (on load, on reconnect, after a save, now and then, "Отправить").
async function sendOutbox() {
  if (!login) return;
  if (!orbis.token) {
    // the page came up without a network: the session's token first
    const s = await orbis.call('GET', '/api/session');
    showNetwork(!s.offline);
    if (!s.token) return;
    orbis.token = s.token;
  }
  let done = { saved: 0, refused: 0, waiting: 0, offline: false };
  try { done = await outbox.flush(login); } catch (noStore) { return; }
  showNetwork(!done.offline);
  await showOutbox();
  if (done.saved > 0) {
    await loadRecords();
    $('list-said').textContent = `Отправлено с планшета: ${done.saved}. ${$('list-said').textContent}`;
  }
}
document.getElementById('outbox-send').addEventListener('click', sendOutbox);
window.addEventListener('online', sendOutbox);
window.addEventListener('offline', () => showNetwork(false));
function showNetwork(up) { $('offline').hidden = up; }

// The session ended (idle, or the server restarted): what was typed stays on the tablet and comes
// back after the login.
orbis.sessionEnded = async () => {
  const who = login || (JSON.parse(localStorage.getItem('orbis.session') || 'null') || {}).login || '';
  keepDraft();
  let waiting = 0;
  try { waiting = who ? (await outbox.list(who)).length : 0; } catch (noStore) { waiting = 0; }
  if (form.hidden && !storedDraft(who) && waiting === 0) { location.href = '/login'; return; }
  $('session-ended').hidden = false;
  $('session-ended').scrollIntoView({ block: 'start' });
};
