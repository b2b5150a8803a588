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
      if (response.status === 401 && answer.login) { location.href = '/login'; }
    } catch (e) {
      answer = { error: 'Нет связи с сервером. Проверьте сеть и повторите.' };
    }
    return answer;
  },
  // the session: who is logged in and the token for writes; to the login page when there is none
  async session() {
    const s = await orbis.call('GET', '/api/session');
    if (s.error) { location.href = '/login'; return null; }
    orbis.token = s.token;
    document.getElementById('who').textContent = s.login;
    document.getElementById('logout').addEventListener('click', async () => {
      await orbis.call('POST', '/api/logout');
      location.href = '/login';
    });
    return s;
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
