// The page in a real browser: both lines draw, a tap buys, the sound plays after a first tap,
// the save survives a restart, a phone's viewport shows the whole screen, the page reports its
// times, and its sim prints what the native sim prints.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import url from 'node:url';
import { serve } from '../serve.mjs';
import { launch, waitFrames, widget } from './browser.mjs';

const here = path.dirname(url.fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
let server, base;

before(async () => {
  server = await serve({ dir: process.env.PUMPWORKS_PAGE_DIR || path.join(root, 'build', 'web', 'web') });
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server.close());

// The first run's introduction hides the upgrade panel until the player has tapped a while.
async function passIntro(page) {
  for (let i = 0; i < 60 && !(await widget(page, 'Speed')); ++i) {
    await page.touchscreen.tap(270, 500);
    await page.waitForTimeout(250);
  }
  await page.waitForTimeout(500);  // the panel settles in after the introduction
  const speed = await widget(page, 'Speed');
  assert.ok(speed, 'the upgrade panel shows after the introduction');
  return speed;
}

// Distinct colours (to 4 bits a channel) among the PNG's pixels in a rectangle, read in the page.
async function colours(page, png, rect) {
  return page.evaluate(async ({ data, r }) => {
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + data)).blob());
    const c = new OffscreenCanvas(img.width, img.height).getContext('2d');
    c.drawImage(img, 0, 0);
    const px = c.getImageData(r.x, r.y, r.w, r.h).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 7) seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4);
    return seen.size;
  }, { data: png.toString('base64'), r: rect });
}

for (const line of ['workshop', 'press']) {
  test(`the ${line} line draws its world and widgets without a GL error`, async () => {
    const b = await launch({ context: { viewport: { width: 540, height: 960 } } });
    try {
      const page = b.ctx.pages()[0] || (await b.ctx.newPage());
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(`${base}?line=${line}&nosw`);
      await waitFrames(page, 20);
      const stats = await page.evaluate(() => window.pwStats);
      assert.equal(stats.glError, '');
      assert.deepEqual(errors, []);
      const png = await page.screenshot();
      // The world in the middle of the screen, the widgets' bottom panel (540 x 960: no bars).
      assert.ok((await colours(page, png, { x: 40, y: 300, w: 460, h: 300 })) >= 12, 'the world has few colours');
      assert.ok((await colours(page, png, { x: 0, y: 840, w: 540, h: 120 })) >= 6, 'the widgets have few colours');
    } finally {
      await b.close();
    }
  });
}

test('a tap on SPEED buys it and the money label changes in the next frame', async () => {
  const b = await launch({ context: { viewport: { width: 540, height: 960 }, hasTouch: true } });
  try {
    const page = b.ctx.pages()[0] || (await b.ctx.newPage());
    await page.goto(`${base}?line=workshop&nosw`);
    await waitFrames(page, 10);
    const speed = await passIntro(page);
    const before = await widget(page, 'Money');
    const price = Number((await widget(page, 'Price')).text.replace(/\D/g, ''));
    assert.ok(Number(before.text) >= price, `money ${before.text} buys SPEED at ${price}`);
    await page.touchscreen.tap(speed.x, speed.y);
    // Counted from when the touch reached the page: on a busy machine its delivery can take
    // longer than a frame, and the frames drawn before it cannot show the purchase.
    const touched = await page.evaluate(() => window.pwStats.frames);
    await waitFrames(page, touched + 2);
    const next = await widget(page, 'Money');
    assert.notEqual(next.text, before.text, 'the money label changed in the next frame');
    // The label may roll down to the new amount: within a second it has the price off.
    await page.waitForTimeout(1000);
    const after = await widget(page, 'Money');
    assert.ok(Number(after.text) <= Number(before.text) - price + 50, `money ${before.text} -> ${after.text}`);
  } finally {
    await b.close();
  }
});

test('the sound is not silent after a first tap (no autoplay flag)', async () => {
  const b = await launch({ context: { viewport: { width: 540, height: 960 } } });
  try {
    const page = b.ctx.pages()[0] || (await b.ctx.newPage());
    await page.goto(`${base}?line=workshop&nosw`);
    await waitFrames(page, 10);
    assert.equal(await page.evaluate(() => window.pwStats.audio.samples), 0, 'no sound before a gesture');
    await page.mouse.click(270, 400);
    await page.waitForFunction(() => window.pwStats.audio.peakRms > 0.001, null, { timeout: 20000 });
  } finally {
    await b.close();
  }
});

test('the save survives a browser restart', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pumpworks-profile-'));
  try {
    let first = await launch({ profile, context: { viewport: { width: 540, height: 960 }, hasTouch: true } });
    let page = first.ctx.pages()[0] || (await first.ctx.newPage());
    await page.goto(`${base}?line=workshop&nosw`);
    await waitFrames(page, 10);
    const speed = await passIntro(page);
    const priceBefore = (await widget(page, 'Price')).text;
    await page.touchscreen.tap(speed.x, speed.y);
    await waitFrames(page, (await page.evaluate(() => window.pwStats.frames)) + 5);
    const price = (await widget(page, 'Price')).text;
    assert.notEqual(price, priceBefore, 'SPEED bought');
    // What a phone does when the page goes: hidden, so the game pauses, saves and syncs.
    await page.evaluate(() => { window.dispatchEvent(new Event('pagehide')); });
    await page.waitForTimeout(1500);
    await first.close();

    const second = await launch({ profile, context: { viewport: { width: 540, height: 960 } } });
    try {
      page = second.ctx.pages()[0] || (await second.ctx.newPage());
      await page.goto(`${base}?line=workshop&nosw`);
      await waitFrames(page, 5);
      const shown = await passIntro(page);  // a no-op once the introduction has been seen
      assert.ok(shown);
      assert.equal((await widget(page, 'Price')).text, price, 'the SPEED level bought is kept');
    } finally {
      await second.close();
    }
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('a phone viewport (390 x 844, DPR 3, touch) draws the whole design screen inside it', async () => {
  const b = await launch({ context: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                                      hasTouch: true } });
  try {
    const page = b.ctx.pages()[0] || (await b.ctx.newPage());
    for (const line of ['workshop', 'press']) {
      await page.goto(`${base}?line=${line}&nosw`);
      await waitFrames(page, 40);
      const size = await page.evaluate(() => [document.getElementById('game').width, document.getElementById('game').height]);
      assert.deepEqual(size, [1170, 2532], 'the canvas has the device pixels');
      // The portrait screen 1080 x 1920 at 1170 / 1080: 1170 x 2080, bars of 226 above and below.
      const money = await widget(page, line === 'workshop' ? 'Money' : 'Coins');
      if (money) assert.ok(money.x >= 0 && money.x <= 390 && money.y >= 0 && money.y <= 844);
      const shot = await page.screenshot();
      if (process.env.PUMPWORKS_WEB_SHOTS) fs.writeFileSync(path.join(process.env.PUMPWORKS_WEB_SHOTS, `screenshot-web-${line}.png`), shot);
      const stats = await page.evaluate(() => window.pwStats);
      assert.equal(stats.glError, '');
      console.log(`# ${line} at the phone viewport: first frame ${stats.firstFrameMs.toFixed(0)} ms after the page began, ` +
                  `frame every ${stats.frameMs.toFixed(1)} ms, the game's step and draw ${stats.cpuMs.toFixed(1)} ms`);
      assert.ok(stats.firstFrameMs > 0 && stats.frameMs > 0 && stats.cpuMs > 0, 'the page reports its times');
    }
  } finally {
    await b.close();
  }
});

test("the page's sim prints what the native sim prints for the same seed", async (t) => {
  const native = process.env.PUMPWORKS_NATIVE || ['debug', 'release', 'clang'].map((p) => path.join(root, 'build', p, 'app', 'pumpworks')).find((f) => fs.existsSync(f));
  if (!native) return t.skip('no native build (build/debug/app/pumpworks) to compare with');
  const b = await launch();
  try {
    const page = b.ctx.pages()[0] || (await b.ctx.newPage());
    for (const scene of ['workshop', 'press']) {
      const expected = execFileSync(native, ['sim', '--scene', scene, '--minutes', '3', '--seed', '7'], { encoding: 'utf8' });
      await page.goto(`${base}?sim=${scene}&minutes=3&seed=7`);
      await page.waitForFunction(() => window.pwSim, null, { timeout: 120000 });
      const sim = await page.evaluate(() => window.pwSim);
      assert.equal(sim.status, 0);
      assert.equal(sim.out, expected);
    }
  } finally {
    await b.close();
  }
});
