// Accounts in the model run: operations that open accounts, book entries on
// them, move money with transfers (with fees) and adjustments, through the
// API and through the sqlite3 shell; and checks that every balance, balance
// at a date and net-worth figure equals plain SQL over the rows.
import assert from 'node:assert/strict'
import { literal } from './shell.mjs'
import { day, happenedAt } from './values.mjs'
import { endText, startText } from './zone.mjs'

const KINDS = ['cash', 'bank', 'credit', 'ewallet', 'other']

// Every balance move of every account, straight from the rows.
const MOVES = `
  SELECT a.account_id AS account_id, t.happened_at AS at,
         CASE t.type WHEN 'income' THEN t.amount ELSE -t.amount END AS delta
    FROM entry_accounts AS a JOIN transactions AS t ON t.id = a.transaction_id
  UNION ALL SELECT from_account_id, happened_at, -amount FROM transfers
  UNION ALL SELECT to_account_id, happened_at, amount FROM transfers
  UNION ALL SELECT account_id, happened_at, amount FROM account_adjustments`

async function balances(shell, bound) {
  const upTo = bound === undefined ? '' : ` AND m.at <= ${literal(bound)}`
  return shell.rows(
    `SELECT id, opening_balance + COALESCE((SELECT SUM(delta) FROM (${MOVES}) AS m
       WHERE m.account_id = accounts.id${upTo}), 0) AS balance
     FROM accounts ORDER BY sort_order, id`,
  )
}

const monthAfter = (month) => {
  const [y, m] = month.split('-').map(Number)
  return m === 12 ? `${String(y + 1).padStart(4, '0')}-01` : `${String(y).padStart(4, '0')}-${String(m + 1).padStart(2, '0')}`
}

async function netWorth(shell, start, end) {
  const accounts = await shell.rows('SELECT id, opening_balance FROM accounts')
  if (!accounts.length) return []
  const moves = await shell.rows(
    `SELECT account_id, substr(at, 1, 7) AS month, SUM(delta) AS amount FROM (${MOVES}) GROUP BY 1, 2`,
  )
  const months = []
  for (let month = start.slice(0, 7); month <= end.slice(0, 7); month = monthAfter(month)) {
    let assets = 0
    let liabilities = 0
    for (const a of accounts) {
      const balance = moves
        .filter((m) => m.account_id === a.id && m.month <= month)
        .reduce((sum, m) => sum + m.amount, a.opening_balance)
      if (balance > 0) assets += balance
      else liabilities -= balance
    }
    months.push({ month, assets, liabilities, net: assets - liabilities })
  }
  return months
}

// One page of an account's transfers as the listing gives it: { ids, total }.
async function transferPage(shell, zone, f) {
  const terms = [`(from_account_id = ${f.account_id} OR to_account_id = ${f.account_id})`]
  if (f.start !== undefined) terms.push(`happened_at >= ${literal(startText(zone, f.start))}`)
  if (f.end !== undefined) terms.push(`happened_at <= ${literal(endText(zone, f.end))}`)
  const where = terms.join(' AND ')
  const [{ total }] = await shell.rows(`SELECT COUNT(*) AS total FROM transfers WHERE ${where}`)
  const rows = await shell.rows(
    `SELECT id FROM transfers WHERE ${where} ORDER BY happened_at DESC, id DESC
     LIMIT ${f.size} OFFSET ${(f.page - 1) * f.size}`,
  )
  return { ids: rows.map((r) => r.id), total }
}

const hasAccounts = (n) => ({ state }) => state.accounts.length >= n
const twoAccounts = ({ rng, state }) => {
  const from = rng.pick(state.accounts)
  const to = rng.pick(state.accounts.filter((id) => id !== from))
  return [from, to]
}

function transferBody(ctx) {
  const [from, to] = twoAccounts(ctx)
  const { rng, zone } = ctx
  return {
    from_account_id: from,
    to_account_id: to,
    amount: rng.pick([1, 2500, rng.int(1, 1000000)]),
    fee: rng.pick([0, 0, 10, rng.int(1, 500)]),
    note: rng.pick(['', '还款', '充值']),
    happened_at: happenedAt(rng, zone),
  }
}

// Entries the API wrote for fees, and the 手续费 category it may have made
// for the first: the model learns them so they may be edited and deleted like
// any other.
async function learnFee({ state, shell }, transfer) {
  if (!transfer.fee_transaction_id || state.entries.includes(transfer.fee_transaction_id)) return
  state.entries.push(transfer.fee_transaction_id)
  state.lastEntryId = Math.max(state.lastEntryId, transfer.fee_transaction_id)
  const known = Math.max(0, ...state.categories.map((c) => c.id))
  state.categories.push(...(await shell.rows(`SELECT id, type FROM categories WHERE id > ${known} ORDER BY id`)))
}

// A transfer's change or delete may take its fee entry along: the model
// forgets the entries no longer there.
async function forgetGoneEntries({ state, shell }) {
  if (!state.entries.length) return
  const present = new Set(
    (await shell.rows(`SELECT id FROM transactions WHERE id IN (${state.entries.join(', ')})`)).map((r) => r.id),
  )
  for (const id of state.entries.filter((e) => !present.has(e))) {
    state.entries.splice(state.entries.indexOf(id), 1)
    state.gone.push(id)
  }
}

export const ACCOUNT_OPERATIONS = [
  {
    name: 'open an account',
    weight: 2,
    ready: ({ state }) => state.accounts.length < 6,
    async run(ctx) {
      const { rng, state } = ctx
      state.named += 1
      const kind = rng.pick(KINDS)
      const body = { name: `账户${state.named}`, kind, opening_balance: rng.pick([0, 5000, -300]) }
      if (kind === 'credit' && rng.chance(0.5)) Object.assign(body, { credit_limit: 100000, statement_day: 5, due_day: 20 })
      const res = await ctx.api.post('/api/accounts', body)
      assert.equal(res.status, 201, res.text)
      state.accounts.push(res.json.id)
      return `POST account ${JSON.stringify(body)} → ${res.json.id}`
    },
  },
  {
    name: 'book an entry on an account',
    weight: 8,
    ready: (ctx) => hasAccounts(1)(ctx) && ctx.state.entries.length > 0,
    async run(ctx) {
      const { rng, state, shell } = ctx
      const id = rng.pick(state.entries)
      const [row] = await shell.rows(`SELECT type, amount, category_id, COALESCE(note, '') AS note, happened_at FROM transactions WHERE id = ${id}`)
      const body = { ...row, account_id: rng.chance(0.85) ? rng.pick(state.accounts) : null }
      const res = await ctx.api.put(`/api/transactions/${id}`, body)
      // Another program may have left the entry on a category that is gone:
      // the server refuses to save it as it stands.
      const [known] = await shell.rows(`SELECT COUNT(*) AS n FROM categories WHERE id = ${row.category_id}`)
      if (known.n === 0) {
        assert.deepEqual([res.status, res.json], [400, { error: '分类不存在' }])
        return `PUT ${id} account ${body.account_id} (refused: category ${row.category_id} is gone)`
      }
      assert.equal(res.status, 200, res.text)
      assert.equal(res.json.account_id, body.account_id ?? undefined)
      return `PUT ${id} account ${body.account_id}`
    },
  },
  {
    name: 'transfer between accounts',
    weight: 6,
    ready: hasAccounts(2),
    async run(ctx) {
      const body = transferBody(ctx)
      const res = await ctx.api.post('/api/transfers', body)
      assert.equal(res.status, 201, res.text)
      assert.equal(res.json.fee, body.fee)
      ctx.state.transfers.push(res.json.id)
      await learnFee(ctx, res.json)
      return `POST transfer ${JSON.stringify(body)} → ${res.json.id}`
    },
  },
  {
    name: 'change a transfer',
    weight: 3,
    ready: ({ state }) => state.transfers.length > 0 && state.accounts.length >= 2,
    async run(ctx) {
      const id = ctx.rng.pick(ctx.state.transfers)
      const body = transferBody(ctx)
      const res = await ctx.api.put(`/api/transfers/${id}`, body)
      if (res.status === 404) return `PUT transfer ${id} → gone`
      assert.equal(res.status, 200, res.text)
      await forgetGoneEntries(ctx)
      await learnFee(ctx, res.json)
      return `PUT transfer ${id} ${JSON.stringify(body)}`
    },
  },
  {
    name: 'delete a transfer',
    weight: 2,
    ready: ({ state }) => state.transfers.length > 0,
    async run(ctx) {
      const { state } = ctx
      const id = ctx.rng.pick(state.transfers)
      const res = await ctx.api.del(`/api/transfers/${id}`)
      assert.ok([204, 404].includes(res.status), res.text)
      state.transfers.splice(state.transfers.indexOf(id), 1)
      await forgetGoneEntries(ctx)
      return `DELETE transfer ${id} → ${res.status}`
    },
  },
  {
    name: 'reconcile an account',
    weight: 2,
    ready: hasAccounts(1),
    async run(ctx) {
      const { rng, state, zone } = ctx
      const id = rng.pick(state.accounts)
      const body = { balance: rng.int(-5000, 50000), happened_at: happenedAt(rng, zone) }
      const res = await ctx.api.post(`/api/accounts/${id}/reconcile`, body)
      assert.ok([200, 201].includes(res.status), res.text)
      return `POST reconcile ${id} ${JSON.stringify(body)} → ${res.text.trim()}`
    },
  },
  {
    name: 'outside: move money between accounts',
    weight: 3,
    ready: hasAccounts(2),
    async run(ctx) {
      const { rng, state, shell } = ctx
      const [from, to] = twoAccounts(ctx)
      const at = literal(happenedAt(rng, ctx.zone, ['+09:00', 'Z', '-07:00']))
      const sql = rng.pick([
        `INSERT INTO transfers(from_account_id, to_account_id, amount, happened_at, created_at, updated_at)
           VALUES (${from}, ${to}, ${rng.int(1, 90000)}, ${at}, '2024-12-01T08:00:00Z', '2024-12-01T08:00:00Z')`,
        `INSERT INTO account_adjustments(account_id, amount, happened_at, created_at)
           VALUES (${from}, ${rng.int(-900, 900)}, ${at}, '2024-12-01T08:00:00Z')`,
        // The API refuses a transfer from an account to itself; another program may not.
        `INSERT INTO transfers(from_account_id, to_account_id, amount, happened_at, created_at, updated_at)
           VALUES (${from}, ${from}, ${rng.int(1, 90000)}, ${at}, '2024-12-01T08:00:00Z', '2024-12-01T08:00:00Z')`,
        `UPDATE transfers SET amount = amount + 1, to_account_id = ${to}, from_account_id = ${from}
           WHERE id = (SELECT MAX(id) FROM transfers WHERE fee_transaction_id IS NULL)`,
        `DELETE FROM account_adjustments WHERE id = (SELECT MIN(id) FROM account_adjustments)`,
        state.entries.length
          ? `INSERT INTO entry_accounts VALUES (${rng.pick(state.entries)}, ${to})
               ON CONFLICT(transaction_id) DO UPDATE SET account_id = excluded.account_id`
          : 'SELECT 1',
      ])
      await shell.exec(sql)
      for (const { id } of await shell.rows('SELECT id FROM transfers ORDER BY id')) {
        if (!state.transfers.includes(id)) state.transfers.push(id)
      }
      return `sqlite3: ${sql.replace(/\s+/g, ' ')}`
    },
  },
]

const ok = (body) => ({ status: 200, body })

export const ACCOUNT_CHECKS = [
  {
    name: 'account balances',
    reads: ({ shell }) => [
      {
        path: '/api/accounts',
        want: async () => ok(await balances(shell)),
        pick: (body) => body.map(({ id, balance }) => ({ id, balance })),
      },
    ],
  },
  {
    name: 'balance at a date',
    reads: ({ rng, state, shell, zone }) =>
      state.accounts.slice(0, 3).map((id) => {
        const at = day(rng)
        return {
          path: `/api/accounts/${id}/balance?at=${at}`,
          want: async () => {
            const row = (await balances(shell, endText(zone, at))).find((b) => b.id === id)
            return ok({ account_id: id, at, balance: row.balance })
          },
        }
      }),
  },
  {
    name: "an account's transfers",
    reads: ({ rng, state, shell, zone }) =>
      state.accounts.map((id) => {
        const f = { account_id: id, page: rng.pick([1, 1, 1, 2, 3]), size: rng.pick([2, 5, 50]) }
        if (rng.chance(0.2)) f.start = day(rng)
        if (rng.chance(0.2)) f.end = day(rng)
        const query = new URLSearchParams(Object.entries(f).map(([k, v]) => [k, String(v)]))
        return {
          path: `/api/transfers?${query}`,
          want: async () => ok(await transferPage(shell, zone, f)),
          pick: (body) => ({ ids: body.items.map((t) => t.id), total: body.total }),
        }
      }),
  },
  {
    name: 'net worth',
    reads: ({ rng, shell }) => {
      let [start, end] = [day(rng), day(rng)].sort()
      if (rng.chance(0.3)) start = '2023-11-15'
      return [{ path: `/api/statistics/net_worth?start=${start}&end=${end}`, want: async () => ok(await netWorth(shell, start, end)) }]
    },
  },
]
