// The writes of a run: a table of operations, each drawn as often as its
// weight once it is ready. API writes check their own answer; whether the
// reads then agree with the rows is the checks' business. A new resource
// adds its operations here.
import assert from 'node:assert/strict'
import { literal } from './shell.mjs'
import { amount, happenedAt, note } from './values.mjs'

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

// The fields a write sent, as its answer must echo them.
const echoed = ({ type, amount, category_id, note }) => ({ type, amount, category_id, note })

const hasCategory = ({ state }) => state.categories.length > 0
const hasEntry = ({ state }) => state.entries.length > 0

export const OPERATIONS = [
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
]
