// Debian's chromium as the browser tests and the page's benchmark start it: headless, without
// the background connections this machine's closed network refuses, and with everything it
// writes kept in one temporary folder.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Makes a temporary folder and points HOME, the XDG folders and TMPDIR (where Playwright makes
// the browser's fresh profile) into it, for this process and the browsers it starts. The caller
// removes the folder it returns.
export function makePrivateEnvironment(name) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), name + '-'));
  for (const [variable, folder] of [
    ['HOME', 'home'],
    ['XDG_CACHE_HOME', 'cache'],
    ['XDG_CONFIG_HOME', 'config'],
    ['XDG_DATA_HOME', 'data'],
    ['XDG_RUNTIME_DIR', 'runtime'],
    ['TMPDIR', 'tmp'],
  ]) {
    const where = path.join(work, folder);
    fs.mkdirSync(where, { mode: 0o700 });
    process.env[variable] = where;
  }
  return work;
}

// Starts the browser through playwright-core's `chromium`.
export function launchChromium(chromium, executablePath = '/usr/bin/chromium') {
  return chromium.launch({
    executablePath,
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}
