// Accounts, entries on them, transfers with fees, balances, reconciliation,
// credit cards and net worth over real HTTP, in a fixed zone.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { after, before, test } from 'node:test'
import { startServer } from '../lib/server.mjs'
import { client } from './client.mjs'

const state = { base: '', server: null }
before(async () => {
  state.server = await startServer({ env: { TZ: 'Asia/Shanghai' } })
  state.base = state.server.url.replace(/\/$/, '')
})
after(async () => {
  await state.server?.stop()
})
const api = client(state)

const ids = {}

async function balanceOf(id) {
  const res = await api.get(`/api/accounts/${id}`)
  assert.equal(res.status, 200, res.text)
  return res.json.balance
}

test('answers stay as they were while no account is used', async () => {
  const food = await api.post('/api/categories', { name: '餐饮', type: 'expense' })
  ids.food = food.json.id
  const res = await api.post('/api/transactions', {
    type: 'expense', amount: 100, category_id: ids.food, happened_at: '2024-01-05T12:00:00+08:00',
  })
  assert.equal(res.status, 201)
  assert.deepEqual(Object.keys(res.json), [
    'id', 'type', 'amount', 'category_id', 'note', 'happened_at', 'created_at', 'updated_at',
  ])
  assert.equal((await api.get('/api/accounts')).text, '[]\n')
  assert.equal((await api.get('/api/statistics/net_worth')).text, '[]\n')
})

test('create, change and refuse accounts', async () => {
  let res = await api.post('/api/accounts', { name: '现金', kind: 'cash', opening_balance: 5000 })
  assert.equal(res.status, 201, res.text)
  assert.deepEqual(Object.keys(res.json), [
    'id', 'name', 'kind', 'opening_balance', 'credit_limit', 'statement_day', 'due_day',
    'sort_order', 'archived', 'balance', 'created_at', 'updated_at',
  ])
  assert.equal(res.json.balance, 5000)
  ids.cash = res.json.id
  res = await api.post('/api/accounts', { name: '银行卡', kind: 'bank', sort_order: -1 })
  ids.bank = res.json.id
  res = await api.post('/api/accounts', {
    name: '信用卡', kind: 'credit', credit_limit: 1000000, statement_day: 10, due_day: 28,
  })
  assert.equal(res.status, 201, res.text)
  ids.card = res.json.id
  assert.equal(res.json.owed, 0)
  assert.equal(res.json.available, 1000000)
  assert.deepEqual(Object.keys(res.json.statement), ['start', 'end', 'due', 'amount'])

  // Absent fields stay; the list goes by sort order, then id.
  res = await api.put(`/api/accounts/${ids.cash}`, { name: '钱包' })
  assert.equal(res.status, 200)
  assert.equal(res.json.opening_balance, 5000)
  assert.equal(res.json.kind, 'cash')
  res = await api.get('/api/accounts')
  assert.deepEqual(res.json.map((a) => a.name), ['银行卡', '钱包', '信用卡'])

  const refused = [
    [{ name: '', kind: 'cash' }, 400, '账户名称不能为空，且不超过 64 个字符'],
    [{ name: 'x'.repeat(65), kind: 'cash' }, 400, '账户名称不能为空，且不超过 64 个字符'],
    [{ name: '甲', kind: 'stock' }, 400, '账户类型必须为 cash/bank/credit/ewallet/other'],
    [{ name: '甲', kind: 'bank', credit_limit: 5 }, 400, '只有信用账户可以设置额度、账单日和还款日'],
    [{ name: '甲', kind: 'credit', statement_day: 29 }, 400, '账单日和还款日必须在 1 到 28 之间'],
    [{ name: '钱包', kind: 'ewallet' }, 409, '账户已存在'],
  ]
  for (const [body, status, error] of refused) {
    res = await api.post('/api/accounts', body)
    assert.equal(res.status, status, JSON.stringify(body))
    assert.deepEqual(res.json, { error }, JSON.stringify(body))
  }
  res = await api.put('/api/accounts/999', { name: '无' })
  assert.deepEqual([res.status, res.json], [404, { error: '账户不存在: 999' }])
})

test('entries on an account move its balance and filter the listings', async () => {
  let res = await api.post('/api/transactions', {
    type: 'expense', amount: 300, category_id: ids.food, account_id: ids.cash,
    happened_at: '2024-01-06T09:00:00+08:00',
  })
  assert.equal(res.status, 201)
  assert.match(res.text, /"category_id":\d+,"account_id":\d+,"note"/)
  ids.entry = res.json.id
  assert.equal(await balanceOf(ids.cash), 4700)

  res = await api.post('/api/transactions', {
    type: 'expense', amount: 1, category_id: ids.food, account_id: 999,
  })
  assert.deepEqual([res.status, res.json], [400, { error: '账户不存在: 999' }])

  res = await api.get(`/api/transactions?account_id=${ids.cash}`)
  assert.deepEqual([res.json.total, res.json.items[0].id], [1, ids.entry])
  res = await api.get(`/api/statistics/summary?account_id=${ids.cash}`)
  assert.equal(res.json.expense, 300)
  res = await api.get('/api/statistics/summary')
  assert.equal(res.json.expense, 400)

  // Moving the entry to another account leaves the filtered answers right.
  res = await api.put(`/api/transactions/${ids.entry}`, {
    type: 'expense', amount: 300, category_id: ids.food, account_id: ids.bank,
    happened_at: '2024-01-06T09:00:00+08:00',
  })
  assert.equal(res.json.account_id, ids.bank)
  res = await api.get(`/api/transactions?account_id=${ids.cash}`)
  assert.equal(res.json.total, 0)
  assert.equal(await balanceOf(ids.cash), 5000)
  assert.equal(await balanceOf(ids.bank), -300)

  // Once accounts exist the export names each entry's account in a last column.
  const lines = (await api.get('/api/export/csv')).text.replace(/^\uFEFF/, '').trim().split('\n')
  assert.equal(lines[0], 'ID,类型,金额(元),分类,备注,发生时间,创建时间,账户')
  const bankName = (await api.get(`/api/accounts/${ids.bank}`)).json.name
  assert.deepEqual(lines.slice(1).map((l) => l.split(',').at(-1)), [bankName, ''])
})

test('transfers move money, never income or expense; a fee is an expense', async () => {
  const before = (await api.get('/api/statistics/summary')).json
  let res = await api.post('/api/transfers', {
    from_account_id: ids.cash, to_account_id: ids.card, amount: 2000, fee: 10, note: '还款',
    happened_at: '2024-01-07T10:00:00+08:00',
  })
  assert.equal(res.status, 201, res.text)
  const transfer = res.json
  assert.equal(transfer.fee, 10)
  assert.equal(await balanceOf(ids.cash), 5000 - 2000 - 10)
  assert.equal(await balanceOf(ids.card), 2000)
  res = await api.get('/api/statistics/summary')
  assert.equal(res.json.expense, before.expense + 10)
  assert.equal(res.json.income, before.income)
  res = await api.get('/api/statistics/by_category?type=expense')
  assert.ok(res.json.some((c) => c.category_name === '手续费' && c.total_amount === 10))

  // Changing the fee changes its entry; a zero fee removes it.
  res = await api.put(`/api/transfers/${transfer.id}`, {
    from_account_id: ids.cash, to_account_id: ids.card, amount: 1500, fee: 0,
    happened_at: '2024-01-07T10:00:00+08:00',
  })
  assert.equal(res.status, 200, res.text)
  assert.equal(res.json.fee_transaction_id, null)
  assert.equal(await balanceOf(ids.cash), 3500)
  res = await api.get('/api/statistics/summary')
  assert.equal(res.json.expense, before.expense)
  res = await api.get(`/api/transfers?account_id=${ids.card}`)
  assert.deepEqual([res.json.total, res.json.items[0].amount], [1, 1500])

  const refused = [
    [{ from_account_id: ids.cash, to_account_id: ids.cash, amount: 1 }, 400],
    [{ from_account_id: ids.cash, to_account_id: ids.bank, amount: 0 }, 400],
    [{ from_account_id: ids.cash, to_account_id: ids.bank, amount: 100000000001 }, 400],
    [{ from_account_id: ids.cash, to_account_id: ids.bank, amount: 1, fee: -1 }, 400],
    [{ from_account_id: ids.cash, to_account_id: 999, amount: 1 }, 400],
  ]
  for (const [body, status] of refused) {
    res = await api.post('/api/transfers', body)
    assert.equal(res.status, status, JSON.stringify(body))
    assert.ok(res.json.error, JSON.stringify(body))
  }

  // An account in use cannot go; deleting the transfer frees it.
  res = await api.del(`/api/accounts/${ids.card}`)
  assert.deepEqual([res.status, res.json], [
    409, { error: '账户下存在流水或转账，无法删除 (引用 1 条)' },
  ])
  res = await api.del(`/api/transfers/${transfer.id}`)
  assert.equal(res.status, 204)
  assert.equal(await balanceOf(ids.card), 0)
  res = await api.get(`/api/transfers/${transfer.id}`)
  assert.deepEqual([res.status, res.json], [404, { error: '转账不存在: ' + transfer.id }])
})


test('a transfer on an unknown account is refused, naming the first one, and writes nothing', async () => {
  const made = await api.post('/api/transfers', {
    from_account_id: ids.cash, to_account_id: ids.bank, amount: 100, fee: 1,
    happened_at: '2024-01-08T10:00:00+08:00',
  })
  assert.equal(made.status, 201, made.text)
  const summary = (await api.get('/api/statistics/summary')).text
  const transfers = (await api.get('/api/transfers')).text
  const balances = (await api.get('/api/accounts')).text
  const cases = [
    ['POST', '/api/transfers', { from_account_id: 998, to_account_id: ids.bank, fee: 0 }, 998],
    ['POST', '/api/transfers', { from_account_id: ids.cash, to_account_id: 999, fee: 0 }, 999],
    ['POST', '/api/transfers', { from_account_id: 998, to_account_id: 999, fee: 5 }, 998],
    ['POST', '/api/transfers', { from_account_id: ids.cash, to_account_id: 999, fee: 5 }, 999],
    ['PUT', `/api/transfers/${made.json.id}`, { from_account_id: 998, to_account_id: ids.bank, fee: 1 }, 998],
    ['PUT', `/api/transfers/${made.json.id}`, { from_account_id: ids.cash, to_account_id: 999, fee: 0 }, 999],
  ]
  for (const [method, path, body, unknown] of cases) {
    const res = await api[method === 'POST' ? 'post' : 'put'](path, { amount: 100, ...body })
    assert.deepEqual([res.status, res.json], [400, { error: `账户不存在: ${unknown}` }],
      `${method} ${JSON.stringify(body)}`)
  }
  assert.equal((await api.get('/api/statistics/summary')).text, summary)
  assert.equal((await api.get('/api/transfers')).text, transfers)
  assert.equal((await api.get('/api/accounts')).text, balances)
  assert.equal((await api.del(`/api/transfers/${made.json.id}`)).status, 204)
})
test('balance at a date, reconcile, credit figures and net worth', async () => {
  let res = await api.get(`/api/accounts/${ids.bank}/balance?at=2024-01-05`)
  assert.deepEqual(res.json, { account_id: ids.bank, at: '2024-01-05', balance: 0 })
  res = await api.get(`/api/accounts/${ids.bank}/balance?at=2024-01-06`)
  assert.equal(res.json.balance, -300)
  res = await api.get(`/api/accounts/${ids.bank}/balance?at=2024-13-01`)
  assert.equal(res.status, 400)
  // Another program may write a transfer from an account to itself: on the
  // bound's own day it moves nothing, as on any other day.
  execFileSync('sqlite3', ['-cmd', '.timeout 5000', state.server.dbPath,
    `INSERT INTO transfers(from_account_id, to_account_id, amount, happened_at, created_at, updated_at)
     VALUES (${ids.bank}, ${ids.bank}, 999, '2024-01-06T08:00:00+08:00', '2024-12-01T08:00:00Z', '2024-12-01T08:00:00Z')`])
  for (const at of ['2024-01-06', '2024-01-07']) {
    res = await api.get(`/api/accounts/${ids.bank}/balance?at=${at}`)
    assert.equal(res.json.balance, -300, at)
  }

  res = await api.post(`/api/accounts/${ids.cash}/reconcile`, {
    balance: 5000, happened_at: '2024-01-08T00:00:00+08:00',
  })
  assert.deepEqual(res.json, { adjustment: 0 })
  res = await api.post(`/api/accounts/${ids.cash}/reconcile`, {
    balance: 4800, happened_at: '2024-01-08T00:00:00+08:00',
  })
  assert.deepEqual([res.status, res.json], [201, { adjustment: -200 }])
  assert.equal(await balanceOf(ids.cash), 4800)
  res = await api.get(`/api/accounts/${ids.cash}/adjustments`)
  assert.deepEqual(res.json.map((a) => [a.amount, a.note]), [[-200, '余额调整']])
  res = await api.get('/api/statistics/summary')
  assert.equal(res.json.expense, 400)

  // A card spent on owes; it never shows a bare negative as owed.
  await api.post('/api/transactions', {
    type: 'expense', amount: 700, category_id: ids.food, account_id: ids.card,
    happened_at: '2024-01-09T09:00:00+08:00',
  })
  res = await api.get(`/api/accounts/${ids.card}`)
  assert.deepEqual([res.json.balance, res.json.owed, res.json.available], [-700, 700, 999300])

  res = await api.get('/api/statistics/net_worth?start=2023-12-01&end=2024-02-29')
  assert.deepEqual(res.json, [
    { month: '2023-12', assets: 5000, liabilities: 0, net: 5000 },
    { month: '2024-01', assets: 4800, liabilities: 1000, net: 3800 },
    { month: '2024-02', assets: 4800, liabilities: 1000, net: 3800 },
  ])
  res = await api.get('/api/statistics/net_worth?start=1900-01-01&end=2024-01-01')
  assert.deepEqual([res.status, res.json], [400, { error: '时间范围过大' }])
})
