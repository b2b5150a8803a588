// A search box with its list of choices: typing asks the server (which compares by one key: case,
// ё, Latin look-alikes, spaces and hyphens aside), arrows and Enter or a touch pick, "Не найдено"
// when nothing matches. Enter typed before the answer has come (a badge scanner types the number
// and Enter at once) waits for the answer and picks from it, the badge's own number first; it never
// sends the form.
'use strict';

function searchBox(input, list, url, rowsKey, describe, pick) {
  let timer = 0, asked = 0, current = -1, shownFor = null, rows = [];
  let pending = null, pendingText = null;   // the answer on its way (a promise of the rows) and the text asked
  let waitingEnter = false;                 // Enter waits for that answer
  const close = () => {
    list.replaceChildren(); input.setAttribute('aria-expanded', 'false'); input.removeAttribute('aria-activedescendant');
    current = -1; rows = []; shownFor = null;
  };
  const options = () => [...list.children].filter((li) => li.getAttribute('aria-disabled') !== 'true');
  const mark = (i) => {
    const items = options();
    if (!items.length) return;
    current = Math.max(0, Math.min(i, items.length - 1));
    items.forEach((li, k) => li.setAttribute('aria-selected', String(k === current)));
    input.setAttribute('aria-activedescendant', items[current].id);
    items[current].scrollIntoView({ block: 'nearest' });
  };
  const choose = (row) => { pick(row); close(); };
  const show = (text, found) => {
    list.replaceChildren();
    rows = found;
    shownFor = text;
    found.forEach((row, k) => {
      const li = orbis.element('li', { id: `${list.id}-${k}` }, describe(row));
      li.setAttribute('role', 'option');
      li.addEventListener('mousedown', (e) => e.preventDefault());
      li.addEventListener('click', () => choose(row));
      list.append(li);
    });
    if (!found.length && text.trim()) {
      const none = orbis.element('li', { className: 'none', textContent: `Не найдено: «${text.trim()}»` });
      none.setAttribute('aria-disabled', 'true');
      none.setAttribute('role', 'option');
      none.id = `${list.id}-none`;
      list.append(none);
    }
    input.setAttribute('aria-expanded', String(list.children.length > 0));
    if (found.length) mark(0); else input.removeAttribute('aria-activedescendant');
  };
  // asks for the text now; the promise of its rows (a later question makes an earlier answer moot)
  const ask = (text) => {
    clearTimeout(timer);
    const mine = ++asked;
    pendingText = text;
    pending = orbis.call('GET', url(text)).then((answer) => {
      if (mine !== asked) return null;
      pending = null;
      const found = answer[rowsKey] || [];
      if (document.activeElement === input || waitingEnter) {
        show(text, found);
        if (answer.error && list.lastChild) list.lastChild.textContent = answer.error;
      }
      return found;
    });
    return pending;
  };
  input.addEventListener('input', () => {
    pick(null);   // typed over: the choice must be made again
    clearTimeout(timer);
    ++asked;      // an answer still on its way is for an older text
    pending = null;
    pendingText = null;
    timer = setTimeout(() => ask(input.value), 150);
  });
  input.addEventListener('keydown', async (e) => {
    const open = options().length > 0;
    if (e.key === 'ArrowDown' && open) { mark(current + 1); e.preventDefault(); }
    else if (e.key === 'ArrowUp' && open) { mark(current - 1); e.preventDefault(); }
    else if (e.key === 'Escape' && list.children.length) { close(); e.stopPropagation(); e.preventDefault(); }
    else if (e.key === 'Enter') {
      // never the form's submit from a search box
      e.preventDefault();
      const text = input.value;
      if (!text.trim()) return;
      let found = rows;
      if (shownFor !== text) {
        waitingEnter = true;
        found = await (pending && pendingText === text ? pending : ask(text));
        waitingEnter = false;
        if (found === null || input.value !== text) return;   // typed on meanwhile
      }
      const badge = found.find((r) => r.badge);
      if (badge) choose(badge);
      else if (found.length && current >= 0 && found[current]) choose(found[current]);
      else if (found.length === 1) choose(found[0]);
    }
  });
  input.addEventListener('blur', () => setTimeout(() => { if (document.activeElement !== input) close(); }, 150));
  return {
    // a text put in the box from elsewhere (the camera's badge): looked up and picked as Enter does
    async enter(text) {
      input.value = text;
      input.dispatchEvent(new Event('input'));
      input.focus();
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    },
  };
}
