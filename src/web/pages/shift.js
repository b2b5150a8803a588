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
let closed = '';   // the message of the shown date's closed month
let today = '';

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
  if (answer.error) {
    // no network: records are still typed, into the outbox (the server says later if the month is closed)
    if (answer.offline && form.hidden) $('add').hidden = !mayAdd || !!closed;
    $('list-said').textContent = answer.error;
    return;
  }
  // a closed month: said at once, and nothing offered that the server would refuse
  closed = answer.closed || '';
  $('closed').textContent = closed ? `${closed} Добавлять и копировать записи нельзя.` : '';
  $('closed').hidden = !closed;
  if (form.hidden) $('add').hidden = !mayAdd || !!closed;
  $('list-said').textContent = answer.records.length ? `Позиций: ${answer.records.length}` : '';
  if (!answer.records.length) list.append(orbis.element('p', { className: 'empty', textContent: 'В этой смене записей нет.' }));
  for (const r of answer.records) {
    const colour = r.colour ? (r.colour === 1 ? ' (грунт)' : ` · цвет ${r.colour}`) : '';
    const card = orbis.element('article', { className: r.accepted ? 'card ok' : 'card', id: `record-${r.id}` }, [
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
    if (mayAdd && !closed) {
      const copy = orbis.element('button', { type: 'button', textContent: 'Копия', className: 'copy' });
      copy.setAttribute('aria-label', `Копия: ${r.workerName}, ${r.item}, ${r.kind}`);
      copy.addEventListener('click', () => openEntry(r));
      card.append(orbis.element('div', { className: 'actions' }, [copy]));
    }
    list.append(card);
  }
}

// The record just saved: highlighted, with "Отменить" for 10 seconds (the server takes back a
// foreman's own unaccepted record of the last minutes, and the trail keeps the deletion).
let undoTimer = 0;
function offerUndo(id) {
  clearInterval(undoTimer);
  const card = $(`record-${id}`);
  if (!card) return;
  card.classList.add('fresh');
  card.scrollIntoView({ block: 'nearest' });
  const undo = orbis.element('button', { type: 'button', className: 'undo' });
  undo.setAttribute('aria-label', 'Отменить только что записанную позицию');
  let left = 10;
  const tick = () => { undo.textContent = `Отменить (${left})`; };
  tick();
  const actions = card.querySelector('.actions') || card.appendChild(orbis.element('div', { className: 'actions' }));
  actions.prepend(undo);
  const end = () => { clearInterval(undoTimer); undo.remove(); card.classList.remove('fresh'); };
  undoTimer = setInterval(() => { if (--left <= 0) end(); else tick(); }, 1000);
  undo.addEventListener('click', async () => {
    clearInterval(undoTimer);
    undo.disabled = true;
    const answer = await orbis.call('POST', '/api/undo', { id });
    if (answer.error) { end(); $('list-said').textContent = answer.error; return; }
    await loadRecords();
    $('list-said').textContent = `Запись отменена. ${$('list-said').textContent}`;
    $('add').focus();
  });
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
  $('base').value = p.noPrice ? 'нет расценки' : orbis.number(p.base);
  $('operation-said').textContent = p.noPrice ? 'Нет расценки: у операции нет нормы, запись будет по цене 0.' : '';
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
  $('worker-chosen').textContent = ''; $('operation-said').textContent = ''; $('question').hidden = true;
  $('entry-where').textContent = `Дата ${orbis.date($('date').value)}, ${shiftName(Number($('shift').value))}`;
  form.hidden = false;
  $('add').hidden = true;
  if (record) {
    entry.worker = record.worker;
    entry.operation = record.operation;
    askUsual();
    priceFor(record.operation);
  }
  keepDraft();
  $('worker').focus();
  form.scrollIntoView({ block: 'start' });
}

function closeEntry() {
  form.hidden = true;
  $('question').hidden = true;
  $('add').hidden = !mayAdd || !!closed;
  for (const list of ['worker-choices', 'operation-choices']) $(list).replaceChildren();
}

const workerBox = searchBox($('worker'), $('worker-choices'),
  (q) => `/api/workers?q=${encodeURIComponent(q)}`, 'workers',
  (w) => [w.name, ...(w.number ? [' ', orbis.element('small', { textContent: `таб. № ${w.number}` })] : [])],
  (w) => {
    entry.worker = w ? w.id : 0;
    askUsual();
    $('worker-chosen').textContent = w ? `${w.name}${w.number ? ` · таб. № ${w.number}` : ''}` : '';
    if (!w) return;
    $('worker').value = w.name;
    $('worker-error').textContent = '';
    keepDraft();
    $('operation').focus();
  });
cameraBadge($('camera-open'), (number) => workerBox.enter(number));
// a badge scanned while no box has the focus: a new record for that worker
scannerOutsideBoxes((number) => {
  if (!mayAdd || closed || $('add').hidden) return;
  openEntry(null);
  workerBox.enter(number);
});
searchBox($('operation'), $('operation-choices'),
  (q) => `/api/operations?q=${encodeURIComponent(q)}`, 'operations',
  (o) => [o.description, ' ', orbis.element('small', { textContent: o.noPrice ? 'нет расценки' : `${orbis.number(o.base)}` })],
  async (o) => {
    entry.operation = o ? o.id : 0;
    if (!o) { askUsual(); $('base').value = ''; $('price').value = ''; $('sum').value = ''; $('operation-said').textContent = ''; return; }
    $('operation').value = o.description;
    $('operation-error').textContent = '';
    await priceFor(o.id);
    askUsual();   // after the price: the person's requests are answered one at a time
    $('quantity').focus();
    $('quantity').select();
  });

// The boxes keep what was typed; "Записать" sends it as it stands, and the server checks it as the
// desktop's dialog does (core's entry check, then the save function), its message beside the box.
$('quantity').addEventListener('input', showPrice);
$('rejects').addEventListener('input', showPrice);
for (const id of ['quantity', 'rejects', 'hours', 'colour'])
  $(id).addEventListener('input', () => { $(`${id}-error`).textContent = ''; $(id).classList.remove('bad'); $(id).removeAttribute('aria-invalid'); });

// Ten times the worker's usual pieces is asked about before the save, not refused. His usual is
// asked once the worker and the operation are both picked, so the save waits for nothing more.
let usual = Promise.resolve(null);
function askUsual() {
  const worker = entry.worker, operation = entry.operation;
  usual = worker && operation
    ? orbis.call('GET', `/api/usual?worker=${worker}&operation=${operation}`)
      .then((a) => (a.usual && entry.worker === worker && entry.operation === operation ? a : null))
    : Promise.resolve(null);
}
async function unusualQuantity() {
  const u = await usual, pieces = whole($('quantity').value);
  if (!u || pieces === null || pieces <= BigInt(u.askAbove)) return '';
  // the question in the desktop dialog's words (core's), asked only when there is one
  const a = await orbis.call('GET', `/api/usual?worker=${entry.worker}&operation=${entry.operation}&quantity=${pieces}`);
  return a.question || '';
}
let confirmedQuantity = null;
$('question-yes').addEventListener('click', () => { confirmedQuantity = $('quantity').value; $('question').hidden = true; form.requestSubmit(); });
$('question-no').addEventListener('click', () => { $('question').hidden = true; $('quantity').focus(); $('quantity').select(); });

form.addEventListener('submit', (e) => {
  e.preventDefault();
  if (saving) return;   // a second tap while the first save runs
  clearErrors();
  if ($('date').value > today) { dateRefused(); return; }
  saving = submitEntry().finally(() => { saving = null; });
});

// The question before an unusual quantity first (the save waits for the answer to it), then the save.
async function submitEntry() {
  $('save').disabled = true;
  if (confirmedQuantity !== $('quantity').value) {
    const question = await unusualQuantity();
    if (question) {
      $('save').disabled = false;
      $('question-text').textContent = question;
      $('question').hidden = false;
      $('question-yes').focus();
      return;
    }
  }
  confirmedQuantity = null;
  const body = {
    worker: entry.worker, operation: entry.operation, copyOf: entry.copyOf,
    quantity: $('quantity').value, rejects: $('rejects').value, hours: $('hours').value, colour: $('colour').value,
    date: $('date').value, shift: Number($('shift').value), clientId: entry.clientId,
  };
  const label = { worker: $('worker').value, operation: $('operation').value };
  await save({ clientId: entry.clientId, login, body, label, created: Date.now(), state: 'waiting' });
}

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
    // what waited goes along now that the server answers; then the record just saved is offered
    // "Отменить", on the list as it stands after that (a record that went through the outbox later is
    // not offered it: the foreman is elsewhere by then)
    sendOutbox().finally(() => offerUndo(answer.id));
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
$('quantity').addEventListener('input', () => { $('question').hidden = true; });
// The keyboard's "Далее" (Enter) in the quantity or the rejects goes on to the first box still
// empty (the hours, a paint's colour) instead of a tap on it; with all filled it saves.
for (const id of ['quantity', 'rejects'])
  $(id).addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    const next = ['hours', 'colour'].map($).find((box) => !box.disabled && !box.value.trim());
    if (next) { e.preventDefault(); next.focus(); }
  });
$('cancel').addEventListener('click', cancelEntry);
form.addEventListener('keydown', (e) => { if (e.key === 'Escape') cancelEntry(); });
form.addEventListener('input', keepDraft);
$('add').addEventListener('click', () => openEntry(null));
// A day after today is refused here as the server's save refuses it. The date and shift shown are
// remembered on this device: a reload, a new login or an ended session comes back to them the same
// day; the next day starts at its own date, in the shift last shown. An open form stays open on
// another date or shift: what was typed is kept (its draft follows) and priced again for it.
function dateRefused() {
  $('date-error').textContent = `Дата ${orbis.date($('date').value)} ещё не наступила: записывают сделанное сегодня или раньше.`;
  $('date').setAttribute('aria-invalid', 'true');
  $('date').classList.add('bad');
}
function shown() {
  $('date-error').textContent = ''; $('date').removeAttribute('aria-invalid'); $('date').classList.remove('bad');
  if (!form.hidden) {
    $('entry-where').textContent = `Дата ${orbis.date($('date').value)}, ${shiftName(Number($('shift').value))}`;
    if (entry.operation && $('date').value <= today) priceFor(entry.operation);
    keepDraft();
  }
  if ($('date').value > today) {
    dateRefused();
    ++listAsked;   // an answer still on its way is for another date
    closed = '';
    $('closed').hidden = true;
    $('add').hidden = true;
    $('records').replaceChildren();
    $('list-said').textContent = '';
    return;
  }
  try { localStorage.setItem('orbis.shift', JSON.stringify({ date: $('date').value, shift: $('shift').value, on: today })); } catch (e) { /* private mode */ }
  loadRecords();
}
$('date').addEventListener('change', shown);
$('shift').addEventListener('change', shown);

(async () => {
  const s = await orbis.session();
  if (!s) return;
  if (s.role === 'orbis_worker') { location.href = '/month'; return; }
  login = s.login;
  mayAdd = s.mayAdd;
  today = s.today;
  $('date').max = today;
  showNetwork(!s.offline);
  // the date and shift: an open form's draft's (the form comes back as it was), else the ones
  // remembered on this device today, else today's
  let kept = null;
  try { kept = JSON.parse(localStorage.getItem('orbis.shift') || 'null'); } catch (e) { kept = null; }
  $('date').value = kept && kept.on === today && /^\d{4}-\d{2}-\d{2}$/.test(kept.date) && kept.date <= today ? kept.date : today;
  if (kept && ['1', '2', '3', '4'].includes(kept.shift)) $('shift').value = kept.shift;
  $('add').hidden = true;   // till the list says whether the month is open
  const draft = mayAdd ? storedDraft(login) : null;
  if (draft) restoreDraft(draft);
  await loadRecords();
  await showOutbox();
  if (!s.offline) sendOutbox();
})();
