// The sqlite3 shell on the server's database file: the other program that
// writes the file while the server runs, and the plain reads the answers
// are compared with. It waits up to 5 s for a lock, as the server does.
import { execFileSync, spawn } from 'node:child_process'

const SHELL_ARGS = ['-cmd', '.timeout 5000']

// The rows of one SELECT as objects (the shell prints nothing for no rows).
export function sqlRows(dbPath, sql) {
  return parseRows(execFileSync('sqlite3', [...SHELL_ARGS, '-json', dbPath, sql], { encoding: 'utf8' }))
}

// Runs statements that answer nothing.
export function sqlExec(dbPath, sql) {
  execFileSync('sqlite3', [...SHELL_ARGS, dbPath, sql], { encoding: 'utf8' })
}

function parseRows(text) {
  return text.trim() === '' ? [] : JSON.parse(text)
}

// One sqlite3 shell kept open for many statements (a process per statement
// costs tens of milliseconds on a busy machine). `rows(sql)` resolves to the
// rows of the last SELECT in `sql`, after its writes; a failing statement
// ends the shell (-bail) and rejects with its message.
export function openShell(dbPath) {
  const child = spawn('sqlite3', ['-bail', '-json', ...SHELL_ARGS, dbPath], { stdio: ['pipe', 'pipe', 'pipe'] })
  let out = ''
  let err = ''
  let waiting = null
  let serial = 0
  let queue = Promise.resolve()
  child.stdout.setEncoding('utf8')
  child.stderr.setEncoding('utf8')
  child.stdout.on('data', (chunk) => {
    out += chunk
    const at = waiting ? out.indexOf(waiting.marker) : -1
    if (at < 0) return
    const { resolve } = waiting
    const text = out.slice(0, at)
    out = out.slice(at + waiting.marker.length)
    waiting = null
    resolve(text)
  })
  child.stderr.on('data', (chunk) => {
    err += chunk
  })
  child.on('exit', (code) => waiting?.reject(new Error(`sqlite3 ended (${code}): ${err}`)))
  // The shell's output for `sql`, up to a marker printed after it.
  const run = (sql) => {
    const result = queue.then(
      () =>
        new Promise((resolve, reject) => {
          serial += 1
          waiting = { marker: `[{"model_done":${serial}}]\n`, resolve, reject }
          child.stdin.write(`${sql.trim().replace(/;?$/, ';')}\nSELECT ${serial} AS model_done;\n`)
        }),
    )
    queue = result.catch(() => {})
    return result
  }
  return {
    rows: async (sql) => parseRows(await run(sql)),
    exec: async (sql) => void (await run(sql)),
    close() {
      child.stdin.end()
      return new Promise((resolve) => (child.exitCode === null ? child.on('exit', resolve) : resolve()))
    },
  }
}

// A value as an SQL literal.
export function literal(value) {
  if (value === null || value === undefined) return 'NULL'
  if (typeof value === 'number') return String(value)
  return `'${String(value).replaceAll("'", "''")}'`
}
