// Merging categories and batch changes of entries over real HTTP: the
// answers, and the totals the statistics read afterwards.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)
const JSON_TYPE = 'application/json; charset=utf-8'

const ids = {}

async function category(name, type, parent_id) {
  const res = await api.post('/api/categories', { name, type, parent_id })
  assert.equal(res.status, 201, res.text)
  return res.json.id
}

async function entry(type, amount, category_id, note, day) {
  const res = await api.post('/api/transactions', {
    type, amount, category_id, note, happened_at: `2024-05-${day}T12:00:00+08:00`,
  })
  assert.equal(res.status, 201, res.text)
  return res.json.id
}

const totalsByName = async (query = '') =>
  Object.fromEntries(
    (await api.get(`/api/statistics/by_category${query}`)).json.map((r) => [r.category_name, r.total_amount]),
  )

test('setting up a small ledger', async () => {
  ids.food = await category('餐饮', 'expense')
  ids.snack = await category('零食', 'expense', ids.food)
  ids.transport = await category('交通', 'expense')
  ids.pay = await category('工资', 'income')
  await entry('expense', 100, ids.food, '午饭', '01')
  await entry('expense', 200, ids.snack, '薯片', '02')
  await entry('expense', 300, ids.transport, '打车', '03')
  await entry('income', 9000, ids.pay, '五月工资', '04')
  assert.deepEqual(await totalsByName(), { 工资: 9000, 交通: 300, 零食: 200, 餐饮: 100 })
})

test('a sub-category merges into its parent, and the totals follow', async () => {
  const res = await api.post(`/api/categories/${ids.snack}/merge`, { into_id: ids.food })
  assert.equal(res.status, 200)
  assert.equal(res.headers['content-type'], JSON_TYPE)
  assert.equal(res.text, '{"moved":1}\n')
  assert.deepEqual(await totalsByName('?type=expense'), { 交通: 300, 餐饮: 300 })
  assert.deepEqual(await totalsByName('?type=income'), { 工资: 9000 })
  const names = (await api.get('/api/categories')).json.map((c) => c.name)
  assert.deepEqual(names.sort(), ['交通', '工资', '餐饮'])
})

test('a merge across types or into itself is refused', async () => {
  for (const [id, into, status, error] of [
    [ids.transport, ids.pay, 400, '只能合并到同类型的分类'],
    [ids.transport, ids.transport, 400, '不能合并到自身'],
    [ids.snack, ids.food, 404, `分类不存在: ${ids.snack}`],
  ]) {
    const res = await api.post(`/api/categories/${id}/merge`, { into_id: into })
    assert.equal(res.status, status, res.text)
    assert.deepEqual(res.json, { error })
  }
})

test('listed entries move category; a move across types changes nothing', async () => {
  const listed = (await api.get('/api/transactions?type=expense')).json.items.map((t) => t.id)
  let res = await api.post('/api/transactions/batch', {
    ids: [...listed, 999999], action: 'set_category', category_id: ids.transport,
  })
  assert.equal(res.status, 200, res.text)
  assert.deepEqual(res.json, { changed: 3 })
  assert.deepEqual(await totalsByName('?type=expense'), { 交通: 600 })

  const everything = (await api.get('/api/transactions')).json.items.map((t) => t.id)
  res = await api.post('/api/transactions/batch', { ids: everything, action: 'set_category', category_id: ids.food })
  assert.equal(res.status, 400)
  assert.deepEqual(res.json, { error: '有 1 条流水的类型与目标分类不符，未做任何修改' })
  assert.deepEqual(await totalsByName('?type=expense'), { 交通: 600 })
})

test('up to 100,000 ids go in one request; more are refused', async () => {
  const many = Array.from({ length: 100000 }, (_, i) => 1000000 + i)
  let res = await api.post('/api/transactions/batch', { ids: many, action: 'delete' })
  assert.equal(res.status, 200, res.text)
  assert.deepEqual(res.json, { changed: 0 })
  res = await api.post('/api/transactions/batch', { ids: [...many, 1], action: 'delete' })
  assert.equal(res.status, 400)
  assert.deepEqual(res.json, { error: '一次最多处理 100000 条流水' })
})

test('the entries the list filter shows are deleted, and the summary follows', async () => {
  const filter = { type: 'expense', start: '2024-05-02', end: '2024-05-31', q: '打' }
  const listed = await api.get(`/api/transactions?${new URLSearchParams(filter)}`)
  assert.equal(listed.json.total, 1)
  let res = await api.post('/api/transactions/batch', { filter, action: 'delete' })
  assert.deepEqual([res.status, res.json], [200, { changed: 1 }])
  res = await api.get('/api/statistics/summary')
  assert.deepEqual(res.json, { income: 9000, expense: 300, net: 8700, count: 3 })
  res = await api.post('/api/transactions/batch', { filter: { start: '2024-02-30' }, action: 'delete' })
  assert.deepEqual([res.status, res.json], [400, { error: '非法 start 日期' }])
})
