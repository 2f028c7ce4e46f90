// Serves the built page (build/web/web) on 127.0.0.1 for local play and for the browser tests.
// Usage: node web/serve.mjs [--port N] [--dir DIR] [--lan]
//   --lan also listens on the machine's network addresses, for a phone on the same network
//   (only when asked: the game is then reachable by anyone on that network).
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import url from 'node:url';

const here = path.dirname(url.fileURLToPath(import.meta.url));
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json', '.json': 'application/json' };

export function serve({ dir = path.join(here, '..', 'build', 'web', 'web'), port = 0, lan = false } = {}) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let file = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (file.endsWith('/')) file += 'index.html';
    const full = path.resolve(root, '.' + file);
    if (!full.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(full, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'content-type': 'text/plain' }).end('not found: ' + file);
        return;
      }
      res.writeHead(200, { 'content-type': TYPES[path.extname(full)] || 'application/octet-stream',
                           'content-length': st.size, 'cache-control': 'no-cache' });
      fs.createReadStream(full).pipe(res);
    });
  });
  return new Promise((resolve) => server.listen(port, lan ? '0.0.0.0' : '127.0.0.1', () => resolve(server)));
}

if (import.meta.url === url.pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : undefined; };
  const lan = args.includes('--lan');
  const dir = opt('--dir');
  if (dir === undefined && !fs.existsSync(path.join(here, '..', 'build', 'web', 'web', 'index.html'))) {
    console.error('serve: no built page in build/web/web (build it: cmake --preset web && cmake --build --preset web)');
    process.exit(1);
  }
  const server = await serve({ dir, port: Number(opt('--port') || 8080), lan });
  const { port } = server.address();
  console.log(`The game is at http://127.0.0.1:${port}/`);
  if (lan) {
    for (const list of Object.values(os.networkInterfaces()))
      for (const a of list || [])
        if (a.family === 'IPv4' && !a.internal) console.log(`From a phone on the same network: http://${a.address}:${port}/`);
  }
  console.log('Ctrl-C stops the server.');
}
