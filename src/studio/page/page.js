// The studio's page: one request per tile, all of them again after every change; a change aborts
// the requests it makes stale, and the server drops their work, waiting or being read. While
// tiles are converted the page asks for their progress, the share of the picture read.
'use strict';

const ASPECT = 8 / 7;
const SCREEN_PIXELS_ACROSS = 256;   // a 512-wide screen's pixels are half as wide
const PROGRESS_EVERY = 150;         // ms
const page = {
  tiles: [],
  picture: 0,
  pictureName: '',
  palette: 0,
  progress: {},
  generation: 0,
  requests: [],
  results: [],
};

const $ = (id) => document.getElementById(id);

// The choices that change every tile, as the server takes them. Further choices of the command
// line (a crop, a position, transparency) join here and in the server's tile arguments.
function choices() {
  return { mode: $('mode').value, dither: $('dither').value, palette: page.palette };
}

function downloadForm() {
  return { output: $('output').value, compress: $('compress').value, part: $('part').value,
           'asm-syntax': $('asm-syntax').value };
}

// A screen pixel's width over its height as the page shows it.
function pixelAspect(image) {
  return $('aspect').checked ? ASPECT * SCREEN_PIXELS_ACROSS / image.naturalWidth : 1;
}

function sizeImage(image, scale) {
  image.style.width = Math.round(image.naturalWidth * scale * pixelAspect(image)) + 'px';
  image.style.height = image.naturalHeight * scale + 'px';
}

function sizeScreenImage(image) {
  sizeImage(image, Number($('scale').value));
}

function bytesOf(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function makeTile(label, index) {
  const tile = document.createElement('figure');
  tile.className = 'tile';
  tile.dataset.tile = index;
  tile.innerHTML = '<figcaption></figcaption><img alt=""><p class="status"></p><p class="command"></p>' +
    '<button class="download" disabled>Download</button><p class="command download-command"></p>';
  tile.querySelector('figcaption').textContent = label;
  tile.querySelector('img').alt = label;
  tile.querySelector('img').addEventListener('click', () => showLarge(index));
  tile.querySelector('.download').addEventListener('click', () => download(index));
  $('grid').appendChild(tile);
  return tile;
}

function saveFile(name, base64) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytesOf(base64)], { type: 'application/octet-stream' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The screen file is at hand; any other form is made by the server from it.
async function download(index) {
  const result = page.results[index];
  if (!result || !result.file) return;
  const shownCommand = document.querySelector(`.tile[data-tile="${index}"] .download-command`);
  shownCommand.textContent = '';
  $('download-message').textContent = '';
  if ($('output').value === 'bsave') {
    shownCommand.textContent = result.command;
    saveFile(result.fileName, result.file);
    return;
  }
  const query = new URLSearchParams({ picture: page.picture, tile: index, generation: page.generation,
                                      ...choices(), ...downloadForm() });
  const answer = await fetch('download?' + query);
  if (!answer.ok) {
    $('download-message').textContent = await answer.text();
    return;
  }
  const file = await answer.json();
  if (file.message) {
    $('download-message').textContent = file.command + ': ' + file.message;
    return;
  }
  shownCommand.textContent = file.command;
  saveFile(file.fileName, file.file);
}

function showLarge(index) {
  const result = page.results[index];
  if (!result || !result.png) return;
  const before = $('before');
  const after = $('after');
  before.src = 'data:image/png;base64,' + result.framed;
  after.src = 'data:image/png;base64,' + result.png;
  $('large-command').textContent = result.command;
  for (const image of [before, after]) {
    image.onload = () => {
      const room = Math.min(window.innerWidth * 0.9 / (image.naturalWidth * pixelAspect(image)),
                            window.innerHeight * 0.75 / image.naturalHeight);
      sizeImage(image, Math.max(1, Math.floor(room)));
    };
  }
  $('large').hidden = false;
  slide();
}

function slide() {
  $('after').style.clipPath = 'inset(0 0 0 ' + $('slider').value + '%)';
}

function showOutcome(tile, index, result) {
  const status = tile.querySelector('.status');
  page.results[index] = result;
  tile.querySelector('.command').textContent = result.command;
  if (result.message) {
    status.textContent = result.message;
    status.classList.add('error');
    tile.querySelector('img').removeAttribute('src');
    return;
  }
  const image = tile.querySelector('img');
  image.onload = () => sizeScreenImage(image);
  image.src = 'data:image/png;base64,' + result.png;
  status.textContent = 'encoded in ' + result.milliseconds.toFixed(0) + ' ms · S-CIELAB ' +
    result.scielabNear.toFixed(2) + ' close, ' + result.scielabFar.toFixed(2) + ' across the room';
  tile.querySelector('.download').disabled = false;
  tile.dataset.done = page.generation;
}

async function convertTile(tile, index, generation) {
  const status = tile.querySelector('.status');
  const controller = new AbortController();
  page.requests.push(controller);
  const started = performance.now();
  const progress = setInterval(() => {
    const read = page.progress[index];
    const seconds = ((performance.now() - started) / 1000).toFixed(1) + ' s';
    if (read === undefined) {
      status.textContent = 'waiting… ' + seconds;
    } else {
      status.textContent = (read < 1 ? 'reading ' + Math.floor(read * 100) + ' %' : 'encoding') + '… ' + seconds;
    }
  }, 100);
  const query = new URLSearchParams({ picture: page.picture, tile: index, generation, ...choices() });
  try {
    const answer = await fetch('tile?' + query, { signal: controller.signal });
    if (answer.ok) {
      showOutcome(tile, index, await answer.json());
    } else if (generation === page.generation) {
      status.textContent = await answer.text();
      status.classList.add('error');
    }
  } catch (error) {
    if (error.name !== 'AbortError') {
      status.textContent = String(error);
      status.classList.add('error');
    }
  } finally {
    clearInterval(progress);
  }
}

// The server's figures for the tiles of this generation still converted.
async function watchProgress(generation) {
  while (generation === page.generation && document.querySelector('.tile[data-tile]:not([data-done]) .status:not(.error)')) {
    try {
      page.progress = await (await fetch('progress?generation=' + generation)).json();
    } catch (error) {
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, PROGRESS_EVERY));
  }
}

function convertAll() {
  if (!page.picture) return;
  page.generation += 1;
  page.progress = {};
  for (const controller of page.requests) controller.abort();
  page.requests = [];
  page.results = [];
  document.querySelectorAll('.tile[data-tile]').forEach((tile) => {
    const status = tile.querySelector('.status');
    status.classList.remove('error');
    status.textContent = 'waiting…';
    tile.querySelector('.download').disabled = true;
    delete tile.dataset.done;
    convertTile(tile, Number(tile.dataset.tile), page.generation);
  });
  watchProgress(page.generation);
}

function showOriginal() {
  $('original').src = 'original?picture=' + page.picture;
  $('original-name').textContent = page.pictureName;
  $('original-tile').hidden = false;
  $('hint').hidden = true;
}

async function openPicture(file) {
  const answer = await fetch('picture?' + new URLSearchParams({ name: file.name }), {
    method: 'POST',
    headers: { 'Content-Type': 'application/octet-stream' },
    body: file,
  });
  if (!answer.ok) {
    $('hint').hidden = false;
    $('hint').textContent = await answer.text();
    return;
  }
  page.picture = (await answer.json()).picture;
  page.pictureName = file.name;
  showOriginal();
  convertAll();
}

// An empty body closes the palette open.
async function openPalette(file) {
  const answer = await fetch('palette?' + new URLSearchParams({ name: file ? file.name : '' }), {
    method: 'POST',
    headers: { 'Content-Type': 'application/octet-stream' },
    body: file || new Blob([]),
  });
  if (!answer.ok) {
    $('palette-name').textContent = await answer.text();
    return;
  }
  const opened = await answer.json();
  page.palette = opened.palette;
  $('palette-name').textContent = opened.name ? '--palette ' + opened.name : '';
  $('palette-close').hidden = !opened.name;
  convertAll();
}

function fillChoices(id, values, labelOf) {
  for (const value of values) {
    const option = document.createElement('option');
    option.value = value;
    option.textContent = labelOf(value);
    $(id).appendChild(option);
  }
}

async function start() {
  const setup = await (await fetch('tiles')).json();
  page.tiles = setup.tiles;
  fillChoices('dither', setup.dithers, (dither) => (dither === '' ? 'each setting its own' : '--dither ' + dither));
  const orDefault = (word) => (value) => (value === '' ? word : value);
  fillChoices('output', setup.outputs,
    (value) => (value === 'palette-text' ? 'the palette text (--palette-out)' : '--output ' + value));
  fillChoices('compress', setup.compressions, orDefault('the form\'s own'));
  fillChoices('part', setup.parts, orDefault('the image'));
  fillChoices('asm-syntax', setup.asmSyntaxes, orDefault('pasmo'));
  setup.tiles.forEach(makeTile);
  $('palette').addEventListener('change', () => { if ($('palette').files[0]) openPalette($('palette').files[0]); });
  $('palette-close').addEventListener('click', () => { $('palette').value = ''; openPalette(null); });
  $('picture').addEventListener('change', () => { if ($('picture').files[0]) openPicture($('picture').files[0]); });
  for (const id of ['mode', 'dither']) $(id).addEventListener('change', convertAll);
  for (const id of ['scale', 'aspect']) {
    $(id).addEventListener('change', () => document.querySelectorAll('.tile[data-tile] img[src]').forEach(sizeScreenImage));
  }
  $('slider').addEventListener('input', slide);
  $('close').addEventListener('click', () => { $('large').hidden = true; });
  document.addEventListener('keydown', (event) => { if (event.key === 'Escape') $('large').hidden = true; });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('dropping'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('dropping'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('dropping');
    if (event.dataTransfer.files[0]) openPicture(event.dataTransfer.files[0]);
  });
  if (setup.picture) {
    page.picture = setup.picture;
    page.pictureName = setup.name;
    showOriginal();
    convertAll();
  }
}

start();
