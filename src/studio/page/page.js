// The studio's page: one request per tile, all of them again after every change; a change aborts
// the requests it makes stale, and the server drops those still waiting for their turn.
'use strict';

const ASPECT = 8 / 7;
const page = {
  tiles: [],
  picture: 0,
  pictureName: '',
  generation: 0,
  requests: [],
  results: [],
};

const $ = (id) => document.getElementById(id);

// The choices that change every tile, as the server takes them. Further choices of the command
// line (a crop, a position, a palette, transparency) join here and in the server's tile arguments.
function choices() {
  return { mode: $('mode').value, dither: $('dither').value };
}

function shownWidth(image) {
  const scale = Number($('scale').value);
  return Math.round(image.naturalWidth * scale * ($('aspect').checked ? ASPECT : 1));
}

function sizeScreenImage(image) {
  const scale = Number($('scale').value);
  image.style.width = shownWidth(image) + 'px';
  image.style.height = image.naturalHeight * scale + 'px';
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
    '<button class="download" disabled>Download</button>';
  tile.querySelector('figcaption').textContent = label;
  tile.querySelector('img').alt = label;
  tile.querySelector('img').addEventListener('click', () => showLarge(index));
  tile.querySelector('.download').addEventListener('click', () => download(index));
  $('grid').appendChild(tile);
  return tile;
}

function download(index) {
  const result = page.results[index];
  if (!result || !result.file) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytesOf(result.file)], { type: 'application/octet-stream' }));
  link.download = result.fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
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
      const room = Math.min(window.innerWidth * 0.9 / (image.naturalWidth * ASPECT),
                            window.innerHeight * 0.75 / image.naturalHeight);
      const scale = Math.max(1, Math.floor(room));
      image.style.width = Math.round(image.naturalWidth * scale * ($('aspect').checked ? ASPECT : 1)) + 'px';
      image.style.height = image.naturalHeight * scale + 'px';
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
    status.textContent = 'converting… ' + ((performance.now() - started) / 1000).toFixed(1) + ' s';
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

function convertAll() {
  if (!page.picture) return;
  page.generation += 1;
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

async function start() {
  const setup = await (await fetch('tiles')).json();
  page.tiles = setup.tiles;
  for (const dither of setup.dithers) {
    const option = document.createElement('option');
    option.value = dither;
    option.textContent = dither === '' ? 'each setting its own' : '--dither ' + dither;
    $('dither').appendChild(option);
  }
  setup.tiles.forEach(makeTile);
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
