// Opening the person's browser at the page after a start: only inside a
// desktop session, never when asked not to, and a failure is one line of
// its own. A stand-in xdg-open records what it was asked to open.
import assert from 'node:assert/strict'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { test } from 'node:test'
import { START_LINE, freshCopy, launch, underWine, waitForFreePort, waitForStart } from '../lib/server.mjs'

const PAGE = 'http://127.0.0.1:18080/'

// A folder holding an xdg-open that appends its argument to `opened`.
function standIn() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mavrel-xdg-'))
  const opened = path.join(dir, 'opened')
  fs.writeFileSync(path.join(dir, 'xdg-open'), `#!/bin/sh\necho "$1" >> '${opened}'\n`, { mode: 0o755 })
  return { dir, opened }
}

// Starts a fresh copy with `env` and `args`; resolves to its log lines and
// what the stand-in was asked to open, once the start is over.
async function start({ env, args = [] }) {
  const xdg = standIn()
  const { exe } = freshCopy()
  await waitForFreePort()
  const server = launch(exe, {
    args,
    env: { DISPLAY: '', WAYLAND_DISPLAY: '', MAVREL_NO_BROWSER: '', PATH: `${xdg.dir}:/usr/bin:/bin`, ...env },
  })
  try {
    await waitForStart(server, 10000)
    // The opening is handed over after the start line; wait for its trace.
    const deadline = Date.now() + 3000
    while (!fs.existsSync(xdg.opened) && !server.stderr().includes('[浏览器]') && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 20))
    }
  } finally {
    server.child.kill('SIGTERM')
    await server.exited
  }
  const opened = fs.existsSync(xdg.opened) ? fs.readFileSync(xdg.opened, 'utf8').trim().split('\n') : []
  return { lines: server.messages(), opened }
}

test('the page opens in a desktop session, once, and the start lines stay as they are', { skip: underWine }, async () => {
  for (const env of [{ DISPLAY: ':0' }, { WAYLAND_DISPLAY: 'wayland-0' }]) {
    const { lines, opened } = await start({ env })
    assert.deepEqual(opened, [PAGE], JSON.stringify(env))
    assert.ok(lines.includes(START_LINE))
    assert.ok(!lines.some((l) => l.startsWith('[浏览器]')), lines.join('\n'))
  }
})

test('no browser without a desktop, or when asked not to', { skip: underWine }, async () => {
  const cases = [
    { env: {} },
    { env: { DISPLAY: ':0', MAVREL_NO_BROWSER: '1' } },
    { env: { DISPLAY: ':0' }, args: ['--no-browser'] },
  ]
  for (const c of cases) {
    const { lines, opened } = await start(c)
    assert.deepEqual(opened, [], JSON.stringify(c))
    assert.ok(!lines.some((l) => l.startsWith('[浏览器]')), lines.join('\n'))
  }
})

test('a browser that cannot be opened is one line under its own tag', { skip: underWine }, async () => {
  const { lines, opened } = await start({ env: { DISPLAY: ':0', PATH: '/nonexistent' } })
  assert.deepEqual(opened, [])
  const browserLines = lines.filter((l) => l.startsWith('[浏览器]'))
  assert.equal(browserLines.length, 1, lines.join('\n'))
  assert.match(browserLines[0], /^\[浏览器\] 无法打开浏览器: xdg-open: /)
  assert.ok(lines.includes(START_LINE))
})
