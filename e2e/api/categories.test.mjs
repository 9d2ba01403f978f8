// The category endpoints over real HTTP.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)
const JSON_TYPE = 'application/json; charset=utf-8'

test('an empty list is [] and a line feed', async () => {
  const res = await api.get('/api/categories')
  assert.equal(res.status, 200)
  assert.equal(res.headers['content-type'], JSON_TYPE)
  assert.equal(res.text, '[]\n')
})

test('create, change, list and delete a category', async () => {
  let res = await api.post('/api/categories', { name: '餐饮 & 外卖', type: 'expense', icon: '🍜' })
  assert.equal(res.status, 201)
  assert.equal(res.headers['content-type'], JSON_TYPE)
  const created = res.json
  assert.deepEqual(Object.keys(created), [
    'id', 'name', 'type', 'parent_id', 'sort_order', 'icon', 'created_at', 'updated_at',
  ])
  assert.equal(created.parent_id, null)
  assert.equal(created.created_at, created.updated_at)
  assert.match(res.text, /"name":"餐饮 \\u0026 外卖"/)

  res = await api.put(`/api/categories/${created.id}`, { NAME: '吃饭', sort_order: 2 })
  assert.equal(res.status, 200)
  assert.equal(res.json.name, '吃饭')
  assert.equal(res.json.sort_order, 2)
  assert.equal(res.json.icon, '🍜')

  res = await api.get('/api/categories')
  assert.equal(res.json.length, 1)

  res = await api.del(`/api/categories/${created.id}`)
  assert.equal(res.status, 204)
  assert.equal(res.body.length, 0)
  assert.equal(res.headers['content-type'], undefined)

  res = await api.del(`/api/categories/${created.id}`)
  assert.equal(res.status, 404)
  assert.deepEqual(res.json, { error: `分类不存在: ${created.id}` })
})

test('failures carry the error body', async () => {
  const cases = [
    ['POST', '/api/categories', { name: '', type: 'expense' }, 400, '分类名称不能为空'],
    ['POST', '/api/categories', { name: 'x', type: 'Income' }, 400, '分类类型必须为 income/expense'],
    ['POST', '/api/categories', { name: '', type: 'Income' }, 400, '分类名称不能为空'],
    ['POST', '/api/categories', { name: 'x', type: 'income', colour: 'red' }, 400,
      '请求体解析失败: json: unknown field "colour"'],
    ['POST', '/api/categories', '', 400, '请求体解析失败: EOF'],
    ['PUT', '/api/categories/abc', 'not json', 400, '非法分类ID'],
    ['PUT', '/api/categories/999999', { name: 'x' }, 404, '分类不存在: 999999'],
    ['DELETE', '/api/categories/x', undefined, 400, '非法分类ID'],
  ]
  for (const [method, path, body, status, message] of cases) {
    const send = { POST: api.post, PUT: api.put, DELETE: api.del }[method]
    const res = await send(path, body)
    assert.equal(res.status, status, `${method} ${path}`)
    assert.equal(res.headers['content-type'], JSON_TYPE)
    assert.equal(res.text, JSON.stringify({ error: message }) + '\n', `${method} ${path}`)
  }
  assert.equal((await api.get('/api/categories')).text, '[]\n')
})

test('a category in use is not deleted', async () => {
  const cat = (await api.post('/api/categories', { name: '交通', type: 'expense' })).json
  for (let i = 0; i < 3; i++) {
    const res = await api.post('/api/transactions', { type: 'expense', amount: 100, category_id: cat.id })
    assert.equal(res.status, 201)
  }
  const res = await api.del(`/api/categories/${cat.id}`)
  assert.equal(res.status, 409)
  assert.deepEqual(res.json, { error: '分类下存在流水引用，禁止删除 (引用流水 3 条)' })
  assert.ok((await api.get('/api/categories')).json.some((c) => c.id === cat.id))
})
