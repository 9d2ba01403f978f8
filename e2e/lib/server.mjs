// The shared harness: runs the real executable from a fresh temporary
// directory (so it makes its own mavrel.db there), waits until it serves,
// collects its standard error, and stops it by PID. Only one server runs at
// a time: the port is fixed.
import { spawn } from 'node:child_process'
import fs from 'node:fs'
import net from 'node:net'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

export const HOST = '127.0.0.1'
export const PORT = 18080
export const START_LINE = '[引擎调度] Mavrel已启动: http://127.0.0.1:18080 (仅本机回环, 零外网)'
export const STOP_LINE = '[引擎调度] 服务已停止'

const here = path.dirname(fileURLToPath(import.meta.url))
// $MAVREL_LAUNCHER runs the executable through another program: "wine" for
// the Windows build.
const launcher = process.env.MAVREL_LAUNCHER || null
export const underWine = launcher !== null && path.basename(launcher).startsWith('wine')
const tempDirs = []
let running = null

// A script that ends without stopping its server (an uncaught error, say)
// takes the server with it rather than leaving it on the port.
process.on('exit', () => {
  running?.child.kill('SIGKILL')
  for (const dir of tempDirs) fs.rmSync(dir, { recursive: true, force: true })
})

// The built executable: $MAVREL_EXE, else build/mavrel of the repository.
export function executable() {
  return path.resolve(process.env.MAVREL_EXE ?? path.join(here, '..', '..', 'build', 'mavrel'))
}

// A path as the program sees it: under Wine the host's root is drive Z:.
export function hostPath(p) {
  const real = fs.realpathSync(p)
  return underWine ? `Z:${real.replaceAll('/', '\\')}` : real
}

// A fresh directory holding a copy of the executable `from` (and of the
// database file `database`, if given, as its mavrel.db); removed when the
// test process ends. Its name holds Chinese characters and a "#", which a
// database opened as a URI would get wrong.
export function freshCopy({ from = executable(), database = null } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mavrel-e2e-账本#'))
  tempDirs.push(dir)
  const exe = path.join(dir, path.basename(from))
  fs.copyFileSync(from, exe)
  fs.chmodSync(exe, 0o755)
  if (database) fs.copyFileSync(database, path.join(dir, 'mavrel.db'))
  return { dir, exe }
}

// Starts the executable at `exe` directly (no shell) from its own
// directory, with `env` added to this process's environment (TZ, say) and
// `args` as its arguments. The handle collects standard error; `exited`
// resolves with { code, signal } when the process ends.
export function launch(exe, { env: extra = {}, args = [] } = {}) {
  // The program opens no browser for its own tests unless a test asks.
  const env = {
    ...process.env,
    WINEDEBUG: process.env.WINEDEBUG ?? '-all',
    MAVREL_NO_BROWSER: '1',
    ...extra,
  }
  const child = launcher
    ? spawn(launcher, [exe, ...args], { cwd: path.dirname(exe), env, stdio: ['ignore', 'ignore', 'pipe'] })
    : spawn(exe, args, { cwd: path.dirname(exe), env, stdio: ['ignore', 'ignore', 'pipe'] })
  let stderr = ''
  child.stderr.setEncoding('utf8')
  child.stderr.on('data', (chunk) => {
    stderr += chunk
  })
  const exited = new Promise((resolve, reject) => {
    child.on('error', reject)
    child.on('close', (code, signal) => resolve({ code, signal }))
  })
  return {
    child,
    pid: child.pid,
    exited,
    stderr: () => stderr,
    // The log lines without their date and time (under Wine, lines that
    // Wine itself prints are left out).
    messages: () =>
      stderr
        .split(/\r?\n/)
        .filter((l) => l !== '' && (!launcher || /^\d{4}\/\d{2}\/\d{2} /.test(l)))
        .map((l) => l.replace(/^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2} /, '')),
  }
}

// Resolves true when a connection to host:port is accepted.
export function canConnect(host, port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host, port })
    socket.once('connect', () => {
      socket.destroy()
      resolve(true)
    })
    socket.once('error', () => resolve(false))
  })
}

// Resolves once nothing accepts connections on the port, or after
// `timeoutMs`. A process that has just ended (under Wine, its launcher) may
// hold the port a little longer.
export async function waitForFreePort(timeoutMs = 120000) {
  const deadline = Date.now() + timeoutMs
  while ((await canConnect(HOST, PORT)) && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 100))
  }
}

// launch, once the port is free.
export async function launchOnFreePort(exe) {
  await waitForFreePort()
  return launch(exe)
}

// Resolves once `proc` (from launch) has logged its start line and accepts
// connections; rejects when it exits first or takes longer than `timeoutMs`.
export async function waitForStart(proc, timeoutMs) {
  const deadline = Date.now() + timeoutMs
  let ended = null
  proc.exited.then((r) => {
    ended = r
  })
  for (;;) {
    if (ended) {
      throw new Error(`mavrel exited (${JSON.stringify(ended)}) before serving:\n${proc.stderr()}`)
    }
    if (proc.stderr().includes(START_LINE) && (await canConnect(HOST, PORT))) return
    if (Date.now() > deadline) throw new Error(`mavrel did not start within ${timeoutMs} ms:\n${proc.stderr()}`)
    await new Promise((r) => setTimeout(r, 20))
  }
}

// Starts a fresh copy (of `from`, with a copy of `database`: see freshCopy;
// `env` as for launch) and resolves once it accepts connections on 127.0.0.1:18080. The port is
// shared with anything else on the machine that runs the program: while it
// is taken, the start is retried until `portWaitMs` has passed. The result has url ("http://127.0.0.1:18080/"),
// dir, exe, dbPath, pid, child, stderr(), messages(), exited, and stop().
export async function startServer({ timeoutMs = 10000, portWaitMs = 120000, from, database, env } = {}) {
  if (running) throw new Error('a mavrel server is already running; stop it first')
  const portDeadline = Date.now() + portWaitMs
  for (;;) {
    await waitForFreePort(portDeadline - Date.now())
    const { dir, exe } = freshCopy({ from, database })
    const proc = launch(exe, { env })
    running = proc
    proc.exited.then(() => {
      if (running === proc) running = null
    })
    try {
      await waitForStart(proc, timeoutMs)
      return serverHandle(proc, dir, exe)
    } catch (e) {
      proc.child.kill('SIGKILL')
      await proc.exited
      const portTaken = proc.stderr().includes('[引擎调度] 监听 127.0.0.1:18080 失败')
      if (!portTaken || Date.now() > portDeadline) throw e
    }
  }
}

function serverHandle(proc, dir, exe) {
  return {
    ...proc,
    url: `http://${HOST}:${PORT}/`,
    dir,
    exe,
    dbPath: path.join(dir, 'mavrel.db'),
    // Sends `signal` and waits for the process to end; resolves with
    // { code, signal, ms }. A process still running after `timeoutMs` is
    // killed and the promise rejects.
    async stop({ signal = 'SIGINT', timeoutMs = 10000 } = {}) {
      const started = Date.now()
      if (proc.child.exitCode === null && proc.child.signalCode === null) proc.child.kill(signal)
      let timer
      const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => {
          proc.child.kill('SIGKILL')
          reject(new Error(`mavrel did not stop within ${timeoutMs} ms:\n${proc.stderr()}`))
        }, timeoutMs)
      })
      try {
        const result = await Promise.race([proc.exited, timeout])
        return { ...result, ms: Date.now() - started }
      } finally {
        clearTimeout(timer)
      }
    },
  }
}
