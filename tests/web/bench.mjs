// The browser build measured in headless Chromium: the download (each file gzip-compressed, as a
// web server would send it), the time from opening the page to the first frame of the menu, and
// frames per second on a phone's landscape screen (800 x 360 CSS pixels at 2 device pixels each)
// through a night of 300 zombies around a survivor who cannot die.
//
//   node bench.mjs SITE_FOLDER [ZOMBIES] [PIXEL_RATIO]

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { command, launch, phone, serve, sleep, started, until } from './lib.mjs';

const [siteFolder, zombiesText, ratioText] = process.argv.slice(2);
if (!siteFolder) {
  console.error('usage: node bench.mjs SITE_FOLDER [ZOMBIES] [PIXEL_RATIO]');
  process.exit(2);
}
const zombies = Number(zombiesText || 300);
const ratio = Number(ratioText || 2);
const mb = (bytes) => (bytes / 1048576).toFixed(2) + ' MB';

let total = 0, totalRaw = 0;
for (const name of ['index.html', 'nightfall.js', 'nightfall.wasm', 'nightfall.data']) {
  const raw = fs.readFileSync(path.join(siteFolder, name));
  const packed = zlib.gzipSync(raw, { level: 9 }).length;
  total += packed;
  totalRaw += raw.length;
  console.log(`${name.padEnd(16)} ${mb(raw.length).padStart(10)}, gzip ${mb(packed).padStart(10)}`);
}
console.log(`${'download'.padEnd(16)} ${mb(totalRaw).padStart(10)}, gzip ${mb(total).padStart(10)}`);

const site = await serve(siteFolder);
const browser = await launch();
try {
  // Page load to the menu's first frame, three times on a fresh page (the files from this
  // machine's own server, so the download itself costs next to nothing).
  const loads = [];
  for (let run = 0; run < 3; ++run) {
    const page = await browser.newPage();
    await phone(page, 800, 360, 2);
    await page.goto(site.url + 'index.html', { waitUntil: 'domcontentloaded' });
    // The menu's scene is loaded in one frame and first drawn by the next: the time when the
    // frame count has moved on from the one that saw it loaded (the page's clock, which starts
    // with the navigation).
    const at = await page.waitForFunction(() => {
      if (!window.Module || !Module.nightfallReady) return false;
      const t = Module.nightfallConsole('time');
      if (t.scene !== 'MainMenu') return false;
      if (window.menuLoadedAt === undefined) window.menuLoadedAt = t.frame;
      return t.frame > window.menuLoadedAt ? performance.now() : false;
    }, { polling: 'raf', timeout: 120000 });
    loads.push((await at.jsonValue()) / 1000);
    await page.close();
  }
  console.log(`page load to the first menu frame: ${loads.map((s) => s.toFixed(2) + ' s').join(', ')}`);

  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.bringToFront();
  await phone(page, 800, 360, ratio);
  await page.goto(site.url + 'index.html?scene=Map_0&seed=7');
  await started(page);
  await until(page, 'get #GameLogic:GameLogic.statusMode', (a) => a.ok && a.value === 1, 60);
  await command(page, `set #GameLogic:WaveSpawner.startSpawnSize ${zombies}`);
  await command(page, 'set #GameLogic:WaveSpawner.multiplierSPawnSize 0');
  await command(page, 'set #GameLogic:WaveSpawner.spawnRate 500');
  await command(page, 'set Survivor:CharacterStats.startingHealth 1000000000');
  await command(page, 'set Survivor:CharacterStats.currentHealth 1000000000');
  await command(page, 'tap UI/DayPanel/NightButton');
  const spawning = Date.now();
  await until(page, 'count Enemy', (a) => a.ok && a.value >= zombies, 240);
  console.log(`${zombies} zombies out after ${((Date.now() - spawning) / 1000).toFixed(1)} s`);
  await sleep(2000);  // the crowd closes in
  const measure = async (seconds) => {
    const a = await command(page, 'time');
    const begun = Date.now();
    await sleep(seconds * 1000);
    const b = await command(page, 'time');
    return (b.frame - a.frame) / ((Date.now() - begun) / 1000);
  };
  const fps = [await measure(5), await measure(5)];
  const alive = (await command(page, 'count Enemy')).value;
  console.log(`frames per second, ${zombies} zombies (${alive} still there), ` +
              `${800 * ratio} x ${360 * ratio} pixels: ` +
              fps.map((f) => f.toFixed(1)).join(', '));
  await page.close();
} finally {
  await browser.close();
  await site.close();
}
