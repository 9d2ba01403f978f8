// The process around the server: start-up lines, the database file, a
// second copy, and the orderly stop on a signal.
import assert from 'node:assert/strict'
import fs from 'node:fs'
import net from 'node:net'
import path from 'node:path'
import { test } from 'node:test'
import {
  HOST,
  PORT,
  START_LINE,
  STOP_LINE,
  canConnect,
  freshCopy,
  hostPath,
  launch,
  startServer,
  underWine,
} from '../lib/server.mjs'

const dbLine = (dir) =>
  `[引擎调度] 数据库就绪: ${hostPath(dir)}${underWine ? '\\' : '/'}mavrel.db (SQLite/WAL)`
// The log without the automatic backup's lines, which come and go with
// the backup folder (their own tests are in backup.test.mjs).
const engineLines = (proc) => proc.messages().filter((l) => !l.startsWith('[自动备份]'))
// Under Wine a process takes a further two to three seconds to end after
// its last line; the exit bounds allow for that, the stop line's do not.
const wineExitMs = underWine ? 3500 : 0
// A stop with nothing running must not wait out the 3 s grace: its bound
// stays below the grace but leaves room for a loaded machine.
const promptStopMs = 2500

// Milliseconds from now until the server logs its stop line (null before).
function timeStopLine(server) {
  const started = Date.now()
  let at = null
  server.child.stderr.on('data', () => {
    if (at === null && server.stderr().includes(STOP_LINE)) at = Date.now() - started
  })
  return () => at
}

// Opens a connection and sends the head of a request whose body never
// comes: the server counts it as a running request. The head asks for
// "100 Continue", so its arrival shows that the server has taken the head in.
function holdRequest() {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: HOST, port: PORT }, () => {
      socket.write(
        `POST /api/categories HTTP/1.1\r\nHost: ${HOST}:${PORT}\r\nContent-Length: 100\r\n` +
          'Expect: 100-continue\r\n\r\n',
      )
    })
    socket.once('data', (chunk) => {
      if (!chunk.toString('latin1').startsWith('HTTP/1.1 100 Continue\r\n')) {
        reject(new Error(`unexpected answer: ${chunk}`))
        return
      }
      socket.write('{')
      socket.setTimeout(0)
      resolve(socket)
    })
    socket.setTimeout(10000, () => reject(new Error('no "100 Continue" within 10 s')))
    socket.on('error', reject)
  })
}

// Resolves once `check()` is true; rejects after `timeoutMs` naming `what`.
async function waitFor(what, check, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`no ${what} within ${timeoutMs} ms`)
    await new Promise((r) => setTimeout(r, 20))
  }
}

test('a normal start logs the database line, then the start line; SIGINT stops with status 0', async () => {
  const server = await startServer()
  assert.deepEqual(engineLines(server), [dbLine(server.dir), START_LINE])

  // The database lies beside the executable, in write-ahead-log mode.
  const header = fs.readFileSync(server.dbPath).subarray(0, 20)
  assert.equal(header.subarray(0, 16).toString('latin1'), 'SQLite format 3\0')
  assert.equal(header[18], 2, 'file format write version 2 means WAL')
  assert.ok(fs.existsSync(`${server.dbPath}-wal`))

  const stopLineMs = timeStopLine(server)
  const { code, signal, ms } = await server.stop()
  assert.equal(code, 0)
  assert.equal(signal, null)
  assert.ok(stopLineMs() !== null && stopLineMs() < promptStopMs, `stop line after ${stopLineMs()} ms`)
  assert.ok(ms < 3000 + wineExitMs, `stopped in ${ms} ms`)
  assert.deepEqual(engineLines(server), [dbLine(server.dir), START_LINE, STOP_LINE])
  assert.ok(!fs.existsSync(`${server.dbPath}-wal`), 'closing the database folds the log back')
})

// Wine ends a program on SIGTERM without a console event; on Windows the
// termination events (closing the console, log-off, shut-down) come through
// the console handler instead.
test('SIGTERM stops the same way', { skip: underWine && 'Wine ends the process on SIGTERM' }, async () => {
  const server = await startServer()
  const { code } = await server.stop({ signal: 'SIGTERM' })
  assert.equal(code, 0)
  assert.equal(engineLines(server).at(-1), STOP_LINE)
})

test('a second copy fails to listen with status 1 while the first goes on', async () => {
  const server = await startServer()
  try {
    const second = launch(server.exe) // same directory, same database
    const { code } = await second.exited
    assert.equal(code, 1)
    const [opened, listen, ...rest] = second.messages()
    assert.equal(opened, dbLine(server.dir))
    if (underWine) {
      // The wording of the socket error is the system's own.
      assert.match(listen, /^\[引擎调度\] 监听 127\.0\.0\.1:18080 失败: listen tcp 127\.0\.0\.1:18080: bind: .+/)
    } else {
      assert.equal(listen, '[引擎调度] 监听 127.0.0.1:18080 失败: listen tcp 127.0.0.1:18080: bind: Address already in use')
    }
    assert.deepEqual(rest, [])
    const res = await fetch(server.url)
    assert.equal(res.status, 200)
    assert.deepEqual(engineLines(server), [dbLine(server.dir), START_LINE])
  } finally {
    await server.stop()
  }
})

test('a request still running delays the exit by the grace time at most; a second signal changes nothing', async () => {
  const server = await startServer()
  const held = await holdRequest()
  let heldClosed = false
  held.on('close', () => {
    heldClosed = true
  })
  const started = Date.now()
  const stopLineMs = timeStopLine(server)
  const stopping = server.stop()
  // The closed listener shows that the first signal was taken.
  await waitFor('closed listener', async () => !(await canConnect(HOST, PORT)))
  server.child.kill('SIGINT')
  const secondSignalMs = Date.now() - started
  const { code, signal } = await stopping
  const ms = Date.now() - started
  assert.equal(code, 0)
  assert.equal(signal, null)
  assert.ok(secondSignalMs < stopLineMs(), 'still draining after the second signal')
  // The grace is 3 s; the upper bounds leave room for a loaded machine.
  assert.ok(stopLineMs() >= 2900 && stopLineMs() < 5000, `stop line after ${stopLineMs()} ms`)
  assert.ok(ms < 6000 + wineExitMs, `exited after ${ms} ms`)
  assert.deepEqual(engineLines(server), [dbLine(server.dir), START_LINE, STOP_LINE])
  await waitFor('close of the held connection', () => heldClosed)
})

test('idle keep-alive connections do not hold the stop', async () => {
  const server = await startServer()
  const socket = net.connect({ host: HOST, port: PORT })
  await new Promise((resolve) => socket.once('connect', resolve))
  socket.write(`GET /api/categories HTTP/1.1\r\nHost: ${HOST}:${PORT}\r\n\r\n`)
  await new Promise((resolve) => socket.once('data', resolve))
  const stopLineMs = timeStopLine(server)
  const { code, ms } = await server.stop()
  assert.equal(code, 0)
  assert.ok(stopLineMs() !== null && stopLineMs() < promptStopMs, `stop line after ${stopLineMs()} ms`)
  assert.ok(ms < promptStopMs + wineExitMs, `stopped in ${ms} ms`)
  socket.destroy()
})

test('a database that cannot be opened is fatal: one line, status 1', async () => {
  const { dir, exe } = freshCopy()
  fs.mkdirSync(path.join(dir, 'mavrel.db'))
  const proc = launch(exe)
  const { code } = await proc.exited
  assert.equal(code, 1)
  const lines = proc.messages()
  assert.equal(lines.length, 1, proc.stderr())
  assert.match(lines[0], /^\[引擎调度\] 打开数据库失败: (open|ping) sqlite: /)
})
