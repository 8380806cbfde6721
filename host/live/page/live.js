// The live panel page: frames from the server drawn on a canvas, the mouse sent back as the
// host's presses and releases, and the variables, panel controls, failures and log. A variable
// with a name is shown and typed in its unit (Mach, kt, MHz); the server converts it and
// refuses a value out of its range with the range.
'use strict';

const panel = document.getElementById('panel');
const overlay = document.getElementById('overlay');
const picture = panel.getContext('2d');
const marks = overlay.getContext('2d');
let layout = null;
let state = null;
let nextInput = 1;
let pressed = false;
let hovered = null;
let frames = Promise.resolve();
const logLines = [];
const LogKept = 300;
const CursorIncrease = 1, CursorDecrease = 2;

// What the page measures, for scripts/bench: milliseconds from sending a press to drawing the
// first frame that follows it.
window.liveStats = { framesDrawn: 0, latencies: [], pending: new Map() };

// One request at a time: two in flight together may reach the server in either order, and a
// release taken before its press would leave the knob held. Resolves to the refusal's text, or
// '' once taken.
let inputsSent = Promise.resolve();
function send(input) {
  input.id = nextInput++;
  if (input.do === 'press') window.liveStats.pending.set(input.id, performance.now());
  const body = JSON.stringify(input);
  const reply = inputsSent.then(() => fetch('/api/input', { method: 'POST',
                                                             headers: { 'Content-Type': 'application/json' }, body }))
                          .then(r => (r.ok ? '' : r.text().then(t => t.trim())))
                          .catch(() => '');
  inputsSent = reply;
  return reply;
}

// The host's value in the unit shown: a frequency code (0x1170) as MHz (111.70), a scaled
// value divided by the host's value for one unit (12288 is Mach 0.6).
function codeToMhz(code) {
  const h = (code >>> 0) & 0xFFFF;
  return 100 + (((h >> 12) & 15) * 1000 + ((h >> 8) & 15) * 100 + ((h >> 4) & 15) * 10 + (h & 15)) / 100;
}
function shown(control, stored) { return control.mhz ? codeToMhz(stored) : stored / control.per_unit; }
function digits(control) {
  const s = String(control.step);
  return s.includes('.') ? s.length - s.indexOf('.') - 1 : 0;
}

function pixelAt(event) {
  const box = panel.getBoundingClientRect();
  return { x: Math.floor((event.clientX - box.left) * panel.width / box.width),
           y: Math.floor((event.clientY - box.top) * panel.height / box.height) };
}
function spotAt(p) {
  if (!layout) return null;
  return layout.spots.find(s => p.x >= s.x && p.y >= s.y && p.x < s.x + s.width && p.y < s.y + s.height) || null;
}

function drawMarks() {
  marks.clearRect(0, 0, overlay.width, overlay.height);
  if (!layout) return;
  for (const g of layout.gauges) {
    if (!g.error) continue;
    const w = g.shownWidth || 200, h = g.shownHeight || 60;
    marks.fillStyle = 'rgba(80,0,0,0.85)';
    marks.fillRect(g.x, g.y, w, h);
    marks.fillStyle = '#fcc';
    marks.font = '12px sans-serif';
    wrapText(`${g.name}: ${g.error}`, g.x + 6, g.y + 18, w - 12);
  }
  if (hovered) {
    marks.strokeStyle = hovered.repeat ? '#fc4' : '#4cf';
    marks.lineWidth = 1;
    marks.strokeRect(hovered.x + 0.5, hovered.y + 0.5, hovered.width - 1, hovered.height - 1);
  }
}
function wrapText(text, x, y, width) {
  let line = '';
  for (const word of text.split(' ')) {
    if (marks.measureText(line + word).width > width && line) {
      marks.fillText(line, x, y);
      line = '';
      y += 15;
    }
    line += word + ' ';
  }
  marks.fillText(line, x, y);
}

panel.parentElement.addEventListener('mousedown', e => {
  if (e.button !== 0) return;
  e.preventDefault();
  pressed = true;
  send({ do: 'press', ...pixelAt(e) });
});
window.addEventListener('mouseup', e => {
  if (e.button !== 0 || !pressed) return;
  pressed = false;
  send({ do: 'release' });
});
panel.parentElement.addEventListener('mousemove', e => {
  const spot = spotAt(pixelAt(e));
  if (spot === hovered) return;
  hovered = spot;
  overlay.style.cursor = !spot ? 'default' : spot.cursor === CursorIncrease ? 'n-resize'
                       : spot.cursor === CursorDecrease ? 's-resize' : 'pointer';
  drawMarks();
});
panel.parentElement.addEventListener('mouseleave', () => { hovered = null; drawMarks(); });

document.getElementById('pause').addEventListener('click', () => send({ do: 'pause', on: !(state && state.paused) }));
document.getElementById('step').addEventListener('click', () => send({ do: 'step' }));

// Zoom: 1 or 2 screen pixels a panel pixel, or the largest that fits the window (the controls
// then go below the panel when they no longer fit beside it). Clicks go through the same scale.
function applyZoom() {
  if (!layout) return;
  const chosen = document.getElementById('zoom').value;
  let zoom = Number(chosen);
  if (chosen === 'fit') {
    const top = document.getElementById('panel-box').getBoundingClientRect().top + window.scrollY;
    const room = Math.min((document.documentElement.clientWidth - 20) / layout.width,
                          (window.innerHeight - top - 10) / layout.height);
    zoom = room >= 1 ? Math.floor(room) : Math.max(0.25, room);
  }
  for (const c of [panel, overlay]) {
    c.style.width = `${Math.round(layout.width * zoom)}px`;
    c.style.height = `${Math.round(layout.height * zoom)}px`;
  }
  document.body.dataset.zoom = String(zoom);
}
document.getElementById('zoom').addEventListener('change', applyZoom);
window.addEventListener('resize', applyZoom);
document.getElementById('speed').addEventListener('change', e => send({ do: 'speed', value: Number(e.target.value) }));
document.getElementById('record').addEventListener('click', async () => {
  const out = document.getElementById('recorded');
  const reply = await fetch('/api/record', { method: 'POST' });
  if (!reply.ok) { out.textContent = 'recording failed: ' + await reply.text(); return; }
  const r = await reply.json();
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([r.scenario], { type: 'text/yaml' }));
  link.download = r.path.split('/').pop();
  link.textContent = 'download';
  out.replaceChildren(`recorded to ${r.path} `, link);
  out.dataset.path = r.path;
});
for (const id of ['log-gauge', 'log-rows', 'log-hold']) document.getElementById(id).addEventListener('change', showLog);

// One row: number field and slider, kept in step, sending the value in the unit shown; a value
// refused is said under the field, with the range, until the next one is taken.
function controlRow(table, label, meaning, control, sendValue) {
  const row = table.insertRow();
  row.insertCell().textContent = label;
  const m = row.insertCell();
  m.className = 'meaning';
  m.textContent = meaning;
  const field = document.createElement('input');
  field.type = 'number';
  const slider = document.createElement('input');
  slider.type = 'range';
  for (const input of [field, slider]) {
    input.min = control.min;
    input.max = control.max;
    input.step = control.step;
  }
  field.step = 'any';
  const note = document.createElement('small');
  note.className = 'refused';
  row.insertCell().append(field, note);
  row.insertCell().append(slider);
  const apply = async v => {
    if (!Number.isFinite(v)) { note.textContent = 'not a number'; return; }
    note.textContent = await sendValue(v);
  };
  field.addEventListener('change', () => { slider.value = field.value; apply(field.value === '' ? NaN : Number(field.value)); });
  slider.addEventListener('input', () => { field.value = Number(slider.value).toFixed(digits(control)); apply(Number(slider.value)); });
  return value => {
    if (value === null || value === undefined) return;
    const v = shown(control, value);
    if (document.activeElement !== field) field.value = control.mhz ? v.toFixed(2) : +v.toFixed(6);
    if (document.activeElement !== slider) slider.value = v;
  };
}

let showValues = () => {};
function buildControls() {
  const vars = document.querySelector('#variables tbody');
  vars.replaceChildren();
  const shows = [];
  for (const v of layout.variables) {
    const unit = v.control.unit;
    const meaning = `${v.meaning}${unit ? ' (' + unit + ')' : ''}`;
    const label = v.name ? `${v.name} (${v.token})` : String(v.token);
    const show = controlRow(vars, label, meaning, v.control,
                            value => send({ do: 'set', variable: v.name || String(v.token), value }));
    shows.push(s => show(s.values[String(v.token)]));
  }
  const panelTable = document.querySelector('#panel-controls tbody');
  panelTable.replaceChildren();
  for (const n of layout.named) {
    const show = controlRow(panelTable, `"${n.name}"`, 'panel variable', n.control,
                            value => send({ do: 'named', name: n.name, value }));
    shows.push(s => show(s.named[n.name]));
  }
  const bright = controlRow(panelTable, 'brightness', 'panel night dimming',
                            { min: 0, max: 1, step: 0.05, per_unit: 1 }, value => send({ do: 'brightness', value }));
  shows.push(s => bright(s.brightness));
  const fails = document.getElementById('failures');
  fails.replaceChildren();
  for (const f of layout.failures) {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.dataset.code = f.code;
    box.addEventListener('change', () => send({ do: 'fail', code: f.code, on: box.checked }));
    const meaning = document.createElement('small');
    meaning.textContent = f.meaning;
    label.append(box, ` ${f.code}: `, meaning);
    fails.append(label);
    shows.push(s => { box.checked = s.failures.includes(f.code); });
  }
  if (!layout.failures.length) fails.textContent = 'none listed by the modules';
  showValues = s => shows.forEach(f => f(s));
}

const known = new Map();  // gauge name -> last size seen, to mark a gauge that is off the panel
function onLayout(l) {
  const first = !layout;
  const same = layout && JSON.stringify([layout.variables, layout.named, layout.failures]) ===
                          JSON.stringify([l.variables, l.named, l.failures]);
  layout = l;
  for (const g of l.gauges) {
    if (g.width) known.set(g.name, [g.width, g.height]);
    [g.shownWidth, g.shownHeight] = known.get(g.name) || [0, 0];
  }
  if (first) {
    for (const c of [panel, overlay]) { c.width = l.width; c.height = l.height; }
    // 1x while the panel fits the window at its own size, else fitted to it.
    const top = document.getElementById('panel-box').getBoundingClientRect().top;
    const fits = l.width + 20 <= document.documentElement.clientWidth && l.height + top + 10 <= window.innerHeight;
    document.getElementById('zoom').value = fits ? '1' : 'fit';
    document.getElementById('log-head').textContent = l.log_header;
  }
  const list = document.getElementById('gauges');
  list.replaceChildren(...l.gauges.map(g => {
    const item = document.createElement('li');
    item.textContent = `${g.name}: ${g.module} at ${g.x}, ${g.y}` + (g.error ? ` — ${g.error}` : '');
    if (g.error) item.className = 'error';
    return item;
  }));
  const filter = document.getElementById('log-gauge');
  const chosen = filter.value;
  filter.replaceChildren(new Option('all', ''), ...l.gauges.map(g => new Option(g.name, g.name)));
  filter.value = chosen;
  if (!same) buildControls();
  if (state) showValues(state);
  drawMarks();
  applyZoom();
}

function onState(s) {
  state = s;
  document.getElementById('status').textContent =
    `update ${s.update}${s.paused ? ' — paused' : ''} — ${s.speed}× of ${layout ? layout.rate : '?'} per second`;
  document.getElementById('pause').textContent = s.paused ? 'Run' : 'Pause';
  document.getElementById('speed').value = String(s.speed);
  const message = document.getElementById('message');
  message.hidden = !s.message;
  message.textContent = s.message;
  showValues(s);
}

// Frames are drawn in the order they came: each holds the tiles that changed since the one
// before, packed into one picture; a tile is [x, y, width, height, x and y in the picture].
function onFrame(f) {
  const image = new Image();
  image.src = 'data:image/png;base64,' + f.png;
  const decoded = image.decode();
  frames = frames.then(() => decoded).then(() => {
    for (const [x, y, w, h, px, py] of f.tiles) picture.drawImage(image, px, py, w, h, x, y, w, h);
    const stats = window.liveStats;
    stats.framesDrawn++;
    stats.lastFrame = f.number;
    for (const [id, sent] of stats.pending) {
      if (id > f.input) continue;
      stats.latencies.push(performance.now() - sent);
      stats.pending.delete(id);
    }
  }).catch(() => {});
}

// Log rows are trace rows (update,gauge,element,event,value,detail) or the session's own lines.
// The rows filter offers each key event id seen, as the detail names it ("0x100AC nav1_swap").
const keyIds = new Set();
function onLog(lines) {
  logLines.push(...lines);
  if (logLines.length > LogKept) logLines.splice(0, logLines.length - LogKept);
  const rows = document.getElementById('log-rows');
  for (const l of lines) {
    const cells = l.text.split(',');
    if (cells[3] !== 'key' || keyIds.has(cells[5])) continue;
    keyIds.add(cells[5]);
    rows.append(new Option(`key ${cells[5]}`, `key ${cells[5]}`));
  }
  if (!document.getElementById('log-hold').checked) showLog();
}
function rowShown(line, rows) {
  if (!rows) return true;
  const cells = line.text.split(',');
  if (rows === 'click') return cells[3] === 'click' || cells[3] === 'miss';
  if (rows === 'key') return cells[3] === 'key';
  return cells[3] === 'key' && `key ${cells[5]}` === rows;
}
function showLog() {
  const gauge = document.getElementById('log-gauge').value;
  const rows = document.getElementById('log-rows').value;
  const hold = document.getElementById('log-hold').checked;
  const shownLines = logLines.filter(l => (!gauge || l.gauge === gauge) && rowShown(l, rows));
  const log = document.getElementById('log');
  const atEnd = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
  log.textContent = shownLines.map(l => l.text).join('\n');
  if (atEnd && !hold) log.scrollTop = log.scrollHeight;
}

const events = new EventSource('/events');
events.addEventListener('layout', e => onLayout(JSON.parse(e.data)));
events.addEventListener('state', e => onState(JSON.parse(e.data)));
events.addEventListener('frame', e => onFrame(JSON.parse(e.data)));
events.addEventListener('log', e => onLog(JSON.parse(e.data)));
events.addEventListener('error', () => { document.getElementById('status').textContent = 'connection lost; retrying…'; });
