// The budget endpoints over real HTTP, with another program writing the
// same file between reads.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { test } from 'node:test'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)

// Another program's write to the live file, waiting for the write lock.
function shell(sql) {
  execFileSync('sqlite3', ['-cmd', '.timeout 5000', server.server.dbPath, sql])
}

function localMonth(date = new Date()) {
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}`
}

test('refused settings answer in plain Chinese and store nothing', async () => {
  const pay = (await api.post('/api/categories', { name: '工资', type: 'income' })).json.id
  const cases = [
    [{ category_id: pay, amount: 1, from_month: '2024-06', rollover: 'none' }, 400, '只能为支出分类设置预算'],
    [{ category_id: 999, amount: 1, from_month: '2024-06', rollover: 'none' }, 404, '分类不存在: 999'],
    [{ category_id: null, amount: 1, from_month: '2024/06', rollover: 'none' }, 400, '月份格式必须为 YYYY-MM'],
    [{ amount: -5, from_month: '2024-06', rollover: 'none' }, 400,
      '预算金额必须在 0 到 100000000000 分(10 亿元)之间'],
    [{ amount: 100000000001, from_month: '2024-06', rollover: 'none' }, 400,
      '预算金额必须在 0 到 100000000000 分(10 亿元)之间'],
    [{ amount: 1, from_month: '2024-06', rollover: 'sometimes' }, 400, '结转方式必须为 none/surplus/both'],
  ]
  for (const [body, status, error] of cases) {
    const res = await api.put('/api/budgets', body)
    assert.equal(res.status, status, JSON.stringify(body))
    assert.deepEqual(res.json, { error })
  }
  assert.deepEqual((await api.get('/api/budgets/settings')).json, [])
  assert.deepEqual((await api.get('/api/budgets?month=24-06')).json, { error: '月份格式必须为 YYYY-MM' })
  const gone = await api.del('/api/budgets/settings/42')
  assert.equal(gone.status, 404)
  assert.deepEqual(gone.json, { error: '预算设置不存在: 42' })
})

test('a month is read afresh after any program writes an entry', async () => {
  const food = (await api.post('/api/categories', { name: '餐饮', type: 'expense' })).json.id
  const lunch = (await api.post('/api/categories', { name: '午餐', type: 'expense', parent_id: food })).json.id
  let res = await api.put('/api/budgets', { category_id: food, amount: 100000, from_month: '2024-01', rollover: 'both' })
  assert.equal(res.status, 200)
  assert.deepEqual(Object.keys(res.json), [
    'id', 'category_id', 'amount', 'from_month', 'rollover', 'created_at', 'updated_at',
  ])
  const setting = res.json.id
  res = await api.put('/api/budgets', { category_id: null, amount: 300000, from_month: '2024-01', rollover: 'surplus' })
  assert.equal(res.json.category_id, null)

  const march = async () => (await api.get('/api/budgets?month=2024-03')).json
  let lines = await march()
  assert.deepEqual(Object.keys(lines[0]), [
    'category_id', 'name', 'budget', 'carried', 'available', 'spent', 'remaining', 'share',
    'forecast', 'per_day_left',
  ])
  assert.deepEqual(lines.map((l) => [l.category_id, l.carried, l.available]), [
    [null, 600000, 900000],
    [food, 200000, 300000],
  ])

  // The sqlite3 shell books a sub-category's expense in January: March's
  // carry moves at once, for the category and for all spending.
  shell(`INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at)
         VALUES('expense',150000,${lunch},'聚餐','2024-01-20T19:00:00+08:00','2024-01-20T19:00:00+08:00','2024-01-20T19:00:00+08:00')`)
  lines = await march()
  assert.deepEqual(lines.map((l) => [l.category_id, l.carried, l.available]), [
    [null, 450000, 750000],
    [food, 50000, 150000],
  ])
  // The API moves it into March.
  const entry = (await api.get('/api/transactions')).json.items[0]
  res = await api.put(`/api/transactions/${entry.id}`, {
    type: 'expense', amount: 150000, category_id: lunch, note: '聚餐',
    happened_at: '2024-03-02T19:00:00+08:00',
  })
  assert.equal(res.status, 200)
  lines = await march()
  assert.deepEqual(lines.map((l) => [l.carried, l.spent, l.remaining, l.share, l.forecast, l.per_day_left]), [
    [600000, 150000, 750000, 0.1667, null, 0],
    [200000, 150000, 150000, 0.5, null, 0],
  ])
  // An income entry under the category counts in neither.
  shell(`INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at)
         VALUES('income',9999,${food},'退款','2024-03-05T10:00:00+08:00','2024-03-05T10:00:00+08:00','2024-03-05T10:00:00+08:00')`)
  assert.deepEqual((await march()).map((l) => l.spent), [150000, 150000])

  res = await api.del(`/api/budgets/settings/${setting}`)
  assert.equal(res.status, 204)
  assert.deepEqual((await march()).map((l) => l.name), ['总预算'])
})

test('without a month the answer is this month in the local zone', async () => {
  const before = localMonth()
  const res = await api.get('/api/budgets')
  const after = localMonth()
  assert.equal(res.status, 200)
  if (before !== after) return // the month turned during the request
  assert.deepEqual(res.json, (await api.get(`/api/budgets?month=${before}`)).json)
  const overall = res.json.find((l) => l.category_id === null)
  assert.equal(typeof overall.forecast, 'number')
})
