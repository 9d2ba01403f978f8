// The writes of a run: a table of operations, each drawn as often as its
// weight once it is ready. API writes check their own answer; whether the
// reads then agree with the rows is the checks' business. A new resource
// adds its operations here.
import assert from 'node:assert/strict'
import { ACCOUNT_OPERATIONS } from './accounts.mjs'
import { BUDGET_OPERATIONS } from './budgets.mjs'
import { randomFilter } from './checks.mjs'
import * as plain from './plain.mjs'
import { literal } from './shell.mjs'
import { EDGE_TIMES, amount, day, happenedAt, note } from './values.mjs'

const NAME_PIECES = ['餐饮', '交通', '"引号"', "O'K", '100%', 'x_y', 'Salary', '房租']
const TYPES = ['income', 'expense']

function newName({ rng, state }) {
  state.named += 1
  return `${rng.pick(NAME_PIECES)}${state.named}`
}

function entryBody(ctx) {
  const { rng, state, zone } = ctx
  const body = {
    type: rng.pick(TYPES),
    amount: amount(rng),
    category_id: rng.pick(state.categories).id,
    note: note(rng),
    happened_at: happenedAt(rng, zone),
  }
  // A fraction of a second is dropped on storing.
  if (rng.chance(0.1)) body.happened_at = body.happened_at.replace(/(:\d\d)(?=[Z+-])/, '$1.5')
  return body
}

function seen(state, id) {
  state.entries.push(id)
  state.lastEntryId = Math.max(state.lastEntryId, id)
}

function forget(state, id) {
  state.entries.splice(state.entries.indexOf(id), 1)
  state.gone.push(id)
}

// A CSV cell: quoted, inner quotes doubled.
const cell = (text) => `"${String(text).replaceAll('"', '""')}"`

// A few rows in this program's own export layout; times without an offset
// are the server's local time (none in a gap of its clock).
function exportCsv(ctx) {
  const { rng, state } = ctx
  const rows = Array.from({ length: rng.int(1, 3) }, (_, i) =>
    [
      i + 1,
      rng.pick(['支出', '收入']),
      (amount(rng) / 100).toFixed(2),
      cell(rng.pick(['餐饮', '工资', `导入${state.named}`])),
      cell(note(rng)),
      `${day(rng)} ${rng.pick(EDGE_TIMES)}`,
      '2024-12-01 08:00:00',
    ].join(','),
  )
  return `\uFEFFID,类型,金额(元),分类,备注,发生时间,创建时间\n${rows.join('\n')}\n`
}

// The entries and categories that a write made without telling their ids.
async function learnNewRows({ shell, state }) {
  for (const { id } of await shell.rows(`SELECT id FROM transactions WHERE id > ${state.lastEntryId} ORDER BY id`)) {
    seen(state, id)
  }
  const known = Math.max(0, ...state.categories.map((c) => c.id))
  state.categories.push(...(await shell.rows(`SELECT id, type FROM categories WHERE id > ${known} ORDER BY id`)))
}

// The fields a write sent, as its answer must echo them.
const echoed = ({ type, amount, category_id, note }) => ({ type, amount, category_id, note })

const hasCategory = ({ state }) => state.categories.length > 0
const hasEntry = ({ state }) => state.entries.length > 0

// What a batch change does: delete, or move into a category (whose type
// the moved entries must share).
async function batchAction({ rng, state, shell }) {
  if (rng.chance(0.4)) return { action: 'delete' }
  const { id } = rng.pick(state.categories)
  const [{ type }] = await shell.rows(`SELECT type FROM categories WHERE id = ${id}`)
  return { action: 'set_category', category_id: id, type }
}

// Sends a batch change over `selection` ({ ids } or { filter }) and checks
// its answer against the rows it selects, which a delete then forgets.
async function sendBatch(ctx, selection, { type, ...change }) {
  const rows = await plain.selected(ctx.shell, ctx.zone, selection)
  const body = selection.ids
    ? { ids: selection.ids, ...change }
    : { filter: Object.fromEntries(Object.entries(selection.filter).map(([k, v]) => [k, String(v)])), ...change }
  const others = type ? rows.filter((r) => r.type !== type).length : 0
  const want = others
    ? { status: 400, body: { error: `有 ${others} 条流水的类型与目标分类不符，未做任何修改` } }
    : { status: 200, body: { changed: rows.length } }
  const res = await ctx.api.post('/api/transactions/batch', body)
  assert.deepEqual({ status: res.status, body: res.json }, want, res.text)
  if (!others && change.action === 'delete') rows.forEach(({ id }) => forget(ctx.state, id))
  return `POST batch ${JSON.stringify(body)} → ${res.text.trim()}`
}

export const OPERATIONS = [
  ...ACCOUNT_OPERATIONS,
  ...BUDGET_OPERATIONS,
  {
    name: 'create an entry',
    weight: 25,
    ready: hasCategory,
    async run(ctx) {
      const body = entryBody(ctx)
      const res = await ctx.api.post('/api/transactions', body)
      assert.equal(res.status, 201, res.text)
      assert.deepEqual(echoed(res.json), echoed(body))
      seen(ctx.state, res.json.id)
      return `POST ${JSON.stringify(body)} → ${res.json.id}`
    },
  },
  {
    name: 'update an entry',
    weight: 15,
    ready: (ctx) => hasEntry(ctx) && hasCategory(ctx),
    async run(ctx) {
      const id = ctx.rng.pick(ctx.state.entries)
      const body = entryBody(ctx)
      const res = await ctx.api.put(`/api/transactions/${id}`, body)
      assert.equal(res.status, 200, res.text)
      assert.deepEqual(echoed(res.json), echoed(body))
      return `PUT ${id} ${JSON.stringify(body)}`
    },
  },
  {
    name: 'delete an entry',
    weight: 7,
    ready: hasEntry,
    async run(ctx) {
      const id = ctx.rng.pick(ctx.state.entries)
      const res = await ctx.api.del(`/api/transactions/${id}`)
      assert.equal(res.status, 204, res.text)
      forget(ctx.state, id)
      return `DELETE ${id}`
    },
  },
  {
    name: 'create a category',
    weight: 4,
    ready: () => true,
    async run(ctx) {
      const { rng, state } = ctx
      const body = { name: newName(ctx), type: rng.pick(TYPES), sort_order: rng.int(-2, 5) }
      if (state.categories.length && rng.chance(0.4)) body.parent_id = rng.pick(state.categories).id
      const res = await ctx.api.post('/api/categories', body)
      assert.equal(res.status, 201, res.text)
      assert.deepEqual(
        [res.json.name, res.json.type, res.json.parent_id, res.json.sort_order],
        [body.name, body.type, body.parent_id ?? null, body.sort_order],
      )
      state.categories.push({ id: res.json.id, type: body.type })
      return `POST category ${JSON.stringify(body)} → ${res.json.id}`
    },
  },
  {
    name: 'rename a category',
    weight: 3,
    ready: hasCategory,
    async run(ctx) {
      const { id } = ctx.rng.pick(ctx.state.categories)
      const body = { name: newName(ctx), sort_order: ctx.rng.int(-2, 5), icon: ctx.rng.pick(['', '🍜']) }
      const res = await ctx.api.put(`/api/categories/${id}`, body)
      assert.equal(res.status, 200, res.text)
      assert.equal(res.json.name, body.name)
      return `PUT category ${id} ${JSON.stringify(body)}`
    },
  },
  {
    name: 'import a CSV export',
    weight: 2,
    ready: () => true,
    async run(ctx) {
      const csv = exportCsv(ctx)
      const res = await ctx.api.post('/api/import', csv, { 'Content-Type': 'text/csv; charset=utf-8' })
      assert.equal(res.status, 200, res.text)
      await learnNewRows(ctx)
      return `POST import ${JSON.stringify(csv)} → ${res.text.trim()}`
    },
  },
  {
    name: 'refused: an entry whose category is missing',
    weight: 4,
    ready: () => true,
    async run(ctx) {
      const body = { type: 'expense', amount: 100, note: '无分类', happened_at: '2024-05-01T10:00:00+08:00' }
      if (ctx.rng.chance(0.5)) body.category_id = 999999
      const res = await ctx.api.post('/api/transactions', body)
      assert.equal(res.status, 400, res.text)
      return `POST (refused) ${JSON.stringify(body)}`
    },
  },
  {
    name: 'refused: a bad type',
    weight: 3,
    ready: hasCategory,
    async run(ctx) {
      const body = { ...entryBody(ctx), type: ctx.rng.pick(['Expense', 'x', '']) }
      const target = ctx.state.entries.length && ctx.rng.chance(0.5) ? ctx.rng.pick(ctx.state.entries) : null
      const res = target
        ? await ctx.api.put(`/api/transactions/${target}`, body)
        : await ctx.api.post('/api/transactions', body)
      assert.equal(res.status, 400, res.text)
      return `${target ? `PUT ${target}` : 'POST'} (refused) ${JSON.stringify(body)}`
    },
  },
  {
    name: 'outside: insert an entry',
    weight: 8,
    ready: hasCategory,
    async run(ctx) {
      const { rng, state, shell } = ctx
      // Rarely under a category id that no category has: the shell does
      // not enforce foreign keys.
      const category = rng.chance(0.05) ? 888888 : rng.pick(state.categories).id
      const values = [rng.pick(['income', 'expense']), amount(rng), category, rng.chance(0.1) ? null : note(rng)]
      const at = happenedAt(rng, 'UTC')
      const sql =
        'INSERT INTO transactions(type, amount, category_id, note, happened_at, created_at, updated_at) ' +
        `VALUES (${[...values, at, '2024-12-01T08:00:00Z', '2024-12-01T08:00:00Z'].map(literal).join(', ')});` +
        ' SELECT last_insert_rowid() AS id;'
      const [{ id }] = await shell.rows(sql)
      seen(state, id)
      return `sqlite3: ${sql} → ${id}`
    },
  },
  {
    name: 'outside: update an entry',
    weight: 6,
    ready: hasEntry,
    async run(ctx) {
      const { rng, state, shell } = ctx
      const id = rng.pick(state.entries)
      const changes = {
        amount: () => amount(rng),
        type: () => rng.pick(TYPES),
        note: () => note(rng),
        happened_at: () => happenedAt(rng, 'UTC'),
        category_id: () => rng.pick(state.categories).id,
      }
      const set = Object.entries(changes)
        .filter(() => rng.chance(0.5))
        .map(([column, value]) => `${column} = ${literal(value())}`)
      if (!set.length) set.push(`amount = ${amount(rng)}`)
      const sql = `UPDATE transactions SET ${set.join(', ')} WHERE id = ${id};`
      await shell.exec(sql)
      return `sqlite3: ${sql}`
    },
  },
  {
    name: 'outside: delete an entry',
    weight: 3,
    ready: hasEntry,
    async run(ctx) {
      const id = ctx.rng.pick(ctx.state.entries)
      const sql = `DELETE FROM transactions WHERE id = ${id};`
      await ctx.shell.exec(sql)
      forget(ctx.state, id)
      return `sqlite3: ${sql}`
    },
  },
  {
    name: 'outside: touch or rename a category',
    weight: 4,
    ready: hasCategory,
    async run(ctx) {
      const { id } = ctx.rng.pick(ctx.state.categories)
      const set = ctx.rng.pick([
        'sort_order = sort_order',
        `sort_order = ${ctx.rng.int(-2, 5)}`,
        `name = ${literal(newName(ctx))}`,
      ])
      const sql = `UPDATE categories SET ${set} WHERE id = ${id};`
      await ctx.shell.exec(sql)
      return `sqlite3: ${sql}`
    },
  },
  {
    name: 'batch change listed entries',
    weight: 3,
    ready: (ctx) => hasEntry(ctx) && hasCategory(ctx),
    async run(ctx) {
      const { rng, state, shell } = ctx
      const change = await batchAction(ctx)
      const rows = await shell.rows('SELECT id, type FROM transactions ORDER BY id')
      const fitting = rows.filter((r) => !change.type || r.type === change.type)
      const ids = Array.from({ length: rng.int(1, 4) }, () => rng.pick(fitting.length ? fitting : rows).id)
      if (rng.chance(0.2)) ids.push(rng.pick(rows).id) // perhaps of the other type
      ids.push(state.lastEntryId + 1000) // no entry has it
      return sendBatch(ctx, { ids }, change)
    },
  },
  {
    name: 'batch change the entries a filter selects',
    weight: 2,
    ready: (ctx) => hasEntry(ctx) && hasCategory(ctx),
    async run(ctx) {
      const { rng, state } = ctx
      const change = await batchAction(ctx)
      const filter = randomFilter(ctx, { paged: false })
      // Mostly within one category, so that a delete seldom empties the ledger.
      if (filter.category_id === undefined && rng.chance(0.8)) filter.category_id = rng.pick(state.categories).id
      if (change.type && rng.chance(0.7)) filter.type = change.type
      return sendBatch(ctx, { filter }, change)
    },
  },
  {
    name: 'merge a category',
    weight: 2,
    ready: ({ state }) => state.categories.length > 1,
    async run(ctx) {
      const { rng, state, shell } = ctx
      const from = rng.pick(state.categories)
      const alike = state.categories.filter((c) => c.type === from.type && c.id !== from.id)
      const into = alike.length && rng.chance(0.85) ? rng.pick(alike) : rng.pick(state.categories)
      const refusal = await plain.mergeRefusal(shell, from.id, into.id)
      const [{ entries }] = await shell.rows(`SELECT COUNT(*) AS entries FROM transactions WHERE category_id = ${from.id}`)
      const res = await ctx.api.post(`/api/categories/${from.id}/merge`, { into_id: into.id })
      assert.deepEqual({ status: res.status, body: res.json }, refusal ?? { status: 200, body: { moved: entries } }, res.text)
      if (!refusal) state.categories.splice(state.categories.indexOf(from), 1)
      return `POST merge ${from.id} into ${into.id} → ${res.text.trim()}`
    },
  },
]
