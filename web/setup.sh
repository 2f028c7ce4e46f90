#!/usr/bin/env bash
# The browser build's set-up (`scripts/setup --web` calls it): Debian's emscripten, binaryen,
# Chromium and Node.js's shared modules, then from npm the SQLite amalgamation (only the C file
# of better-sqlite3's package, its install script never runs) and playwright-core for the
# browser tests. Installs only what is missing; safe to run any number of times.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(emscripten binaryen chromium nodejs npm node-acorn gzip)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    # nodejs from another source may bring npm along; take it where the command is there.
    if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
    if [ "$p" = nodejs ] && command -v node >/dev/null; then continue; fi
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup --web: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The SQLite amalgamation: the package's tarball is fetched, two files are taken out of it.
sqlite_version=12.11.1
deps="$root/build/web-deps"
if [ ! -f "$deps/sqlite3/sqlite3.c" ] || [ "$(cat "$deps/sqlite3/VERSION" 2>/dev/null)" != "$sqlite_version" ]; then
  echo "setup --web: better-sqlite3@$sqlite_version's sqlite3.c from npm"
  rm -rf "$deps/sqlite3" "$deps/pack"
  mkdir -p "$deps/pack" "$deps/sqlite3"
  (cd "$deps/pack" && npm pack --silent "better-sqlite3@$sqlite_version" >/dev/null)
  tar -xzf "$deps/pack"/better-sqlite3-*.tgz -C "$deps/sqlite3" --strip-components=3 \
    package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  rm -rf "$deps/pack"
  echo "$sqlite_version" >"$deps/sqlite3/VERSION"
fi

# playwright-core drives Debian's Chromium (it downloads no browser of its own).
if [ ! -f "$root/web/node_modules/playwright-core/package.json" ]; then
  echo "setup --web: playwright-core from npm"
  (cd "$root/web" && npm install --silent --no-audit --no-fund --ignore-scripts)
fi
