// Headless Chromium for the page's tests: the chromium on PATH (or PUMPWORKS_CHROMIUM), driven by
// playwright-core, drawing WebGL2 with SwiftShader; an empty profile each time unless one is given.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export function chromiumPath() {
  if (process.env.PUMPWORKS_CHROMIUM) return process.env.PUMPWORKS_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (install it with scripts/setup --web, or set PUMPWORKS_CHROMIUM)');
}

export const ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--disable-quic', '--no-first-run', '--disable-default-apps', '--mute-audio'];

// A browser with a profile folder of its own that outlives it (for a restart), or a fresh one.
export async function launch({ profile, context = {} } = {}) {
  const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'pumpworks-chromium-'));
  const ctx = await chromium.launchPersistentContext(dir, { executablePath: chromiumPath(), headless: true,
                                                            args: ARGS, ...context });
  return { ctx, dir, close: async () => { await ctx.close(); if (!profile) fs.rmSync(dir, { recursive: true, force: true }); } };
}

export async function waitFrames(page, n, timeout = 60000) {
  await page.waitForFunction((k) => window.pwStats && window.pwStats.frames >= k, n, { timeout });
}

// The widget of that object name: its centre in CSS pixels and its text (labels).
export async function widget(page, name) {
  const text = await page.evaluate((n) => {
    const ptr = Module._malloc(n.length * 4 + 1);
    stringToUTF8(n, ptr, n.length * 4 + 1);
    const out = UTF8ToString(Module._pw_page_widget(ptr));
    Module._free(ptr);
    return out;
  }, name);
  if (!text) return null;
  const [x, y, ...rest] = text.split(',');
  return { x: Number(x), y: Number(y), text: rest.join(',') };
}
