// The sqlite3 shell on the server's database file: the other program that
// writes the file while the server runs, and the plain reads the answers
// are compared with. It waits up to 5 s for a lock, as the server does.
import { execFileSync } from 'node:child_process'

const SHELL_ARGS = ['-cmd', '.timeout 5000']

// The rows of one SELECT as objects (the shell prints nothing for no rows).
export function sqlRows(dbPath, sql) {
  const out = execFileSync('sqlite3', [...SHELL_ARGS, '-json', dbPath, sql], { encoding: 'utf8' })
  return out.trim() === '' ? [] : JSON.parse(out)
}

// Runs statements that answer nothing.
export function sqlExec(dbPath, sql) {
  execFileSync('sqlite3', [...SHELL_ARGS, dbPath, sql], { encoding: 'utf8' })
}

// A value as an SQL literal.
export function literal(value) {
  if (value === null || value === undefined) return 'NULL'
  if (typeof value === 'number') return String(value)
  return `'${String(value).replaceAll("'", "''")}'`
}
