// Slow and hostile clients: stalled readers, smuggled bodies, huge headers
// and amounts, deep JSON, framing, and the headers that keep the page safe.
import assert from 'node:assert/strict'
import net from 'node:net'
import { test } from 'node:test'
import { rawRequest } from '../lib/http.mjs'
import { HOST, PORT } from '../lib/server.mjs'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)

// Sends raw bytes on a fresh connection and resolves with everything the
// server sends until it closes.
function exchange(bytes) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: HOST, port: PORT }, () => socket.write(bytes))
    const chunks = []
    socket.on('data', (c) => chunks.push(c))
    socket.on('error', reject)
    socket.on('close', () => resolve(Buffer.concat(chunks).toString('latin1')))
  })
}

async function expenseCategory() {
  const res = await api.post('/api/categories', { name: `类别${Math.random()}`, type: 'expense' })
  assert.equal(res.status, 201)
  return res.json.id
}

test('clients that stop reading large answers do not hold up anybody else', async () => {
  const page = await api.get('/')
  const script = /src="\.\/(assets\/[^"]+\.js)"/.exec(page.text)[1]
  const stalled = []
  for (let i = 0; i < 16; i++) {
    const socket = net.connect({ host: HOST, port: PORT })
    // No 'data' listener: the socket reads a little, then nothing more.
    socket.on('error', () => {})
    socket.write(`GET /${script} HTTP/1.1\r\nHost: ${HOST}:${PORT}\r\n\r\n`.repeat(40))
    stalled.push(socket)
  }
  try {
    await new Promise((r) => setTimeout(r, 500))  // lets the stalled answers fill every buffer
    for (let i = 0; i < 3; i++) {
      const res = await fetch(`${server.base}/api/categories`, { signal: AbortSignal.timeout(3000) })
      assert.equal(res.status, 200)
    }
  } finally {
    for (const socket of stalled) socket.destroy()
  }
})

test('a Transfer-Encoding other than chunked is refused and its body never runs', async () => {
  const category = await expenseCategory()
  const entry = await api.post('/api/transactions', { type: 'expense', amount: 1, category_id: category })
  for (const coding of ['gzip', 'xchunked', 'chunked, identity']) {
    const answer = await exchange(
      `POST /api/categories HTTP/1.1\r\nHost: ${HOST}:${PORT}\r\nTransfer-Encoding: ${coding}\r\n\r\n` +
        `DELETE /api/transactions/${entry.json.id} HTTP/1.1\r\nHost: ${HOST}:${PORT}\r\nConnection: close\r\n\r\n`,
    )
    assert.match(answer, /^HTTP\/1\.1 501 Not Implemented\r\n/)
    assert.equal(answer.match(/HTTP\/1\.1 /g).length, 1, 'one answer only')
  }
  assert.equal((await api.get(`/api/transactions/${entry.json.id}`)).status, 200)
})

test('amounts above one billion yuan are refused, so no sum can overflow', async () => {
  const category = await expenseCategory()
  const tooLarge = { error: '金额不能超过 100000000000 分(10 亿元)' }
  for (const amount of ['9223372036854775807', '100000000001']) {
    const res = await api.post(
      '/api/transactions',
      `{"type":"income","amount":${amount},"category_id":${category}}`,
    )
    assert.equal(res.status, 400)
    assert.deepEqual(res.json, tooLarge)
  }
  const top = await api.post('/api/transactions', { type: 'income', amount: 100000000000, category_id: category })
  assert.equal(top.status, 201)
  const update = await api.put(`/api/transactions/${top.json.id}`, {
    type: 'income',
    amount: 100000000001,
    category_id: category,
  })
  assert.equal(update.status, 400)
  assert.deepEqual(update.json, tooLarge)
  // The type is still checked first, and a non-positive amount keeps its message.
  assert.deepEqual((await api.post('/api/transactions', { type: 'x', amount: 1e11 + 1 })).json, {
    error: '流水类型必须为 income/expense',
  })
  assert.deepEqual((await api.post('/api/transactions', { type: 'income', amount: 0 })).json, {
    error: '金额必须为正整数(分)',
  })
  await api.post('/api/transactions', { type: 'income', amount: 1, category_id: category })
  const summary = await api.get('/api/statistics/summary')
  assert.equal(summary.status, 200)
})

test('request headers up to a mebibyte are read; beyond that the answer is 431', async () => {
  const cookie = 'c=' + 'x'.repeat(900 * 1024)
  assert.equal((await rawRequest('GET', '/api/categories', { headers: { Cookie: cookie } })).status, 200)
  const huge = 'c=' + 'x'.repeat(1024 * 1024)
  assert.equal((await rawRequest('GET', '/api/categories', { headers: { Cookie: huge } })).status, 431)
})

test('HTTP/1.1 needs exactly one Host; an absolute target names this server or is refused', async () => {
  const missing = await exchange('GET /api/categories HTTP/1.1\r\nConnection: close\r\n\r\n')
  assert.match(missing, /^HTTP\/1\.1 400 Bad Request: missing required Host header\r\n/)
  const twice = await exchange(
    `GET /api/categories HTTP/1.1\r\nHost: ${HOST}:${PORT}\r\nHost: evil.example\r\nConnection: close\r\n\r\n`,
  )
  assert.match(twice, /^HTTP\/1\.1 400 Bad Request: too many Host headers\r\n/)
  const foreign = await rawRequest('GET', 'http://evil.example/api/categories')
  assert.equal(foreign.status, 403)
  assert.deepEqual(JSON.parse(foreign.body.toString()), { error: '请求来源不被允许' })
  const own = await rawRequest('GET', `http://${HOST}:${PORT}/api/categories`)
  assert.equal(own.status, 200)
})

test('a deeply nested body is refused at once', async () => {
  for (const depth of [65, 8500, 100000]) {
    const res = await fetch(`${server.base}/api/transactions`, {
      method: 'POST',
      body: '['.repeat(depth) + ']'.repeat(depth),
      signal: AbortSignal.timeout(5000),
    })
    assert.equal(res.status, 400)
    assert.match((await res.json()).error, /^请求体解析失败: .*exceeded max depth/)
  }
  assert.equal((await api.get('/api/categories')).status, 200)
})

test('every answer says nosniff; the page may not be framed; API answers are not stored', async () => {
  const page = await api.get('/')
  const script = /src="\.\/(assets\/[^"]+\.js)"/.exec(page.text)[1]
  for (const path of ['/', `/${script}`, '/missing.txt']) {
    const res = await api.get(path)
    assert.equal(res.headers['x-content-type-options'], 'nosniff', path)
    assert.equal(res.headers['x-frame-options'], 'DENY', path)
    assert.equal(res.headers['referrer-policy'], 'no-referrer', path)
    const csp = res.headers['content-security-policy']
    assert.match(csp, /frame-ancestors 'none'/, path)
    assert.match(csp, /default-src 'self'/, path)
    assert.doesNotMatch(csp, /unsafe-eval/, path)
  }
  for (const [method, path] of [
    ['GET', '/api/categories'],
    ['GET', '/api/export/csv'],
    ['POST', '/api/transactions'],
    ['GET', '/api/nothing'],
  ]) {
    const res = await rawRequest(method, path)
    assert.equal(res.headers['x-content-type-options'], 'nosniff', path)
    assert.equal(res.headers['cache-control'], 'no-store', path)
  }
})

test('the export neutralises text a spreadsheet would run as a formula', async () => {
  const category = (await api.post('/api/categories', { name: '=1+1', type: 'expense' })).json.id
  for (const note of ['=HYPERLINK("http://x","y")', '@SUM(1)', '+1', '-1', "'=x"]) {
    await api.post('/api/transactions', { type: 'expense', amount: 250, category_id: category, note })
  }
  const csv = (await api.get('/api/export/csv')).text
  assert.match(csv, /,支出,2\.50,'=1\+1,"'=HYPERLINK\(""http:\/\/x"",""y""\)",/)
  for (const cell of ["'@SUM(1)", "'+1", "'-1", "''=x"]) assert.ok(csv.includes(`,'=1+1,${cell},`), cell)
})
