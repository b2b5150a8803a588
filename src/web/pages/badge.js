// A worker's badge read by the tablet's camera: a QR code or a barcode holding his personnel
// number, through the browser's own BarcodeDetector. Where the browser has none the button is not
// shown (a USB badge scanner types the number and Enter into the box: search.js picks from that).
'use strict';

const badgeFormats = ['qr_code', 'code_128', 'code_39', 'ean_13', 'ean_8', 'itf', 'codabar', 'data_matrix'];

// The personnel number a badge holds: its digits ("ТАБ:0029" and "0029" are 29's badge).
function badgeNumber(raw) {
  const digits = String(raw || '').match(/[0-9]+/g);
  return digits ? digits.join('') : '';
}

function cameraBadge(button, found) {
  if (!('BarcodeDetector' in window) || !navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) return;
  button.hidden = false;
  const dialog = document.getElementById('camera');
  const video = document.getElementById('camera-video');
  const said = document.getElementById('camera-said');
  let stream = null, timer = 0;
  const stop = () => {
    clearTimeout(timer);
    if (stream) for (const t of stream.getTracks()) t.stop();
    stream = null;
    video.srcObject = null;
    dialog.hidden = true;
    button.focus();
  };
  document.getElementById('camera-close').addEventListener('click', stop);
  dialog.addEventListener('keydown', (e) => { if (e.key === 'Escape') { stop(); e.stopPropagation(); } });
  button.addEventListener('click', async () => {
    said.textContent = 'Наведите камеру на пропуск.';
    dialog.hidden = false;
    document.getElementById('camera-close').focus();
    let detector;
    try {
      const known = await BarcodeDetector.getSupportedFormats();
      detector = new BarcodeDetector({ formats: badgeFormats.filter((f) => known.includes(f)) });
      stream = await navigator.mediaDevices.getUserMedia({ video: { facingMode: 'environment' }, audio: false });
    } catch (e) {
      said.textContent = 'Камера недоступна: разрешите её браузеру или введите табельный номер.';
      return;
    }
    video.srcObject = stream;
    await video.play().catch(() => {});
    const look = async () => {
      if (!stream) return;
      try {
        const codes = await detector.detect(video);
        const number = codes.map((c) => badgeNumber(c.rawValue)).find((n) => n);
        if (number) { stop(); found(number); return; }
      } catch (e) { /* a frame not ready yet */ }
      timer = setTimeout(look, 200);
    };
    look();
  });
}

// A USB badge scanner types like a keyboard, fast: digits then Enter, each key within a few tens of
// milliseconds. Typed so while no box has the focus (the shift's list on the screen), it is a
// badge; a person's slower typing there is left alone.
function scannerOutsideBoxes(found) {
  let digits = '', last = 0;
  document.addEventListener('keydown', (e) => {
    const t = e.target;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA' || t.isContentEditable)) { digits = ''; return; }
    if (e.ctrlKey || e.altKey || e.metaKey) { digits = ''; return; }
    const now = performance.now();
    if (now - last > 80) digits = '';
    last = now;
    if (/^[0-9]$/.test(e.key)) { digits += e.key; return; }
    if (e.key === 'Enter' && digits) {
      e.preventDefault();
      const number = digits;
      digits = '';
      found(number);
      return;
    }
    digits = '';
  }, true);
}
