// The login: "Пользователь" and "Пароль"; after a wrong pair the button waits as long as the
// server asks before the next try.
'use strict';
const form = document.getElementById('login-form');
const enter = document.getElementById('enter');
const said = document.getElementById('login-error');

function waitBeforeNextTry(seconds, text) {
  let left = seconds;
  enter.disabled = true;
  const tick = () => {
    if (left <= 0) { enter.disabled = false; said.textContent = text; return; }
    said.textContent = `${text}\nСледующая попытка через ${left} с.`;
    left -= 1;
    setTimeout(tick, 1000);
  };
  tick();
}

form.addEventListener('submit', async (event) => {
  event.preventDefault();
  const login = document.getElementById('login').value.trim();
  const password = document.getElementById('password').value;
  if (!login || !password) { said.textContent = 'Введите имя пользователя и пароль.'; return; }
  enter.disabled = true;
  said.textContent = '';
  const answer = await orbis.call('POST', '/api/login', { login, password });
  enter.disabled = false;
  // a refused pair marks both boxes, whose description the message is
  for (const box of ['login', 'password']) document.getElementById(box).setAttribute('aria-invalid', answer.error ? 'true' : 'false');
  if (answer.error) {
    document.getElementById('password').value = '';
    document.getElementById('password').focus();
    if (answer.wait) waitBeforeNextTry(answer.wait, answer.error); else said.textContent = answer.error;
    return;
  }
  location.href = answer.page;
});
document.getElementById('login').focus();
