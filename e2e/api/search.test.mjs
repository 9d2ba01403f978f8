// Note search, amount range and monthly figures over real HTTP.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)

test('filters combine on the listing and the statistics alike', async () => {
  const food = (await api.post('/api/categories', { name: '餐饮', type: 'expense' })).json.id
  const pay = (await api.post('/api/categories', { name: '工资', type: 'income' })).json.id
  const add = (type, amount, category_id, note, happened_at) =>
    api.post('/api/transactions', { type, amount, category_id, note, happened_at })
  await add('expense', 1250, food, '午饭 Coffee', '2024-05-01T12:30:00+08:00')
  await add('expense', 800, food, '晚饭 50%_off', '2024-05-20T19:00:00+08:00')
  await add('income', 900000, pay, '五月工资', '2024-05-31T09:00:00+08:00')
  await add('expense', 3000, food, 'COFFEE beans', '2024-07-02T08:00:00+08:00')

  const ids = async (query) => (await api.get(`/api/transactions?${query}`)).json.items.map((t) => t.amount)
  assert.deepEqual(await ids('q=coffee'), [3000, 1250])
  assert.deepEqual(await ids(`q=${encodeURIComponent('饭')}`), [800, 1250])
  assert.deepEqual(await ids(`q=${encodeURIComponent('%_')}`), [800])
  assert.deepEqual(await ids('min_amount=800&max_amount=1250'), [800, 1250])
  assert.deepEqual(await ids('q=coffee&min_amount=1251'), [3000])
  assert.deepEqual(await ids('q=nothing'), [])

  const summary = await api.get('/api/statistics/summary?q=coffee&start=2024-05-01&end=2024-05-31')
  assert.equal(summary.text, '{"income":0,"expense":1250,"net":-1250,"count":1}\n')
  const byCategory = await api.get(`/api/statistics/by_category?type=income&q=${encodeURIComponent('工资')}`)
  assert.deepEqual(byCategory.json, [
    { category_id: pay, category_name: '工资', type: 'income', total_amount: 900000, count: 1 },
  ])
})

test('monthly figures run from the first to the last month, empty months as zeros', async () => {
  const res = await api.get('/api/statistics/monthly?type=expense')
  assert.equal(res.status, 200)
  assert.equal(res.headers['content-type'], 'application/json; charset=utf-8')
  assert.equal(
    res.text,
    '[{"month":"2024-05","income":0,"expense":2050,"net":-2050,"count":2},' +
      '{"month":"2024-06","income":0,"expense":0,"net":0,"count":0},' +
      '{"month":"2024-07","income":0,"expense":3000,"net":-3000,"count":1}]\n',
  )
  assert.equal((await api.get('/api/statistics/monthly?type=none')).text, '[]\n')
  const wide = await api.get('/api/statistics/monthly?start=1900-01-01&end=2024-12-31')
  assert.equal(wide.status, 400)
  assert.equal(wide.text, '{"error":"时间范围过大"}\n')
})

test('a bad amount range is 400 on every filtered endpoint', async () => {
  for (const path of ['/api/transactions', '/api/statistics/summary', '/api/statistics/by_category',
    '/api/statistics/monthly']) {
    for (const query of ['min_amount=-1', 'max_amount=1.5', 'min_amount=5&max_amount=4']) {
      const res = await api.get(`${path}?${query}`)
      assert.equal(res.status, 400, `${path}?${query}`)
      assert.equal(res.text, '{"error":"非法金额范围"}\n')
    }
  }
})

test('the search text is searched for exactly as sent, or refused', async () => {
  for (const path of ['/api/transactions', '/api/statistics/summary', '/api/export/csv']) {
    for (const query of ['q=%', 'q=%zz']) {
      const res = await api.get(`${path}?${query}`)
      assert.equal(res.status, 400, `${path}?${query}`)
      assert.equal(res.text, '{"error":"非法查询参数"}\n')
    }
  }
  for (const query of ['q=a%00b', 'q=%00']) {
    const res = await api.get(`/api/transactions?${query}`)
    assert.equal(res.status, 200, query)
    assert.equal(res.json.total, 0, query)
  }
})

test('a stray date leaves the all-time months readable and says they were cut', async () => {
  const category = (await api.get('/api/categories')).json[0].id
  await api.post('/api/transactions', {
    type: 'expense', amount: 1, category_id: category, note: '', happened_at: '1900-01-01T00:00:00+08:00',
  })
  const all = await api.get('/api/statistics/monthly')
  assert.equal(all.status, 200)
  assert.equal(all.headers['x-mavrel-range-clamped'], '1')
  assert.equal(all.json.length, 1200)
  assert.equal(all.json.at(-1).month, '2024-07')
  const given = await api.get('/api/statistics/monthly?start=2024-01-01&end=2024-12-31')
  assert.equal(given.status, 200)
  assert.equal(given.headers['x-mavrel-range-clamped'], undefined)
  const reversed = await api.get('/api/statistics/monthly?start=2024-06-20&end=2024-06-10')
  assert.equal(reversed.status, 400)
  assert.equal(reversed.text, '{"error":"开始日期晚于结束日期"}\n')
})
