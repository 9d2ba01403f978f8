// Reads of a range while entries move back and forth between two days
// outside it (the day before the start and a day after the end, or the
// other days of the start's and the end's months): every read must count
// exactly the entries inside, wherever the movers are. Each read carries a
// throwaway parameter, so no kept answer is served. Bounded to a few
// seconds ($MAVREL_TORN_MS).
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { startServer } from '../lib/server.mjs'
import { sqlExec } from './shell.mjs'

const INSIDE = 300
const RANGE = 'start=2024-03-15&end=2024-05-15'
// The two places of each mover, both outside the range.
const MOVERS = [
  ['2024-03-14T23:59:59+08:00', '2024-06-01T00:00:00+08:00'],
  ['2024-03-01T00:00:00+08:00', '2024-05-16T00:00:00+08:00'],
  ['2024-05-31T23:59:59+08:00', '2024-03-14T00:00:00+08:00'],
]
const RUN_MS = Number(process.env.MAVREL_TORN_MS || 5000)
const READERS = 3

// Each read's count of the entries in the range.
const READS = {
  list: { path: '/api/transactions', count: (body) => body.total },
  summary: { path: '/api/statistics/summary', count: (body) => body.count },
  'by category': { path: '/api/statistics/by_category', count: (rows) => rows.reduce((n, r) => n + r.count, 0) },
  monthly: { path: '/api/statistics/monthly', count: (months) => months.reduce((n, m) => n + m.count, 0) },
}

test('no read of a range sees an entry that moves between two days outside it', async (t) => {
  const server = await startServer({ env: { TZ: 'Asia/Shanghai' } })
  const base = server.url.replace(/\/$/, '')
  const send = async (method, path, body) => {
    const res = await fetch(base + path, { method, body: body && JSON.stringify(body) })
    return { status: res.status, json: await res.json() }
  }
  try {
    const category = await send('POST', '/api/categories', { name: '餐饮', type: 'expense' })
    assert.equal(category.status, 201)
    // The range's entries, its first and last day included, at both ends of their days.
    sqlExec(
      server.dbPath,
      `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${INSIDE - 1})
       INSERT INTO transactions(type, amount, category_id, note, happened_at, created_at, updated_at)
       SELECT 'expense', 100 + i, ${category.json.id}, '', strftime('%Y-%m-%dT', '2024-03-15', '+' || (i % 62) || ' days')
              || CASE i % 3 WHEN 0 THEN '00:00:00' WHEN 1 THEN '12:00:00' ELSE '23:59:59' END || '+08:00',
              '2024-03-01T00:00:00+08:00', '2024-03-01T00:00:00+08:00'
       FROM n;`,
    )
    const entry = { type: 'expense', amount: 1, category_id: category.json.id, note: '来回' }

    const deadline = Date.now() + RUN_MS
    const seen = Object.fromEntries(Object.keys(READS).map((name) => [name, { reads: 0, wrong: {} }]))
    let moves = 0
    let serial = 0
    const move = async (sides) => {
      const created = await send('POST', '/api/transactions', { ...entry, happened_at: sides[0] })
      assert.equal(created.status, 201)
      for (let i = 1; Date.now() < deadline; i++) {
        const res = await send('PUT', `/api/transactions/${created.json.id}`, { ...entry, happened_at: sides[i % 2] })
        assert.equal(res.status, 200, JSON.stringify(res.json))
        moves += 1
      }
    }
    const read = async () => {
      while (Date.now() < deadline) {
        for (const [name, { path, count }] of Object.entries(READS)) {
          const res = await send('GET', `${path}?${RANGE}&_=${serial++}`)
          assert.equal(res.status, 200, JSON.stringify(res.json))
          const n = count(res.json)
          seen[name].reads += 1
          if (n !== INSIDE) seen[name].wrong[n] = (seen[name].wrong[n] ?? 0) + 1
        }
      }
    }
    await Promise.all([...MOVERS.map(move), ...Array.from({ length: READERS }, read)])
    t.diagnostic(`${moves} moves; reads: ${JSON.stringify(seen)}`)
    assert.ok(moves > 0, 'the entries moved')
    for (const [name, { reads, wrong }] of Object.entries(seen)) {
      assert.ok(reads > 0, `${name} was read`)
      assert.deepEqual(wrong, {}, `${name}: counts other than ${INSIDE} (count: times) in ${reads} reads`)
    }
  } finally {
    await server.stop()
  }
})
