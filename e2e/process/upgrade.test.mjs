// A database file written before the derived totals existed: the first
// start builds them (one log line), later starts do not.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import path from 'node:path'
import { test } from 'node:test'
import { START_LINE, freshCopy, hostPath, launchOnFreePort, underWine } from '../lib/server.mjs'

// The tables and indexes every version writes; a file with only these is
// one of the earlier schema.
const ORIGINAL_SCHEMA = fs.readFileSync(new URL('../fixtures/original-schema.sql', import.meta.url), 'utf8')

const EARLIER_FILE = `${ORIGINAL_SCHEMA}
INSERT INTO categories(name, type, sort_order, icon, created_at, updated_at)
  VALUES ('餐饮', 'expense', 0, '', '2024-01-01T00:00:00+08:00', '2024-01-01T00:00:00+08:00');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
INSERT INTO transactions(type, amount, category_id, note, happened_at, created_at, updated_at)
  SELECT 'expense', i, 1, '第' || i || '笔 coffee',
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '2024-01-01', '+' || (i * 3600) || ' seconds'),
         '2024-01-01T00:00:00+08:00', '2024-01-01T00:00:00+08:00'
  FROM n;
`

const UPGRADE_LINE = /^\[引擎调度\] 数据库已升级: 已建立汇总表与备注索引, 用时 \d+ ms$/

async function run(exe, check) {
  const proc = await launchOnFreePort(exe)
  const deadline = Date.now() + 20000
  while (!proc.stderr().includes(START_LINE)) {
    if (Date.now() > deadline) throw new Error(`no start:\n${proc.stderr()}`)
    await new Promise((r) => setTimeout(r, 20))
  }
  try {
    await check(proc)
  } finally {
    proc.child.kill('SIGINT')
    await proc.exited
  }
}

test('a file of the earlier schema is upgraded once, at the first start', async () => {
  const { dir, exe } = freshCopy()
  execFileSync('sqlite3', [path.join(dir, 'mavrel.db')], { input: EARLIER_FILE })
  const dbLine = `[引擎调度] 数据库就绪: ${hostPath(dir)}${underWine ? '\\' : '/'}mavrel.db (SQLite/WAL)`
  await run(exe, async (proc) => {
    // Lines after the start line (a backup's, say) are not this test's.
    const lines = proc.messages()
    assert.match(lines[0], UPGRADE_LINE)
    assert.deepEqual(lines.slice(1, 3), [dbLine, START_LINE])
    const res = await fetch('http://127.0.0.1:18080/api/statistics/summary')
    assert.equal(await res.text(), '{"income":0,"expense":2001000,"net":-2001000,"count":2000}\n')
    const found = await (await fetch(`http://127.0.0.1:18080/api/transactions?q=${encodeURIComponent('第1999笔')}`)).json()
    assert.deepEqual(found.items.map((t) => t.amount), [1999])
  })
  await run(exe, async (proc) => {
    assert.deepEqual(proc.messages().slice(0, 2), [dbLine, START_LINE])
    assert.ok(!proc.stderr().includes('数据库已升级'))
  })
})
