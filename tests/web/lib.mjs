// What the browser test and the benchmark share: a static web server for the site, the system's
// Chromium started headless with touch emulation, the game's console through the page, real
// touches over the DevTools protocol, and a PNG reader to judge screenshots.

import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

/// Serves `folder` on a free port of this machine; resolves to { url, close }.
export function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

/// The system's Chromium, headless, drawing WebGL 2 in software; its profile (and so the page's
/// IndexedDB) in a fresh folder that lives as long as the browser.
export async function launch() {
  const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nightfall-web-'));
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist',
      '--autoplay-policy=user-gesture-required',
      '--no-first-run',
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

/// A phone's screen: `width` x `height` CSS pixels at a device pixel ratio of `ratio`, touch.
export async function phone(page, width, height, ratio = 2) {
  await page.emulate({
    userAgent: await page.browser().userAgent(),
    viewport: { width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true,
                isLandscape: width > height },
  });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  return cdp;
}

/// Runs one console command in the page; its answer (throws on a refusal unless `mayFail`).
export async function command(page, line, mayFail = false) {
  const answer = await page.evaluate((l) => Module.nightfallConsole(l), line);
  if (!answer.ok && !mayFail) throw new Error(`${line}: ${JSON.stringify(answer)}`);
  return answer;
}

/// Waits until `test(answer of line)` holds, polling each 50 ms; throws after `seconds`.
export async function until(page, line, test, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  let answer;
  for (;;) {
    answer = await command(page, line, true);
    if (test(answer)) return answer;
    if (Date.now() > end) throw new Error(`waited ${seconds} s for ${line}: ${JSON.stringify(answer)}`);
    await sleep(50);
  }
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/// Waits until the game has run `count` frames more than now (so that what was sent before has
/// been read by a frame of its own); throws after `seconds`. Only while the page is shown: a
/// hidden page runs no frames.
export async function frames(page, count = 2, seconds = 10) {
  const from = (await command(page, 'time')).frame;
  await until(page, 'time', (a) => a.ok && a.frame >= from + count, seconds);
}

/// Waits until `test` (a function run in the page) holds; throws, saying `what`, after `seconds`.
export async function inPage(page, what, test, seconds = 10) {
  await page.waitForFunction(test, { timeout: seconds * 1000, polling: 50 }).catch((e) => {
    throw new Error(`waited ${seconds} s for ${what}: ${e.message}`);
  });
}

/// Waits until the program has started and its page console answers.
export async function started(page, seconds = 120) {
  await page.waitForFunction(() => window.Module && Module.nightfallReady === true,
                             { timeout: seconds * 1000, polling: 50 });
}

/// The page (CSS) position of a UI element's centre, from the game's `where` answer.
export async function spot(page, object) {
  const w = await command(page, `where ${object}`);
  const css = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
  const ratio = w.screenWidth / css[0];
  return { x: w.centreX / ratio, y: (w.screenHeight - w.centreY) / ratio, width: w.width / ratio,
           height: w.height / ratio };
}

/// Real touches: `points` is every finger down now ({ id, x, y } in CSS pixels). Fingers not
/// listed any more lift, new ones come down, the rest move there. An empty list lifts them all.
const fingersDown = new WeakMap();
export async function touches(cdp, points) {
  const before = fingersDown.get(cdp) || new Map();
  const now = new Map(points.map((p) => [p.id, { x: p.x, y: p.y, id: p.id, radiusX: 4,
                                                 radiusY: 4, force: 1 }]));
  const send = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  const lifted = [...before.values()].filter((p) => !now.has(p.id));
  if (lifted.length) await send('touchEnd', lifted);
  const down = [...now.values()];
  if (down.length) await send(down.some((p) => !before.has(p.id)) ? 'touchStart' : 'touchMove', down);
  fingersDown.set(cdp, now);
}

/// A tap with one finger at a page position: down, two frames, up, two frames.
export async function tap(page, cdp, at) {
  await touches(cdp, [{ id: 9, x: at.x, y: at.y }]);
  await frames(page);
  await touches(cdp, []);
  await frames(page);
}

/// Reads a PNG (8-bit RGB or RGBA, not interlaced): { width, height, channels, pixels }.
export function readPng(bytes) {
  const signature = '89504e470d0a1a0a';
  if (bytes.subarray(0, 8).toString('hex') !== signature) throw new Error('not a PNG');
  let width = 0, height = 0, depth = 0, colour = 0, interlace = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colour = body[9];
      interlace = body[12];
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
    throw new Error(`a PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
  const channels = colour === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels };
}

/// How varied a picture is: its distinct colours (to 5 bits a channel) and the spread of its
/// brightness. A blank or uniform page has one colour and no spread.
export function variety(png) {
  const colours = new Set();
  let sum = 0, squares = 0, n = 0;
  for (let i = 0; i < png.pixels.length; i += png.channels * 7) {
    const r = png.pixels[i], g = png.pixels[i + 1], b = png.pixels[i + 2];
    colours.add(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    const l = 0.299 * r + 0.587 * g + 0.114 * b;
    sum += l;
    squares += l * l;
    ++n;
  }
  const mean = sum / n;
  return { colours: colours.size, spread: Math.sqrt(Math.max(0, squares / n - mean * mean)) };
}
