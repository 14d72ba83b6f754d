// The browser build played in headless Chromium as on a phone, by real touches: the page loads and
// shows the menu, a tap on a map and one on a mode load it (the first tap starts the sound), a
// night starts, two fingers hold the movement and the aiming joysticks at once and each drives
// only its own, a hidden tab pauses the night as the phone's background does, a second tab of the
// game finds the stored settings in use and writes none of them, and after a reload the mode
// chosen (and the first tab's value, not the second's) is still stored. Once in landscape and once in portrait; every screenshot must
// be neither blank nor of one colour. The landscape browser has the page's vibration call, and
// the game's rumble buzzes through it; the portrait one has none, and the settings screen offers
// no vibration there.
//
//   node browser-test.mjs SITE_FOLDER SHOTS_FOLDER

import fs from 'node:fs';
import path from 'node:path';
import { command, frames, inPage, launch, phone, readPng, serve, spot, started, tap, touches,
         until, variety } from './lib.mjs';

const [siteFolder, shotsFolder] = process.argv.slice(2);
if (!siteFolder || !shotsFolder) {
  console.error('usage: node browser-test.mjs SITE_FOLDER SHOTS_FOLDER');
  process.exit(2);
}
fs.mkdirSync(shotsFolder, { recursive: true });

let failures = 0;
let stage = 'start';
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) ++failures;
}

async function shot(page, name) {
  const file = path.join(shotsFolder, `${name}.png`);
  await page.screenshot({ path: file });
  const v = variety(readPng(fs.readFileSync(file)));
  check(v.colours > 40 && v.spread > 8, `${name}.png is a picture`,
        `${v.colours} colours, brightness spread ${v.spread.toFixed(1)}`);
}

const value = async (page, line) => (await command(page, line)).value;

async function toMenu(page, url) {
  const begun = Date.now();
  await page.goto(url);
  await started(page);
  await until(page, 'time', (a) => a.ok && a.scene === 'MainMenu');
  console.log(`     the menu after ${((Date.now() - begun) / 1000).toFixed(2)} s`);
  // The scene opens from black: the screenshot waits for the fader to clear.
  await until(page, 'get Fader:Image.color', (a) => a.ok && a.value[3] === 0, 10);
}

async function closeNews(page, cdp) {
  stage = 'news';
  if ((await command(page, 'exists UI/NewsPanel', true)).active) {
    await tap(page, cdp, await spot(page, 'UI/NewsPanel/Window/Close'));
    await until(page, 'exists UI/NewsPanel', (a) => a.ok && !a.active, 10);
  }
}

// Into the first map in Horde mode by taps, then to its night.
async function toNight(page, cdp) {
  await closeNews(page, cdp);
  stage = 'map';
  await tap(page, cdp, await spot(page, 'UI/Maps/Content/MapPage/Map_0'));
  await until(page, 'exists UI/Maps/Content/MapPage/Map_0/Modes', (a) => a.ok && a.active, 10);
  await tap(page, cdp, await spot(page, 'UI/Maps/Content/MapPage/Map_0/Modes/Horde'));
  await until(page, 'time', (a) => a.ok && a.scene === 'Map_0', 60);
  await until(page, 'get #GameLogic:GameLogic.statusMode', (a) => a.ok && a.value === 1, 60);
  stage = 'night';
  await tap(page, cdp, await spot(page, 'UI/DayPanel/NightButton'));
  await until(page, 'get #GameLogic:GameLogic.statusMode', (a) => a.ok && a.value === 0, 10);
  await until(page, 'exists UI/NightPanel/RotateJoystick', (a) => a.ok && a.active, 10);
}

// The joysticks as the game reads them: { walk: [h, v], aim: [h, v], aimHeld }.
async function sticks(page) {
  return {
    walk: [await value(page, 'get UI/Joystick:FixedJoystick.horizontal'),
           await value(page, 'get UI/Joystick:FixedJoystick.vertical')],
    aim: await value(page, 'get UI/NightPanel/RotateJoystick:CircleJoystick.input'),
    aimHeld: await value(page, 'get UI/NightPanel/RotateJoystick:CircleJoystick.isPressed'),
  };
}

// Waits (at most 10 s: on two cores a frame in software takes a while) until the sticks pass
// `test`, then checks it.
async function expectSticks(page, what, test) {
  const end = Date.now() + 10000;
  let s = await sticks(page);
  while (!test(s) && Date.now() < end) {
    await frames(page, 1);
    s = await sticks(page);
  }
  check(test(s), what, JSON.stringify(s));
}

// Two thumbs at once: the left on the movement joystick, the right on the aiming one.
async function twoThumbs(page, cdp, name) {
  stage = 'thumbs';
  const move = await spot(page, 'UI/Joystick');
  const aim = await spot(page, 'UI/NightPanel/RotateJoystick');
  // The walk out to its rim; the aim past it (the aiming joystick reports a full deflection
  // beyond its rim), but still on the screen, as a finger is.
  const screenWidth = await page.evaluate(() => window.innerWidth);
  const reach = move.width / 2, far = Math.min(aim.width, screenWidth - 2 - aim.x);
  check(far > aim.width / 2, `${name}: the aiming joystick has room past its rim on screen`);
  await touches(cdp, [{ id: 1, ...move }]);
  await frames(page);
  await touches(cdp, [{ id: 1, ...move }, { id: 2, ...aim }]);
  await frames(page);
  for (let step = 1; step <= 3; ++step) {
    await touches(cdp, [{ id: 1, x: move.x, y: move.y - (reach * step) / 3 },
                        { id: 2, x: aim.x + (far * step) / 3, y: aim.y }]);
    await frames(page, 1);
  }
  await expectSticks(page, `${name}: the left thumb walks up, the right one aims right`,
                     (s) => s.walk[1] > 0.5 && Math.abs(s.walk[0]) < 0.05 && s.aimHeld &&
                            s.aim[0] > 0.95 && Math.abs(s.aim[1]) < 0.05);
  await shot(page, `${name}-night-two-touches`);

  // Only the left thumb moves, to the left: the aim stays.
  await touches(cdp, [{ id: 1, x: move.x - reach, y: move.y }, { id: 2, x: aim.x + far, y: aim.y }]);
  await expectSticks(page, `${name}: one thumb turns, the other's aim stays`,
                     (s) => s.walk[0] < -0.5 && Math.abs(s.walk[1]) < 0.05 && s.aimHeld &&
                            s.aim[0] > 0.95);

  // The right thumb lifts alone: the left one still walks.
  await touches(cdp, [{ id: 1, x: move.x - reach, y: move.y }]);
  await expectSticks(page, `${name}: the aim lets go, the walk goes on`,
                     (s) => !s.aimHeld && s.walk[0] < -0.5);
  await touches(cdp, []);
  await expectSticks(page, `${name}: both thumbs up, the survivor stands`,
                     (s) => s.walk[0] === 0 && s.walk[1] === 0);
}

// Another tab in front hides the game's: it must come back paused, as from the phone's background.
async function hideAndReturn(page, browser, name) {
  stage = 'hidden';
  const other = await browser.newPage();
  await other.bringToFront();
  await inPage(page, 'the game\'s tab to be hidden', () => document.visibilityState === 'hidden', 5)
    .catch(() => {});
  const hidden = await page.evaluate(() => document.visibilityState);
  await page.bringToFront();
  await other.close();
  const paused = await until(page, 'exists UI/PausePanel', (a) => a.ok && a.active, 10)
    .then(() => true, () => false);
  check(hidden === 'hidden' && paused, `${name}: a hidden tab comes back paused`,
        `visibility ${hidden}, pause panel ${paused}`);
}

// A second tab of the game beside the first: it finds the stored settings held by the first,
// says so on the page and in the console, and neither stores a write nor copies anything into
// the browser's storage; the first tab goes on storing its own.
async function secondTab(browser, first, url, name) {
  stage = 'second tab';
  const second = await browser.newPage();
  const errors = [];
  const warnings = [];
  second.on('pageerror', (e) => errors.push(e.message));
  second.on('console', (m) => {
    if (m.type() === 'warning' || m.type() === 'warn') warnings.push(m.text());
    else if (m.type() === 'error' && !m.text().includes('404')) errors.push(m.text());
  });
  await second.goto(url);
  await started(second);
  const seen = await second.evaluate(() => {
    const notice = document.getElementById('store-in-use');
    return { inUse: Module.nightfallStoreInUse, notice: notice ? notice.textContent : '' };
  });
  check(seen.inUse === true && seen.notice.includes('open in another tab'),
        `${name}: a second tab says the settings are in use by the first`, JSON.stringify(seen));
  check(warnings.some((w) => w.includes('another copy of the game (another tab) holds')),
        `${name}: the second tab's program tells it too`, warnings.join(' | '));
  const answer = await command(second, 'pref set SecondTab 5', true);
  check(!answer.ok, `${name}: the second tab's write says it is not stored`, JSON.stringify(answer));
  // The frames after a write are where a copy into the browser's storage would start.
  await frames(second, 10);
  const copies = await second.evaluate(() => Module.nightfallPersisted || 0);
  check(copies === 0, `${name}: the second tab copies nothing into the browser's storage`,
        `${copies} copies`);
  check(errors.length === 0, `${name}: no errors on the second tab`, errors.join(' | '));
  await second.close();
  await first.bringToFront();
  check((await command(first, 'pref set FirstTab 3', true)).ok,
        `${name}: the first tab still stores its settings`);
}

// The vibration option and the rumble: through navigator.vibrate where the page has it (the
// buzzes are counted in window.nightfallBuzzes), hidden where it has none.
async function vibration(page, name, vibrates) {
  stage = 'vibration';
  const rumble = await command(page, 'rumble');
  check(rumble.device === vibrates && rumble.absent === !vibrates,
        `${name}: the rumble ${vibrates ? 'buzzes through the page' : 'knows there is none'}`,
        JSON.stringify(rumble));
  await command(page, 'call UI/SettingsPanel:SettingsPanel.Open');
  await frames(page, 2);
  const row = await command(page, 'exists UI/SettingsPanel/Screen/Window/Options/Vibration');
  check(row.active === vibrates, `${name}: the vibration option is ${vibrates ? 'offered' : 'hidden'}`);
  await shot(page, `${name}-settings`);
  await command(page, 'call UI/SettingsPanel:SettingsPanel.Close');
  await command(page, 'rumble 0.5 0.2');
  const buzzes = await page.evaluate(() => window.nightfallBuzzes);
  check(vibrates ? buzzes.length === 1 && buzzes[0] > 100 && buzzes[0] <= 200 : buzzes.length === 0,
        `${name}: a rumble ${vibrates ? 'calls' : 'calls no'} navigator.vibrate`, JSON.stringify(buzzes));
}

async function play(browser, url, name, width, height,
                    { stores, command: asked, second, vibrates }) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument((can) => {
    window.nightfallBuzzes = [];
    if (can) {
      Object.defineProperty(Navigator.prototype, 'vibrate', {
        configurable: true,
        value: (ms) => { window.nightfallBuzzes.push(ms); return true; },
      });
    } else {
      delete Navigator.prototype.vibrate;
    }
  }, vibrates);
  const errors = [];
  let uncancelable = 0;
  page.on('pageerror', (e) => errors.push(`${stage}: ${e.message}`));
  page.on('console', (m) => {
    // Chromium says so when, busy drawing, it could not let the page hold back a touch; the
    // canvas takes no scrolling or zoom anyway, and page.js keeps out the mouse events the
    // browser then imitates.
    if (m.text().startsWith('Ignored attempt to cancel a touch')) ++uncancelable;
    else if (m.type() === 'error' && !m.text().includes('404')) errors.push(`${stage}: ${m.text()}`);
  });
  const cdp = await phone(page, width, height, 2);
  await toMenu(page, url);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight,
             scrollW: document.documentElement.scrollWidth, ratio: window.devicePixelRatio };
  });
  check(canvas.cssW === width && canvas.cssH === height && canvas.w === width * canvas.ratio &&
        canvas.h === height * canvas.ratio && canvas.scrollW <= width,
        `${name}: the canvas fills the page at the device's pixels`, JSON.stringify(canvas));
  await shot(page, `${name}-menu`);
  if (asked) {
    check((await value(page, `pref get ${asked[0]}`)) === asked[1],
          `${name}: the command in the address ran`);
  }

  await vibration(page, name, vibrates);
  if (second) await secondTab(browser, page, url, name);

  const audioBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                                Module.SDL2.audioContext.state);
  await toNight(page, cdp);
  const audioAfter = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                               Module.SDL2.audioContext.state);
  check(audioAfter === 'running', `${name}: sound runs after the first touch`,
        `${audioBefore} before, ${audioAfter} after`);
  // The countdown: the wave begins when it ends.
  await until(page, 'get #GameLogic:WaveSpawner.waveState', (a) => a.ok && a.value === 0, 15);
  await twoThumbs(page, cdp, name);
  await hideAndReturn(page, browser, name);

  if (stores) {
    check((await value(page, 'pref get ModType')) === 1, `${name}: the mode tapped is stored`);
    // The copy into the browser's storage: one has been made since the mode was stored, and
    // none is under way.
    await inPage(page, 'the settings to be copied into the browser\'s storage',
                 () => Module.nightfallPersisted > 0 && !Module.nightfallPersisting);
    await toMenu(page, url);
    check((await value(page, 'pref get ModType')) === 1, `${name}: after a reload the mode is kept`);
    if (second) {
      check((await value(page, 'pref get FirstTab')) === 3 &&
            (await value(page, 'pref get SecondTab')) === 0,
            `${name}: after a reload the first tab's value is kept and the second tab's is not`);
    }
  }
  check(errors.length === 0, `${name}: no errors on the page`, errors.join(' | '));
  if (uncancelable) console.log(`     ${uncancelable} touch events the browser did not let the page cancel`);
  await page.close();
}

const begun = Date.now();
const site = await serve(siteFolder);
const browser = await launch();
try {
  await play(browser, site.url + 'index.html', 'landscape', 800, 360,
             { stores: true, second: true, vibrates: true });
  // The portrait run also hands the game a console command in the page's address.
  await play(browser, site.url + 'index.html?cmd=' + encodeURIComponent('pref set PageCommand 7'),
             'portrait', 360, 780,
             { stores: false, command: ['PageCommand', 7], vibrates: false });
} catch (e) {
  check(false, 'the run', e.stack || String(e));
} finally {
  await browser.close();
  await site.close();
}
console.log(`${failures ? 'FAILED' : 'passed'} in ${((Date.now() - begun) / 1000).toFixed(1)} s; ` +
            `screenshots in ${shotsFolder}`);
process.exit(failures ? 1 : 0);
