// Automatic backups: at start when the newest is a day old, the newest seven
// kept, a log line each time, and a failure that never stops the server.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import path from 'node:path'
import { test } from 'node:test'
import { START_LINE, freshCopy, hostPath, launchOnFreePort, underWine } from '../lib/server.mjs'

const BACKUP_NAME = /^mavrel-backup-\d{8}-\d{6}\.db$/
const pad = (n) => String(n).padStart(2, '0')
const nameAt = (d) =>
  `mavrel-backup-${d.getFullYear()}${pad(d.getMonth() + 1)}${pad(d.getDate())}-` +
  `${pad(d.getHours())}${pad(d.getMinutes())}${pad(d.getSeconds())}.db`

async function until(what, check, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await new Promise((r) => setTimeout(r, 20))
  }
}

// Starts the copy `exe`, waits for its start line and then for a line
// matching `line` (when given), stops it and gives its log lines. The check
// at start always completes before the process ends.
async function run(exe, line) {
  const proc = await launchOnFreePort(exe)
  try {
    await until('the start line', () => proc.stderr().includes(START_LINE))
    if (line) await until(String(line), () => proc.messages().some((l) => line.test(l)))
  } finally {
    proc.child.kill('SIGINT')
    await proc.exited
  }
  return proc.messages()
}

const backups = (dir) =>
  fs
    .readdirSync(path.join(dir, 'backups'))
    .filter((n) => BACKUP_NAME.test(n))
    .sort()

test('the first start writes a backup that opens with every row', async () => {
  const { dir, exe } = freshCopy()
  const lines = await run(exe, /^\[自动备份\] /)
  const [name] = backups(dir)
  const sep = underWine ? '\\' : '/'
  assert.ok(
    lines.includes(`[自动备份] 已备份数据库: ${hostPath(dir)}${sep}backups${sep}${name}`),
    lines.join('\n'),
  )
  const file = path.join(dir, 'backups', name)
  assert.equal(execFileSync('sqlite3', [file, 'PRAGMA integrity_check'], { encoding: 'utf8' }), 'ok\n')
  assert.equal(
    execFileSync('sqlite3', [file, "SELECT name FROM sqlite_master WHERE name='transactions'"], {
      encoding: 'utf8',
    }),
    'transactions\n',
  )
})

test('an old newest backup brings a new one, and only the newest seven stay', async () => {
  const { dir, exe } = freshCopy()
  fs.mkdirSync(path.join(dir, 'backups'))
  const old = []
  for (let day = 1; day <= 8; day++) old.push(`mavrel-backup-202001${pad(day)}-120000.db`)
  for (const name of [...old, 'notes.txt', 'mavrel-backup-latest.db']) {
    fs.writeFileSync(path.join(dir, 'backups', name), 'old')
  }
  await run(exe, /^\[自动备份\] 已备份数据库: /)
  const kept = backups(dir)
  assert.equal(kept.length, 7)
  assert.deepEqual(kept.slice(0, 6), old.slice(2))
  assert.ok(fs.existsSync(path.join(dir, 'backups', 'notes.txt')))
  assert.ok(fs.existsSync(path.join(dir, 'backups', 'mavrel-backup-latest.db')))
})

test('a backup younger than a day means none at start', async () => {
  const { dir, exe } = freshCopy()
  fs.mkdirSync(path.join(dir, 'backups'))
  const recent = nameAt(new Date(Date.now() - 3600 * 1000))
  fs.writeFileSync(path.join(dir, 'backups', recent), 'recent')
  const lines = await run(exe, null)
  assert.deepEqual(backups(dir), [recent])
  assert.ok(!lines.some((l) => l.startsWith('[自动备份]')), lines.join('\n'))
})

test('rules due at start are caught up first, and the backup after them holds their entries', async () => {
  const { dir, exe } = freshCopy()
  fs.mkdirSync(path.join(dir, 'backups'))
  const recent = path.join(dir, 'backups', nameAt(new Date(Date.now() - 3600 * 1000)))
  fs.writeFileSync(recent, 'recent')
  await run(exe, null)
  fs.rmSync(recent)
  const threeDaysAgo = new Date(Date.now() - 3 * 86400 * 1000)
  const start = `${threeDaysAgo.getFullYear()}-${pad(threeDaysAgo.getMonth() + 1)}-${pad(threeDaysAgo.getDate())}`
  execFileSync('sqlite3', [
    path.join(dir, 'mavrel.db'),
    `INSERT INTO categories(name, type, sort_order, icon, created_at, updated_at)
       VALUES ('房租', 'expense', 1, '', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z');
     INSERT INTO recurring_rules(type, amount, category_id, account_id, note, start_date, every, unit,
       end_date, count, mode, time_of_day, created_at, updated_at)
       VALUES ('expense', 100, last_insert_rowid(), NULL, '每日', '${start}', 1, 'day', NULL, NULL,
       'auto', '09:00', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z');`,
  ])
  const lines = await run(exe, /^\[自动备份\] /)
  const caughtUp = lines.findIndex((l) => l.startsWith('[周期记账] 已补记 4 笔'))
  const backedUp = lines.findIndex((l) => l.startsWith('[自动备份] 已备份数据库: '))
  assert.ok(caughtUp >= 0 && caughtUp < backedUp, lines.join('\n'))
  const [name] = backups(dir)
  const file = path.join(dir, 'backups', name)
  assert.equal(
    execFileSync('sqlite3', [file, 'SELECT count(*) FROM transactions'], { encoding: 'utf8' }),
    '4\n',
  )
})

test('a backup that fails is logged and the server goes on', async () => {
  const { dir, exe } = freshCopy()
  fs.writeFileSync(path.join(dir, 'backups'), 'a file where the folder should be')
  const proc = await launchOnFreePort(exe)
  try {
    await until('the failure line', () => proc.messages().some((l) => l.startsWith('[自动备份] 备份失败: ')))
    await until('the start line', () => proc.stderr().includes(START_LINE))
    const res = await fetch('http://127.0.0.1:18080/api/categories')
    assert.equal(res.status, 200)
  } finally {
    proc.child.kill('SIGINT')
    const { code } = await proc.exited
    assert.equal(code, 0)
  }
})
