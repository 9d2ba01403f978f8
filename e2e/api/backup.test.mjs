// The backup download over real HTTP: a consistent SQLite copy of everything.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { test } from 'node:test'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)

function sqlite(file, sql) {
  return execFileSync('sqlite3', [file, sql], { encoding: 'utf8' }).trim()
}

test('the backup is a database with every row that passes the integrity check', async () => {
  const cat = (await api.post('/api/categories', { name: '餐饮', type: 'expense' })).json.id
  for (let i = 1; i <= 30; i++) {
    const res = await api.post('/api/transactions', {
      type: 'expense',
      amount: i,
      category_id: cat,
      note: `第 ${i} 笔`,
      happened_at: '2024-05-01T12:00:00+08:00',
    })
    assert.equal(res.status, 201)
  }
  // Requests go on being answered while copies are taken.
  const [res, listed] = await Promise.all([api.get('/api/backup'), api.get('/api/categories')])
  assert.equal(listed.status, 200)
  assert.equal(res.status, 200)
  assert.equal(res.headers['content-type'], 'application/vnd.sqlite3')
  assert.match(
    res.headers['content-disposition'],
    /^attachment; filename="mavrel-backup-\d{8}-\d{6}\.db"$/,
  )
  assert.equal(res.body.subarray(0, 16).toString('latin1'), 'SQLite format 3\0')

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mavrel-backup-test-'))
  try {
    const file = path.join(dir, 'copy.db')
    fs.writeFileSync(file, res.body)
    assert.equal(sqlite(file, 'PRAGMA integrity_check'), 'ok')
    assert.equal(sqlite(file, 'SELECT COUNT(*) FROM transactions'), '30')
    assert.equal(sqlite(file, "SELECT note FROM transactions WHERE amount=30"), '第 30 笔')
    assert.equal(sqlite(file, 'SELECT name FROM categories'), '餐饮')
  } finally {
    fs.rmSync(dir, { recursive: true, force: true })
  }
  // The temporary copy is gone again.
  const left = fs.readdirSync(path.join(server.server.dir, 'backups'))
  assert.ok(left.every((name) => /^mavrel-backup-\d{8}-\d{6}\.db$/.test(name)), left.join())
})
