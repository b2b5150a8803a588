// The tablet's outbox: a record "Записать" could not hand to the server (no network, the server
// away, the session ended, the answer lost on the way) waits here, in the browser's IndexedDB, and is
// sent again on reconnect and at the page's next load. Each record carries the id the page made for
// it, so a record whose first answer was lost is stored once: the server answers "уже записано". A
// record the server refuses when it arrives (a closed month, a duplicate, no price) stays here with
// the server's message until the foreman fixes it or drops it.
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
    // answer (the network is still away). One sending at a time per page: a second call waits for
    // the first. Answers how many were saved and refused.
    flush(login) {
      sending = (sending || Promise.resolve()).catch(() => {}).then(async () => {
        const done = { saved: 0, refused: 0, waiting: 0 };
        for (const item of await box.list(login)) {
          if (item.state !== 'waiting') continue;
          const { outcome } = await box.send(item);
          done[outcome] += 1;
          if (outcome === 'waiting') break;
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
