// The transaction and statistics endpoints over real HTTP.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)
const JSON_TYPE = 'application/json; charset=utf-8'

// RFC 3339 text of a local wall-clock reading in this process's zone, which
// the server shares.
function local(y, mo, d, h = 0, mi = 0, s = 0) {
  const t = new Date(y, mo - 1, d, h, mi, s)
  const off = -t.getTimezoneOffset()
  const pad = (n) => String(Math.abs(n)).padStart(2, '0')
  const zone = off === 0 ? 'Z' : `${off < 0 ? '-' : '+'}${pad(Math.trunc(off / 60))}:${pad(off % 60)}`
  return `${y}-${pad(mo)}-${pad(d)}T${pad(h)}:${pad(mi)}:${pad(s)}${zone}`
}

let food
let pay

test('an empty database', async () => {
  let res = await api.get('/api/transactions')
  assert.equal(res.status, 200)
  assert.equal(res.headers['content-type'], JSON_TYPE)
  assert.equal(res.text, '{"items":[],"total":0}\n')
  res = await api.get('/api/statistics/summary')
  assert.equal(res.text, '{"income":0,"expense":0,"net":0,"count":0}\n')
  res = await api.get('/api/statistics/by_category')
  assert.equal(res.text, '[]\n')
})

test('create keeps the sent time; the listing shows whole seconds', async () => {
  food = (await api.post('/api/categories', { name: '餐饮', type: 'expense' })).json.id
  pay = (await api.post('/api/categories', { name: '工资', type: 'income' })).json.id
  const res = await api.post('/api/transactions', {
    type: 'expense', amount: 1250, category_id: food, note: '午饭', happened_at: '2024-05-01T12:30:45.5+08:00',
  })
  assert.equal(res.status, 201)
  assert.equal(res.json.happened_at, '2024-05-01T12:30:45.5+08:00')
  assert.deepEqual(Object.keys(res.json), [
    'id', 'type', 'amount', 'category_id', 'note', 'happened_at', 'created_at', 'updated_at',
  ])
  const one = await api.get(`/api/transactions/${res.json.id}`)
  assert.equal(one.status, 200)
  assert.equal(one.json.happened_at, '2024-05-01T12:30:45+08:00')
  const list = await api.get('/api/transactions')
  assert.equal(list.json.total, 1)
  assert.equal(list.json.items[0].happened_at, '2024-05-01T12:30:45+08:00')
  assert.match(list.text, /^\{"items":\[.*\],"total":1\}\n$/)
})

test('create, change and delete failures', async () => {
  const cases = [
    ['POST', '/api/transactions', { type: 'expense', amount: 0, category_id: food }, 400, '金额必须为正整数(分)'],
    ['POST', '/api/transactions', { type: 'expense', amount: -5, category_id: food }, 400, '金额必须为正整数(分)'],
    ['POST', '/api/transactions', '{"type":"expense","amount":12.5}', 400,
      '请求体解析失败: json: cannot unmarshal number 12.5 into Go struct field TransactionInput.amount of type int64'],
    ['POST', '/api/transactions', { type: 'Expense', amount: 1, category_id: food }, 400, '流水类型必须为 income/expense'],
    ['POST', '/api/transactions', { type: 'expense', amount: 1, category_id: 424242 }, 400, '分类不存在'],
    ['PUT', '/api/transactions/abc', '{', 400, '非法流水ID'],
    ['PUT', '/api/transactions/12', { type: 'income', amount: 1, category_id: pay }, 404, '流水不存在: 12'],
    ['DELETE', '/api/transactions/1.5', undefined, 400, '非法流水ID'],
    ['GET', '/api/transactions/9223372036854775808', undefined, 400, '非法流水ID'],
    ['GET', '/api/transactions/777', undefined, 404, '流水不存在: 777'],
  ]
  for (const [method, path, body, status, message] of cases) {
    const send = { GET: api.get, POST: api.post, PUT: api.put, DELETE: api.del }[method]
    const res = await send(path, body)
    assert.equal(res.status, status, `${method} ${path} ${JSON.stringify(body)}`)
    assert.deepEqual(res.json, { error: message })
  }
  assert.equal((await api.get('/api/transactions')).json.total, 1)
})

test('update and delete an entry', async () => {
  const id = (await api.post('/api/transactions', { type: 'income', amount: 5, category_id: pay })).json.id
  let res = await api.put(`/api/transactions/+0${id}`, {
    type: 'income', amount: 7, category_id: pay, happened_at: '2024-05-02T00:00:00Z',
  })
  assert.equal(res.status, 200)
  assert.equal(res.json.amount, 7)
  assert.equal(res.json.happened_at, '2024-05-02T00:00:00Z')
  // Any RFC 3339 fraction is read (beyond nanoseconds it is cut), and the
  // browser's escape of an unpaired surrogate reads as U+FFFD.
  res = await api.put(`/api/transactions/${id}`, {
    type: 'income', amount: 7, category_id: pay, note: 'a\ud800b', happened_at: '2024-05-02T00:00:00.123456789123Z',
  })
  assert.equal(res.status, 200, res.text)
  assert.equal(res.json.note, 'a\ufffdb')
  assert.equal(res.json.happened_at, '2024-05-02T00:00:00.123456789Z')
  res = await api.del(`/api/transactions/${id}`)
  assert.equal(res.status, 204)
  assert.equal(res.body.length, 0)
  assert.equal(res.headers['content-type'], undefined)
  res = await api.del(`/api/transactions/${id}`)
  assert.equal(res.status, 404)
  assert.deepEqual(res.json, { error: `流水不存在: ${id}` })
})

test('listing filters, paging and parameter faults', async () => {
  await api.post('/api/transactions', { type: 'expense', amount: 100, category_id: food, happened_at: local(2024, 5, 31, 23, 59, 59) })
  await api.post('/api/transactions', { type: 'income', amount: 900, category_id: pay, happened_at: local(2024, 6, 1) })
  const ids = async (q) => {
    const res = await api.get('/api/transactions' + q)
    assert.equal(res.status, 200, q)
    return [res.json.items.map((t) => t.amount), res.json.total]
  }
  assert.deepEqual(await ids(''), [[900, 100, 1250], 3])
  assert.deepEqual(await ids('?end=2024-05-31'), [[100, 1250], 2])
  assert.deepEqual(await ids('?start=2024-05-02&end=2024-05-31'), [[100], 1])
  assert.deepEqual(await ids('?type=foo'), [[], 0])
  assert.deepEqual(await ids(`?category_id=${food}&category_id=${pay}`), [[100, 1250], 2])
  assert.deepEqual(await ids('?category_id=&start='), [[900, 100, 1250], 3])
  assert.deepEqual(await ids('?size=1&page=2'), [[100], 3])
  assert.deepEqual(await ids('?size=abc&page=-1'), [[900, 100, 1250], 3])
  assert.deepEqual(await ids('?type=%69ncome'), [[900], 1])

  for (const [q, message] of [
    ['?category_id=x', '非法 category_id'],
    ['?category_id=x&start=bad', '非法 category_id'],
    ['?start=bad&end=bad', '非法 start 日期'],
    ['?end=2024-02-30', '非法 end 日期'],
  ]) {
    const res = await api.get('/api/transactions' + q)
    assert.equal(res.status, 400, q)
    assert.deepEqual(res.json, { error: message })
  }
})

test('statistics over a range', async () => {
  let res = await api.get('/api/statistics/summary?start=2024-05-01&end=2024-05-31')
  assert.equal(res.status, 200)
  assert.equal(res.text, '{"income":0,"expense":1350,"net":-1350,"count":2}\n')
  res = await api.get('/api/statistics/summary')
  assert.deepEqual(res.json, { income: 900, expense: 1350, net: -450, count: 3 })
  res = await api.get('/api/statistics/by_category?start=2024-06-01')
  assert.deepEqual(res.json, [{ category_id: pay, category_name: '工资', type: 'income', total_amount: 900, count: 1 }])
  for (const [q, message] of [
    ['?start=2024-13-01', '非法 start 日期'],
    ['?start=2024-05-01&end=bad', '非法 end 日期'],
    ['?start=bad&end=bad', '非法 start 日期'],
  ]) {
    for (const path of ['/api/statistics/summary', '/api/statistics/by_category']) {
      const bad = await api.get(path + q)
      assert.equal(bad.status, 400, path + q)
      assert.deepEqual(bad.json, { error: message })
    }
  }
})
