// Crash consistency of the recurring catch-up: the process is killed
// outright at a different point of a large catch-up in each of 20 rounds;
// after the last restart every rule has each of its dates written exactly
// once, every entry is recorded against its date, and the file is sound.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { test } from 'node:test'
import { HOST, PORT, launchOnFreePort, startServer, underWine, waitForStart } from '../lib/server.mjs'

const ROUNDS = 20
const FIRST_RULES = 100
const RULES_PER_ROUND = 5
const DAYS = 365
const base = `http://${HOST}:${PORT}`

const sql = (db, text) => execFileSync('sqlite3', [db, text], { encoding: 'utf8' }).trim()

// The local date `offset` days from today, as YYYY-MM-DD.
function day(offset) {
  const d = new Date()
  d.setDate(d.getDate() + offset)
  const pad = (n) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

// Daily rules begun DAYS - 1 days ago, written into the stopped program's
// file as another program would: each is caught up when the program starts.
function addRules(db, category, from, count) {
  const rows = []
  for (let n = from; n < from + count; n++) {
    rows.push(`('expense', ${100 + n}, ${category}, NULL, '规则-${n}', '${day(1 - DAYS)}', 1, 'day', NULL, ` +
      `NULL, 'auto', '09:00', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z')`)
  }
  sql(db, 'INSERT INTO recurring_rules(type, amount, category_id, account_id, note, start_date, every, ' +
    'unit, end_date, count, mode, time_of_day, created_at, updated_at) VALUES ' + rows.join(','))
}

const total = async () => (await (await fetch(`${base}/api/transactions?size=1`)).json()).total

async function relaunch(exe) {
  const proc = await launchOnFreePort(exe)
  await waitForStart(proc, 10000)
  return proc
}

test(
  'kill -9 during a large catch-up, 20 times: each date of each rule written exactly once',
  { skip: underWine && 'Wine does not end a Windows process on SIGKILL of its launcher' },
  async () => {
    const first = await startServer()
    const res = await fetch(`${base}/api/categories`, {
      method: 'POST', body: JSON.stringify({ name: '日常', type: 'expense' }),
    })
    const category = (await res.json()).id
    first.child.kill('SIGINT')
    await first.exited
    let rules = 0
    addRules(first.dbPath, category, rules, FIRST_RULES)
    rules += FIRST_RULES
    let killedMidway = 0

    for (let round = 1; round <= ROUNDS; round++) {
      const proc = await relaunch(first.exe)
      const expected = rules * DAYS
      // Kill once the catch-up has gone a varying way past where it started.
      const target = Math.min(expected, (await total()) + 50 + ((round * 733) % 1700))
      let seen = 0
      while ((seen = await total()) < target) {
        await new Promise((r) => setImmediate(r))
      }
      proc.child.kill('SIGKILL')
      await proc.exited
      if (seen < expected) killedMidway++
      addRules(first.dbPath, category, rules, RULES_PER_ROUND)
      rules += RULES_PER_ROUND
    }
    assert.ok(killedMidway >= ROUNDS / 2, `${killedMidway} kills landed inside a catch-up`)

    const last = await relaunch(first.exe)
    try {
      while ((await total()) < rules * DAYS) await new Promise((r) => setTimeout(r, 20))
    } finally {
      last.child.kill('SIGINT')
      await last.exited
    }
    const db = first.dbPath
    assert.equal(sql(db, 'SELECT COUNT(*) FROM transactions'), String(rules * DAYS))
    // Per rule: DAYS dates from its start to today, each with its own entry.
    assert.equal(
      sql(db, `SELECT COUNT(*) FROM (SELECT rule_id FROM recurring_occurrences GROUP BY rule_id
               HAVING COUNT(*) = ${DAYS} AND MIN(date) = '${day(1 - DAYS)}' AND MAX(date) = '${day(0)}')`),
      String(rules),
    )
    assert.equal(
      sql(db, `SELECT COUNT(DISTINCT o.txn_id) FROM recurring_occurrences AS o
               JOIN transactions AS t ON t.id = o.txn_id
               JOIN recurring_rules AS r ON r.id = o.rule_id
               WHERE t.note = r.note AND substr(t.happened_at, 1, 10) = o.date`),
      String(rules * DAYS),
    )
    assert.equal(sql(db, 'SELECT COUNT(*) FROM (SELECT 1 FROM transactions GROUP BY note, happened_at HAVING COUNT(*) > 1)'), '0')
    assert.equal(sql(db, 'PRAGMA integrity_check'), 'ok')
  },
)
