// Restoring a backup through the API while the server runs: the ledger is
// replaced, the replaced one kept in backups/, and readers meanwhile get
// either a whole answer or a request to wait.
import assert from 'node:assert/strict'
import fs from 'node:fs'
import path from 'node:path'
import { test } from 'node:test'
import { startServer } from '../lib/server.mjs'

const BACKUP_NAME = /^mavrel-backup-\d{8}-\d{6}\.db$/

async function call(server, method, target, body) {
  const res = await fetch(new URL(target, server.url), { method, body })
  return { status: res.status, json: await res.json() }
}

async function addEntries(server, category, count, day) {
  for (let i = 0; i < count; i++) {
    const { status } = await call(
      server,
      'POST',
      '/api/transactions',
      JSON.stringify({
        type: 'expense',
        amount: 100 + i,
        category_id: category,
        note: `第${i}笔`,
        happened_at: `2024-05-${day}T12:00:00+08:00`,
      }),
    )
    assert.equal(status, 201)
  }
}

test('a downloaded backup restores over later entries while readers get 200 or 503', async () => {
  const server = await startServer()
  try {
    const cat = await call(server, 'POST', '/api/categories', JSON.stringify({ name: '餐饮', type: 'expense' }))
    assert.equal(cat.status, 201)
    await addEntries(server, cat.json.id, 3, '01')
    const download = await fetch(new URL('/api/backup', server.url))
    assert.equal(download.status, 200)
    const backup = Buffer.from(await download.arrayBuffer())
    await addEntries(server, cat.json.id, 2, '02')
    assert.equal((await call(server, 'GET', '/api/transactions')).json.total, 5)

    const preview = await call(server, 'POST', '/api/restore/preview', backup)
    // The version is the backup's own user_version (bytes 60–63 of a SQLite file's header).
    const version = backup.readUInt32BE(60)
    assert.deepEqual(preview.json, { entries: 3, categories: 1, newest: '2024-05-01T12:00:00+08:00', version })

    // A reader all through the restore: every answer whole, 3 or 5 entries.
    let reading = true
    const seen = []
    const reader = (async () => {
      while (reading) {
        const res = await fetch(new URL('/api/statistics/summary', server.url))
        const body = await res.json()
        seen.push(res.status === 200 ? `200:${body.expense}` : `${res.status}:${body.error}`)
      }
    })()
    const restored = await call(server, 'POST', '/api/restore', backup)
    reading = false
    await reader
    assert.equal(restored.status, 200, JSON.stringify(restored.json))
    assert.equal(restored.json.entries, 3)
    assert.match(restored.json.backup, BACKUP_NAME)
    assert.ok(fs.existsSync(path.join(server.dir, 'backups', restored.json.backup)))
    const allowed = new Set(['200:303', '200:504', '503:正在恢复备份，请稍候'])
    assert.ok(seen.length > 0 && seen.every((s) => allowed.has(s)), seen.join(' '))

    const list = await call(server, 'GET', '/api/transactions')
    assert.equal(list.json.total, 3)
    assert.deepEqual(list.json.items.map((t) => t.note).sort(), ['第0笔', '第1笔', '第2笔'])
    assert.equal((await call(server, 'GET', '/api/statistics/summary')).json.expense, 303)
  } finally {
    await server.stop()
  }
})
