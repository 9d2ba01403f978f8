// Which requests reach which endpoint, HEAD, and the local peer check.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { call, client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)
const NOT_FOUND = '404 page not found\n'

test('GET and HEAD reach the listing; POST reaches create', async () => {
  const get = await api.get('/api/categories')
  assert.equal(get.status, 200)
  const head = await api.head('/api/categories')
  assert.equal(head.status, 200)
  assert.equal(head.headers['content-type'], 'application/json; charset=utf-8')
  assert.equal(head.body.length, 0)
  const post = await api.post('/api/categories', { name: '餐饮', type: 'expense' })
  assert.equal(post.status, 201)
  for (const path of ['/api/transactions', '/api/statistics/summary', '/api/statistics/by_category']) {
    const res = await api.head(path)
    assert.equal(res.status, 200, path)
    assert.equal(res.body.length, 0, path)
  }
  const txn = await api.post('/api/transactions', { type: 'expense', amount: 1, category_id: post.json.id })
  const one = await api.head(`/api/transactions/${txn.json.id}`)
  assert.equal(one.status, 200)
  assert.equal(one.body.length, 0)
})

test('the path value reaches the endpoint', async () => {
  const res = await api.put('/api/transactions/12', { type: 'income', amount: 1, category_id: 1 })
  assert.equal(res.status, 404)
  assert.deepEqual(res.json, { error: '流水不存在: 12' })
})

test('requests that no route takes get the static 404', async () => {
  const cases = [
    ['PUT', '/api/transactions/'],
    ['PUT', '/api/transactions/12/x'],
    ['GET', '/api/statistics/by-category'],
    ['PATCH', '/api/transactions/1'],
    ['GET', '/api/categories/1'],
    ['GET', '/api/categories/'],
    ['DELETE', '/api/categories'],
  ]
  for (const [method, path] of cases) {
    const res = await call(server.base, method, path, { body: method === 'GET' ? undefined : '{}' })
    assert.equal(res.status, 404, `${method} ${path}`)
    assert.equal(res.text, NOT_FOUND, `${method} ${path}`)
  }
})

test('only this machine may drive the API', async () => {
  const forbidden = { error: '请求来源不被允许' }
  let res = await api.get('/api/categories', undefined, { Host: 'evil.example:18080' })
  assert.equal(res.status, 403)
  assert.deepEqual(res.json, forbidden)
  res = await api.get('/', undefined, { Host: 'attacker.test' })
  assert.equal(res.status, 403)

  const before = (await api.get('/api/categories')).json.length
  res = await api.post('/api/categories', { name: '偷偷', type: 'income' }, { Origin: 'http://evil.example' })
  assert.equal(res.status, 403)
  assert.deepEqual(res.json, forbidden)
  res = await api.del('/api/categories/1', undefined, { Origin: 'null' })
  assert.equal(res.status, 403)
  assert.equal((await api.get('/api/categories')).json.length, before)

  res = await api.post('/api/categories', { name: '本机', type: 'income' }, { Origin: 'http://localhost:18080' })
  assert.equal(res.status, 201)
  res = await api.get('/api/categories', undefined, { Host: 'localhost:18080', Origin: 'http://evil.example' })
  assert.equal(res.status, 200)
})
