// Crash consistency: the process is killed outright while clients write;
// every entry it acknowledged is still there after each restart, and the
// file passes SQLite's integrity check.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { test } from 'node:test'
import { HOST, PORT, launchOnFreePort, startServer, underWine, waitForStart } from '../lib/server.mjs'

const ROUNDS = 20
const WRITERS = 4
const base = `http://${HOST}:${PORT}`

// The number of stored entries.
const total = async () => (await (await fetch(`${base}/api/transactions?size=1`)).json()).total

// Starts the executable again in its own directory and waits until it serves.
async function relaunch(exe) {
  const proc = await launchOnFreePort(exe)
  await waitForStart(proc, 10000)
  return proc
}

// Posts entries until the server goes away; resolves with the ids it acknowledged.
async function writeUntilKilled(category, round, writer) {
  const acked = []
  for (let i = 0; ; i++) {
    let res
    try {
      res = await fetch(`${base}/api/transactions`, {
        method: 'POST',
        body: JSON.stringify({
          type: 'expense',
          amount: 100 + i,
          category_id: category,
          note: `第${round}轮-${writer}-${i}`,
        }),
      })
      if (res.status !== 201) throw new Error(`status ${res.status}`)
      acked.push((await res.json()).id)
    } catch {
      return acked  // the answer was lost with the process: not acknowledged
    }
  }
}

test(
  'kill -9 while clients write loses no acknowledged entry and leaves a sound file',
  { skip: underWine && 'Wine does not end a Windows process on SIGKILL of its launcher' },
  async () => {
    const first = await startServer()
    const category = (
      await (
        await fetch(`${base}/api/categories`, {
          method: 'POST',
          body: JSON.stringify({ name: '餐饮', type: 'expense' }),
        })
      ).json()
    ).id
    const acked = new Set()
    let proc = first
    for (let round = 1; round <= ROUNDS; round++) {
      if (round > 1) proc = await relaunch(first.exe)
      const target = (await total()) + 5 + ((round * 37) % 60)
      const writers = []
      for (let w = 0; w < WRITERS; w++) writers.push(writeUntilKilled(category, round, w))
      // Kill once some writes are through, at a moment that varies per round.
      const before = acked.size
      const counted = Promise.all(writers)
      while ((await total()) < target) {
        const done = await Promise.race([counted, new Promise((r) => setTimeout(() => r(null), 5))])
        if (done) throw new Error('writers stopped before the kill')
      }
      proc.child.kill('SIGKILL')
      await proc.exited
      for (const ids of await counted) for (const id of ids) acked.add(id)
      assert.ok(acked.size > before, `round ${round} acknowledged writes`)
    }
    proc = await relaunch(first.exe)
    try {
      for (const id of acked) {
        const res = await fetch(`${base}/api/transactions/${id}`)
        assert.equal(res.status, 200, `acknowledged entry ${id} survives`)
        await res.arrayBuffer()
      }
    } finally {
      proc.child.kill('SIGINT')
      await proc.exited
    }
    const check = execFileSync('sqlite3', [first.dbPath, 'PRAGMA integrity_check'], { encoding: 'utf8' })
    assert.equal(check.trim(), 'ok')
  },
)
