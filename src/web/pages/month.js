// A worker's own month: his name and personnel number, per day (newest first) his records with the
// factor that made each price and his hourly works by kind, accepted or not, and the month's total
// as his pay-sheet line has it; the previous months by the arrows. The server shows him his own
// rows alone.
'use strict';
const $ = (id) => document.getElementById(id);
const weekdays = ['вс', 'пн', 'вт', 'ср', 'чт', 'пт', 'сб'];
const shifts = { 1: '1 смена', 2: '2 смена', 3: '3 смена', 4: 'сверхурочно' };
let shown = '';   // the month on the page: the arrows step from it when the box is cleared
let asked = 0;    // the latest month asked for: an earlier answer arriving after it is dropped

function figure(label, value) {
  return orbis.element('span', {}, [`${label} `, orbis.element('b', { textContent: String(value) })]);
}

function accepted(open, records) {
  if (!records) return orbis.element('span', { className: 'badge ok', textContent: 'повременно' });
  return open ? orbis.element('span', { className: 'badge', textContent: open === records ? 'не принято' : `не принято: ${open}` })
              : orbis.element('span', { className: 'badge ok', textContent: 'принято' });
}

// what made a record's price, as the save kept it
function recordFactor(r) {
  if (r.dayOff === null || r.factorShift === null) return 'надбавки не записаны';
  const f = [];
  if (r.dayOff) f.push('выходной ×2');
  if (r.factorShift === 3) f.push('ночная смена ×1,2');
  if (r.factorShift === 4) f.push('сверхурочно ×1,5');
  return f.length ? f.join(', ') : 'без надбавок';
}

function workFactor(w) {
  const f = [];
  if (w.dayOff) f.push('выходной ×2');
  if (w.night) f.push('ночь ×1,2');
  return f.length ? f.join(', ') : 'без надбавок';
}

function capital(text) { return text.charAt(0).toUpperCase() + text.slice(1); }

// "19214843.12" -> "19 214 843,12": thousands apart, as a pay slip prints them
function rub(text) {
  const [whole, part] = String(text).split('.');
  return whole.replace(/\B(?=(\d{3})+(?!\d))/g, '\u00a0') + (part === undefined ? '' : `,${part}`);
}

function line(text, factor, open) {
  return orbis.element('li', {}, [
    orbis.element('span', { textContent: text }), ' ',
    orbis.element('span', { className: 'factor', textContent: factor }),
    ...(open ? [' ', orbis.element('span', { className: 'open', textContent: '(не принято)' })] : []),
  ]);
}

function recordLine(r) {
  const made = r.quantity - r.rejects;
  return line(`${r.item} · ${r.kind}, ${shifts[r.shift] || `${r.shift} смена`}: ${rub(r.quantity)} шт.${r.rejects ? `, брак ${r.rejects}` : ''}, ${r.hours} ч — `
              + `${rub(made)} × ${orbis.number(r.price)} = ${rub(r.sum)} ₽`, recordFactor(r), !r.accepted);
}

function workLine(w) {
  return line(`${capital(w.kind)}${w.night ? ', ночь' : ''}: ${w.hours} ч × ${orbis.number(w.price)} = ${rub(w.sum)} ₽`, workFactor(w), false);
}

async function loadMonth() {
  const month = $('month').value;
  if (!month) return;   // a cleared box keeps the month shown
  const ask = ++asked;
  const answer = await orbis.call('GET', `/api/month?month=${encodeURIComponent(month)}`);
  if (ask !== asked) return;
  const days = $('days');
  days.replaceChildren();
  $('month-error').textContent = answer.error || '';
  if (answer.error) { $('total').replaceChildren(); return; }
  shown = answer.month;
  if (answer.name) $('person').textContent = answer.number ? `${answer.name}, таб. № ${answer.number}` : answer.name;
  const t = answer.total;
  $('total').replaceChildren(figure('Часы', t.hours), figure('Штук', rub(t.pieces)), figure('Брак', t.rejects), figure('Заработано', `${rub(t.earned)} ₽`),
    ...(t.open ? [figure('Не принято позиций', t.open)] : []));
  if (!answer.days.length) days.append(orbis.element('p', { className: 'empty', textContent: 'В этом месяце записей нет.' }));
  for (const d of answer.days) {
    const day = new Date(`${d.date}T00:00:00`);
    const lines = [...answer.records.filter((r) => r.date === d.date).map(recordLine),
                   ...(answer.works || []).filter((w) => w.date === d.date).map(workLine)];
    days.append(orbis.element('article', { className: d.open ? 'card' : 'card ok' }, [
      orbis.element('div', { className: 'top' }, [
        orbis.element('h3', { className: 'name', textContent: `${orbis.date(d.date)}, ${weekdays[day.getDay()]}` }),
        accepted(d.open, d.records),
      ]),
      orbis.element('div', { className: 'figures' }, [figure('Часы', d.hours), figure('Штук', rub(d.pieces)), figure('Заработано', `${rub(d.earned)} ₽`)]),
      orbis.element('ul', { className: 'lines' }, lines),
    ]));
  }
}

function step(months) {
  // from the box's month, or from the month shown when the box was cleared or holds no month
  const typed = /^\d{4}-\d{2}$/.test($('month').value) ? $('month').value : shown;
  if (!typed) return;
  const [y, m] = typed.split('-').map(Number);
  const d = new Date(y, m - 1 + months, 1);
  $('month').value = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`;
  loadMonth();
}

$('month').addEventListener('change', loadMonth);
$('previous').addEventListener('click', () => step(-1));
$('next').addEventListener('click', () => step(1));

(async () => {
  const s = await orbis.session();
  if (!s) return;
  if (!$('month').value) $('month').value = s.today.slice(0, 7);   // unless one was chosen meanwhile
  await loadMonth();
})();
