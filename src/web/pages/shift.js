// The foreman's page: the records of a date and shift as the work window lists them, "Добавить"
// and "Копия" of a record. The worker and the operation are found as one types; the price is the
// server's (the desktop's computation), and "Записать" saves through the desktop's own path.
'use strict';
const $ = (id) => document.getElementById(id);
const form = $('entry');
let entry = { worker: 0, operation: 0, copyOf: 0, price: '0', paint: false, clientId: '' };
let mayAdd = false;
let login = '';        // whose draft and outbox these are (a tablet may pass from one foreman to another)
let saving = null;     // the save under way: a second tap waits, "Отмена" waits for its answer

function shiftName(n) { return n === 4 ? 'переработка' : `${n} смена`; }

// A box's text as the whole number it shows (digits only, at most 9 after leading zeros); null for
// anything else: "7,5" is not 75 and "-12" not 12.
function whole(text) {
  const t = text.trim();
  return /^[0-9]+$/.test(t) && t.replace(/^0+(?=.)/, '').length <= 9 ? BigInt(t) : null;
}

// (pieces − rejects) × "12.3457", exactly, in the general format with a decimal comma; empty while
// a box holds no whole number
function earned(quantity, rejects, price) {
  const pieces = whole(quantity), rejected = whole(rejects);
  if (pieces === null || rejected === null) return '';
  return times(pieces - rejected, price);
}

function times(q, price) {
  const [units, frac = ''] = String(price).split('.');
  const scaled = BigInt(units + frac.padEnd(4, '0').slice(0, 4)) * q;
  const sign = scaled < 0n ? '-' : '';
  const s = (scaled < 0n ? -scaled : scaled).toString().padStart(5, '0');
  const fraction = s.slice(-4).replace(/0+$/, '');
  return sign + s.slice(0, -4) + (fraction ? ',' + fraction : '');
}

// The list shows the answer to the last date and shift asked: an earlier answer that comes late (a
// slow network, two changes in a row) is dropped, never drawn over the later one.
let listAsked = 0;
async function loadRecords() {
  const asked = ++listAsked, date = $('date').value, shift = $('shift').value;
  const answer = await orbis.call('GET', `/api/records?date=${date}&shift=${shift}`);
  if (asked !== listAsked) return;
  const list = $('records');
  list.replaceChildren();
  list.dataset.shown = `${date}/${shift}`;
  if (answer.error) { $('list-said').textContent = answer.error; return; }
  $('list-said').textContent = answer.records.length ? `Позиций: ${answer.records.length}` : '';
  if (!answer.records.length) list.append(orbis.element('p', { className: 'empty', textContent: 'В этой смене записей нет.' }));
  for (const r of answer.records) {
    const colour = r.colour ? (r.colour === 1 ? ' (грунт)' : ` · цвет ${r.colour}`) : '';
    const card = orbis.element('article', { className: r.accepted ? 'card ok' : 'card' }, [
      orbis.element('div', { className: 'top' }, [
        orbis.element('span', { className: 'name', textContent: r.workerName }),
        orbis.element('span', { className: r.accepted ? 'badge ok' : 'badge', textContent: r.accepted ? 'принято' : 'не принято' }),
      ]),
      orbis.element('div', { className: 'what', textContent: `${r.item} · ${r.kind} · ${r.product}${colour}` }),
      orbis.element('div', { className: 'figures' }, [
        figure('Кол-во', r.quantity), figure('Брак', r.rejects), figure('Время', r.hours),
        figure('Цена', orbis.number(r.price)), figure('Сумма', orbis.money(r.sum)),
      ]),
    ]);
    if (mayAdd) {
      const copy = orbis.element('button', { type: 'button', textContent: 'Копия', className: 'copy' });
      copy.setAttribute('aria-label', `Копия: ${r.workerName}, ${r.item}, ${r.kind}`);
      copy.addEventListener('click', () => openEntry(r));
      card.append(orbis.element('div', { className: 'actions' }, [copy]));
    }
    list.append(card);
  }
}

function figure(label, value) {
  return orbis.element('span', {}, [`${label} `, orbis.element('b', { textContent: String(value) })]);
}

function clearErrors() {
  for (const f of ['worker', 'operation', 'quantity', 'rejects', 'hours', 'colour']) { $(`${f}-error`).textContent = ''; $(f).classList.remove('bad'); $(f).removeAttribute('aria-invalid'); }
  $('entry-error').textContent = '';
}

function showPrice() {
  $('price').value = orbis.number(entry.price);
  $('sum').value = earned($('quantity').value, $('rejects').value, entry.price);
}

async function priceFor(operation) {
  const p = await orbis.call('GET', `/api/price?operation=${operation}&date=${$('date').value}&shift=${$('shift').value}&copyOf=${entry.copyOf}`);
  if (p.error) { $('operation-error').textContent = p.error; return; }
  entry.price = p.price;
  entry.paint = p.paint;
  $('base').value = orbis.number(p.base);
  $('colour').disabled = !p.paint;
  if (!p.paint) $('colour').value = '';
  $('entry-where').replaceChildren(`Дата ${orbis.date($('date').value)}, ${shiftName(Number($('shift').value))}`,
    ...(p.dayOff ? [' · ', orbis.element('span', { className: 'dayoff', textContent: 'выходной: цена ×2' })] : []));
  showPrice();
  keepDraft();
}

// "Добавить" (no record) or "Копия" of a record
function openEntry(record) {
  clearErrors();
  entry = { worker: 0, operation: 0, copyOf: record ? record.id : 0, price: '0', paint: false, clientId: newClientId() };
  $('entry-title').textContent = record ? 'Копия позиции' : 'Новая позиция';
  $('worker').value = record ? record.workerName : '';
  $('operation').value = record ? `${record.item}; ${record.kind}; ${record.product}` : '';
  $('quantity').value = record ? record.quantity : '';
  $('rejects').value = record ? record.rejects : '0';
  $('hours').value = record ? record.hours : '';   // typed, never a silent 0
  $('colour').value = record && record.colour ? record.colour : '';
  $('colour').disabled = true;
  $('base').value = ''; $('price').value = ''; $('sum').value = '';
  $('entry-where').textContent = `Дата ${orbis.date($('date').value)}, ${shiftName(Number($('shift').value))}`;
  form.hidden = false;
  $('add').hidden = true;
  if (record) {
    entry.worker = record.worker;
    entry.operation = record.operation;
    priceFor(record.operation);
  }
  keepDraft();
  $('worker').focus();
  form.scrollIntoView({ block: 'start' });
}

function closeEntry() {
  form.hidden = true;
  $('add').hidden = !mayAdd;
  for (const list of ['worker-choices', 'operation-choices']) $(list).replaceChildren();
}

// A search box with its list of choices: typing asks the server, arrows and Enter or a touch pick.
function searchBox(input, list, url, rowsKey, describe, pick) {
  let timer = 0, asked = 0, current = -1;
  const close = () => { list.replaceChildren(); input.setAttribute('aria-expanded', 'false'); current = -1; };
  const mark = (i) => {
    const items = [...list.children];
    current = Math.max(0, Math.min(i, items.length - 1));
    items.forEach((li, k) => li.setAttribute('aria-selected', String(k === current)));
    if (items[current]) items[current].scrollIntoView({ block: 'nearest' });
  };
  input.addEventListener('input', () => {
    pick(null);   // typed over: the choice must be made again
    clearTimeout(timer);
    timer = setTimeout(async () => {
      const mine = ++asked;
      const answer = await orbis.call('GET', url(input.value));
      if (mine !== asked || document.activeElement !== input) return;
      list.replaceChildren();
      for (const row of answer[rowsKey] || []) {
        const li = orbis.element('li', { role: 'option' }, describe(row));
        li.addEventListener('mousedown', (e) => e.preventDefault());
        li.addEventListener('click', () => { pick(row); close(); });
        list.append(li);
      }
      input.setAttribute('aria-expanded', String(list.children.length > 0));
      if (list.children.length) mark(0);
    }, 150);
  });
  input.addEventListener('keydown', (e) => {
    const open = list.children.length > 0;
    if (e.key === 'ArrowDown' && open) { mark(current + 1); e.preventDefault(); }
    else if (e.key === 'ArrowUp' && open) { mark(current - 1); e.preventDefault(); }
    else if (e.key === 'Enter' && open && current >= 0) { list.children[current].click(); e.preventDefault(); }
    else if (e.key === 'Escape' && open) { close(); e.stopPropagation(); e.preventDefault(); }
  });
  input.addEventListener('blur', () => setTimeout(close, 150));
}

searchBox($('worker'), $('worker-choices'),
  (q) => `/api/workers?q=${encodeURIComponent(q)}`, 'workers',
  (w) => [w.name, ...(w.number ? [' ', orbis.element('small', { textContent: `№ ${w.number}` })] : [])],
  (w) => {
    entry.worker = w ? w.id : 0;
    if (!w) return;
    $('worker').value = w.name;
    $('worker-error').textContent = '';
    keepDraft();
    $('operation').focus();
  });
searchBox($('operation'), $('operation-choices'),
  (q) => `/api/operations?q=${encodeURIComponent(q)}`, 'operations',
  (o) => [o.description, ' ', orbis.element('small', { textContent: `${orbis.number(o.base)}` })],
  async (o) => {
    entry.operation = o ? o.id : 0;
    if (!o) { $('base').value = ''; $('price').value = ''; $('sum').value = ''; return; }
    $('operation').value = o.description;
    $('operation-error').textContent = '';
    await priceFor(o.id);
    $('quantity').focus();
    $('quantity').select();
  });

// The boxes keep what was typed; "Записать" sends it as it stands, and the server checks it as the
// desktop's dialog does (core's entry check, then the save function), its message beside the box.
$('quantity').addEventListener('input', showPrice);
$('rejects').addEventListener('input', showPrice);
for (const id of ['quantity', 'rejects', 'hours', 'colour'])
  $(id).addEventListener('input', () => { $(`${id}-error`).textContent = ''; $(id).classList.remove('bad'); $(id).removeAttribute('aria-invalid'); });

form.addEventListener('submit', (e) => {
  e.preventDefault();
  if (saving) return;   // a second tap while the first save runs
  clearErrors();
  const body = {
    worker: entry.worker, operation: entry.operation, copyOf: entry.copyOf,
    quantity: $('quantity').value, rejects: $('rejects').value, hours: $('hours').value, colour: $('colour').value,
    date: $('date').value, shift: Number($('shift').value), clientId: entry.clientId,
  };
  const label = { worker: $('worker').value, operation: $('operation').value };
  saving = save({ clientId: entry.clientId, login, body, label, created: Date.now(), state: 'waiting' }).finally(() => { saving = null; });
});

// "Записать": the record goes into the outbox first, so that whatever becomes of the request (no
// network, the answer lost, the page reloaded meanwhile) it is on the tablet and is sent again with
// the same id; then to the server. Saved: out of the outbox, the form closed. Refused, or not
// finished now (a lock held elsewhere): the message beside its box, the form as typed (the outbox
// does not keep what the form holds). No answer: it stays in the outbox and the form closes.
async function save(item) {
  $('save').disabled = true;
  $('save').textContent = 'Сохраняется…';
  form.setAttribute('aria-busy', 'true');
  let kept = true;
  try { await outbox.put(item); } catch (noStore) { kept = false; }   // a browser without IndexedDB: the form keeps it
  const answer = await orbis.call('POST', '/api/records', item.body);
  $('save').disabled = false;
  $('save').textContent = 'Записать';
  $('cancel').textContent = 'Отмена';
  form.removeAttribute('aria-busy');
  showNetwork(!answer.offline);
  if (answer.saved) {
    if (kept) await outbox.remove(item.clientId).catch(() => {});
    dropDraft();
    closeEntry();
    await loadRecords();
    $('list-said').textContent = `${answer.already ? 'Уже записано' : 'Записано'}. ${$('list-said').textContent}`;
    sendOutbox();   // what waited goes along now that the server answers
    return;
  }
  // (a failure that passes, "again", is said here too: the foreman, at the form, saves it once more)
  if (answer.status === 422 || answer.again || !kept) {
    if (kept) await outbox.remove(item.clientId).catch(() => {});
    const field = answer.field && $(`${answer.field}-error`) ? answer.field : '';
    (field ? $(`${field}-error`) : $('entry-error')).textContent = answer.error;
    if (field) { $(field).classList.add('bad'); $(field).setAttribute('aria-invalid', 'true'); $(field).focus(); }
    return;
  }
  dropDraft();
  closeEntry();
  await showOutbox();
  if (!answer.sessionEnded) {
    $('list-said').textContent = answer.offline ? 'Нет связи: запись сохранена на планшете.'
      : `${answer.error} Запись сохранена на планшете и уйдёт позже.`;
  }
}

// "Отмена" and Esc: while a save runs they wait for its answer (the record may be stored by then);
// otherwise the form closes and what was typed in it goes.
function cancelEntry() {
  if (saving) {
    $('cancel').textContent = 'Ждём…';
    return;
  }
  dropDraft();
  closeEntry();
}
$('cancel').addEventListener('click', cancelEntry);
form.addEventListener('keydown', (e) => { if (e.key === 'Escape') cancelEntry(); });
form.addEventListener('input', keepDraft);
$('add').addEventListener('click', () => openEntry(null));
$('date').addEventListener('change', placeChanged);
$('shift').addEventListener('change', placeChanged);

// Another date or shift: the list of it; an open form keeps what was typed and is priced again for it.
function placeChanged() {
  if (!form.hidden) {
    $('entry-where').textContent = `Дата ${orbis.date($('date').value)}, ${shiftName(Number($('shift').value))}`;
    if (entry.operation) priceFor(entry.operation);
    keepDraft();
  }
  loadRecords();
}

(async () => {
  const s = await orbis.session();
  if (!s) return;
  if (s.role === 'orbis_worker') { location.href = '/month'; return; }
  login = s.login;
  mayAdd = s.mayAdd;
  $('add').hidden = !mayAdd;
  $('date').value = s.today;
  showNetwork(!s.offline);
  const draft = mayAdd ? storedDraft(login) : null;
  if (draft) restoreDraft(draft);
  await loadRecords();
  await showOutbox();
  if (!s.offline) sendOutbox();
})();
