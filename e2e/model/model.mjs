// The model run: a server in a given zone, random operations from
// operations.mjs, and checks that ask every read of checks.mjs twice (the
// second answer may be one the server kept) and compare both with plain SQL
// over the rows.
import { isDeepStrictEqual } from 'node:util'
import { call } from '../api/client.mjs'
import { startServer } from '../lib/server.mjs'
import { CHECKS } from './checks.mjs'
import { OPERATIONS } from './operations.mjs'
import { seededRandom } from './random.mjs'
import { openShell } from './shell.mjs'

const LOG_TAIL = 12

export async function openModel({ zone, seed }) {
  const server = await startServer({ env: { TZ: zone } })
  const base = server.url.replace(/\/$/, '')
  const send = (method) => (path, body, headers) => call(base, method, path, { body, headers })
  const model = {
    server,
    zone,
    seed,
    shell: openShell(server.dbPath),
    rng: seededRandom(seed),
    api: { get: send('GET'), post: send('POST'), put: send('PUT'), del: send('DELETE') },
    state: { categories: [], entries: [], gone: [], lastEntryId: 0, named: 0, accounts: [], transfers: [], budgetSettings: [] },
    log: [],
    done: 0,
    async close() {
      await model.shell.close()
      await server.stop()
    },
  }
  return model
}

function where(model) {
  return `zone ${model.zone}, seed ${model.seed} (MAVREL_MODEL_SEED=${model.seed}), after operation ${model.done}`
}

function tail(model) {
  return model.log.slice(-LOG_TAIL).join('\n  ')
}

// Runs `count` random operations; one that fails ends the run with the
// operations before it.
export async function operate(model, count) {
  for (let i = 0; i < count; i++) {
    const ready = OPERATIONS.filter((op) => op.ready(model))
    const op = model.rng.weighted(ready)
    model.done += 1
    try {
      model.log.push(`#${model.done} ${await op.run(model)}`)
    } catch (e) {
      e.message = `${op.name} failed (${where(model)}): ${e.message}\n  last operations:\n  ${tail(model)}`
      throw e
    }
  }
}

// Where two JSON values first differ, as "path: got … want …".
function firstDifference(got, want, path = '') {
  if (isDeepStrictEqual(got, want)) return null
  if (Array.isArray(got) && Array.isArray(want)) {
    for (let i = 0; i < Math.max(got.length, want.length); i++) {
      const d = firstDifference(got[i], want[i], `${path}[${i}]`)
      if (d) return d
    }
  }
  if (got && want && typeof got === 'object' && typeof want === 'object' && !Array.isArray(got)) {
    for (const key of new Set([...Object.keys(got), ...Object.keys(want)])) {
      const d = firstDifference(got[key], want[key], `${path}.${key}`)
      if (d) return d
    }
  }
  return `${path || '(whole)'}: got ${JSON.stringify(got)?.slice(0, 300)}, want ${JSON.stringify(want)?.slice(0, 300)}`
}

// Every read of every check, each asked twice; resolves to the mismatches
// ({ check, path, ask, difference }), none when all agree.
export async function check(model) {
  const mismatches = []
  for (const { name, reads } of CHECKS) {
    // `pick`, when a read has one, keeps the part of the answer it checks.
    for (const { path, want, pick = (body) => body } of reads(model)) {
      const answers = [await model.api.get(path), await model.api.get(path)]
      const expected = await want()
      answers.forEach((res, i) => {
        const body = res.status === 200 ? pick(res.json) : res.json
        const difference = firstDifference({ status: res.status, body }, expected)
        if (difference) mismatches.push({ check: name, path, ask: i + 1, difference })
      })
    }
  }
  return mismatches
}

// The text a failed check reports.
export function describe(model, mismatches) {
  const lines = mismatches.slice(0, 10).map((m) => `${m.check} ${m.path} (ask ${m.ask}): ${m.difference}`)
  return `${mismatches.length} reads disagree with the rows (${where(model)}):\n  ${lines.join('\n  ')}\n  last operations:\n  ${tail(model)}`
}

// A write past the triggers: one all-time total moves while its entries
// stay, and the change count moves so that no kept answer hides it.
export async function plantFault(model) {
  const sql =
    'UPDATE txn_totals SET amount = amount + 1 WHERE (category_id, type) IN ' +
    '(SELECT category_id, type FROM txn_totals ORDER BY category_id LIMIT 1); ' +
    'UPDATE txn_changes SET changes = changes + 1;'
  await model.shell.exec(sql)
  model.log.push(`#${model.done} planted: sqlite3: ${sql}`)
}
