// A worker's own month: per day his hours, pieces and earnings, accepted or not, and the month so
// far; the previous months by the arrows. The server shows him his own rows alone.
'use strict';
const $ = (id) => document.getElementById(id);
const weekdays = ['вс', 'пн', 'вт', 'ср', 'чт', 'пт', 'сб'];

function figure(label, value) {
  return orbis.element('span', {}, [`${label} `, orbis.element('b', { textContent: String(value) })]);
}

function accepted(open, records) {
  if (!records) return orbis.element('span', { className: 'badge ok', textContent: 'повременно' });
  return open ? orbis.element('span', { className: 'badge', textContent: open === records ? 'не принято' : `не принято: ${open}` })
              : orbis.element('span', { className: 'badge ok', textContent: 'принято' });
}

async function loadMonth() {
  const answer = await orbis.call('GET', `/api/month?month=${$('month').value}`);
  const days = $('days');
  days.replaceChildren();
  $('month-error').textContent = answer.error || '';
  if (answer.error) { $('total').replaceChildren(); return; }
  const t = answer.total;
  $('total').replaceChildren(figure('Часы', t.hours), figure('Штук', t.pieces), figure('Брак', t.rejects), figure('Заработано', `${orbis.money(t.earned)} ₽`),
    ...(t.open ? [figure('Не принято позиций', t.open)] : []));
  if (!answer.days.length) days.append(orbis.element('p', { className: 'empty', textContent: 'В этом месяце записей нет.' }));
  for (const d of answer.days) {
    const day = new Date(`${d.date}T00:00:00`);
    const lines = answer.records.filter((r) => r.date === d.date).map((r) => orbis.element('li', {
      textContent: `${r.item} · ${r.kind}: ${r.quantity} шт.${r.rejects ? `, брак ${r.rejects}` : ''}, ${r.hours} ч, по ${orbis.number(r.price)} = ${orbis.money(r.sum)} ₽${r.accepted ? '' : ' (не принято)'}`,
    }));
    days.append(orbis.element('article', { className: d.open ? 'card' : 'card ok' }, [
      orbis.element('div', { className: 'top' }, [
        orbis.element('span', { className: 'name', textContent: `${orbis.date(d.date)}, ${weekdays[day.getDay()]}` }),
        accepted(d.open, d.records),
      ]),
      orbis.element('div', { className: 'figures' }, [figure('Часы', d.hours), figure('Штук', d.pieces), figure('Заработано', `${orbis.money(d.earned)} ₽`)]),
      orbis.element('ul', { className: 'lines' }, lines),
    ]));
  }
}

function step(months) {
  const [y, m] = $('month').value.split('-').map(Number);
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
  $('month').value = s.today.slice(0, 7);
  await loadMonth();
})();
