// What every page shares: the JSON API with the session's token on every write, numbers shown
// with a decimal comma, and the way back to the login when the session has ended.
'use strict';
const orbis = {
  token: '',
  async call(method, path, body) {
    const options = { method, headers: {}, credentials: 'same-origin' };
    if (method !== 'GET') {
      options.headers['Content-Type'] = 'application/json';
      options.headers['X-Orbis-Token'] = orbis.token;
      options.body = JSON.stringify(body || {});
    }
    let answer;
    try {
      const response = await fetch(path, options);
      answer = await response.json();
      // (not among the API's own keys: how the answer came)
      Object.defineProperty(answer, 'status', { value: response.status });
      if (response.status === 401 && answer.login) {
        // a page that keeps what was typed says so and leads to the login itself
        answer.sessionEnded = true;
        if (orbis.sessionEnded) orbis.sessionEnded(); else location.href = '/login';
      }
    } catch (e) {
      // no answer: no network, the server away, or the answer lost on the way
      answer = { error: 'Нет связи с сервером. Проверьте сеть и повторите.', offline: true };
    }
    return answer;
  },
  sessionEnded: null,
  // the session: who is logged in and the token for writes; to the login page when there is none
  // (without a network: the last session this device had, marked offline, so that the page opened
  // from the service worker's copy still takes records into its outbox)
  async session() {
    let s = await orbis.call('GET', '/api/session');
    const kept = JSON.parse(localStorage.getItem('orbis.session') || 'null');
    if (s.offline && kept) s = { ...kept, offline: true, today: new Date(Date.now() - new Date().getTimezoneOffset() * 60000).toISOString().slice(0, 10) };
    else if (s.error) { if (!s.sessionEnded) location.href = '/login'; return null; }
    else localStorage.setItem('orbis.session', JSON.stringify({ login: s.login, role: s.role, mayAdd: s.mayAdd }));
    orbis.token = s.token || '';
    document.getElementById('who').textContent = s.login;
    document.getElementById('logout').addEventListener('click', async () => {
      localStorage.removeItem('orbis.session');
      await orbis.call('POST', '/api/logout');
      location.href = '/login';
    });
    return s;
  },
  // The service worker that keeps the pages for a tablet without a network (sw.js); a browser
  // without one, or a page not from a secure origin (https, or this machine), goes without.
  keepPages() {
    if ('serviceWorker' in navigator && window.isSecureContext) navigator.serviceWorker.register('/sw.js').catch(() => {});
  },
  // "12.5" -> "12,5"; money keeps its kopecks
  number(text) { return String(text).replace('.', ','); },
  money(text) { return String(text).replace('.', ','); },
  date(iso) { const [y, m, d] = iso.split('-'); return `${d}.${m}.${y}`; },
  element(tag, props, children) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    for (const c of children || []) e.append(c);
    return e;
  },
};
orbis.keepPages();
