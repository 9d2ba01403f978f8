// A database file with a damaged page in the middle: the program still
// starts at once, finds the damage in the background, says so in its log,
// keeps reading, refuses changes, and tells the client how to restore.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import { test } from 'node:test'
import { HOST, PORT, launch, startServer, waitForStart } from '../lib/server.mjs'

const base = `http://${HOST}:${PORT}`

// Fills the entries table over many pages, then overwrites the start of a
// page in the middle of the file; the header and the first pages stay.
function damageMiddle(dbPath) {
  execFileSync('sqlite3', [
    dbPath,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000)
     INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at)
     SELECT 'expense', i, 1, printf('%.300c', 'x'), '2024-05-01T12:00:00+08:00',
            '2024-05-01T12:00:00+08:00', '2024-05-01T12:00:00+08:00' FROM n;
     PRAGMA wal_checkpoint(TRUNCATE);`,
  ])
  const fd = fs.openSync(dbPath, 'r+')
  const pages = Math.floor(fs.fstatSync(fd).size / 4096)
  fs.writeSync(fd, Buffer.alloc(64, 0x5a), 0, 64, Math.floor(pages / 2) * 4096)
  fs.closeSync(fd)
}

test('a damaged file is found after the start; reads go on, changes get 503', async () => {
  const first = await startServer()
  const made = await fetch(`${base}/api/categories`, {
    method: 'POST',
    body: JSON.stringify({ name: '餐饮', type: 'expense' }),
  })
  assert.equal(made.status, 201)
  await first.stop()
  damageMiddle(first.dbPath)

  const proc = launch(first.exe)
  try {
    await waitForStart(proc, 10000)
    let health
    const deadline = Date.now() + 10000
    do {
      health = await (await fetch(`${base}/api/health`)).json()
    } while (!health.checked && Date.now() < deadline)
    assert.equal(health.damaged, true)
    assert.match(health.message, /backups/)
    // The line may reach the pipe a moment after the flag (under Wine, say).
    const said = () => proc.messages().some((l) => l.startsWith('[引擎调度] 数据库文件已损坏'))
    while (!said() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50))
    assert.ok(said(), proc.messages().join('\n'))

    const categories = await fetch(`${base}/api/categories`)
    assert.equal(categories.status, 200)
    assert.equal((await categories.json())[0].name, '餐饮')
    for (const [method, path] of [
      ['POST', '/api/categories'],
      ['PUT', '/api/categories/1'],
      ['DELETE', '/api/transactions/1'],
    ]) {
      const res = await fetch(`${base}${path}`, { method, body: method === 'DELETE' ? undefined : '{}' })
      assert.equal(res.status, 503, `${method} ${path}`)
      assert.deepEqual(await res.json(), {
        error: '数据库文件已损坏，修改已暂停保存；请按页面上的说明从备份恢复',
      })
    }
  } finally {
    proc.child.kill('SIGINT')
    await proc.exited
  }
})

test('a sound file reports as checked and sound', async () => {
  const server = await startServer()
  try {
    let health
    do {
      health = await (await fetch(`${base}/api/health`)).json()
    } while (!health.checked)
    assert.deepEqual(health, { checked: true, damaged: false })
  } finally {
    await server.stop()
  }
})
