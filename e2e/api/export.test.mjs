// The CSV export over real HTTP.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)
const pad = (n) => String(n).padStart(2, '0')
const HEAD = '\uFEFFID,类型,金额(元),分类,备注,发生时间,创建时间\n'

// The download's headers: the name older clients know, and the one that
// names the filter's days.
function assertDownload(res, name = 'mavrel-流水-全部.csv') {
  assert.equal(res.status, 200)
  assert.equal(res.headers['content-type'], 'text/csv; charset=utf-8')
  assert.equal(
    res.headers['content-disposition'],
    `attachment; filename="mavrel_export.csv"; filename*=UTF-8''${encodeURIComponent(name)}`,
  )
}

test('an empty database gives the mark and the header line', async () => {
  const res = await api.get('/api/export/csv')
  assertDownload(res)
  assert.deepEqual([...res.body.subarray(0, 3)], [0xef, 0xbb, 0xbf])
  assert.equal(res.text, HEAD)
})

test('HEAD answers the download headers without a body', async () => {
  const res = await api.head('/api/export/csv')
  assertDownload(res)
  assert.equal(res.body.length, 0)
})

test('every matching entry is exported, newest first, with lax parameters', async () => {
  const food = (await api.post('/api/categories', { name: '餐饮, 外卖', type: 'expense' })).json.id
  const n = 520
  for (let i = 1; i <= n; i++) {
    const res = await api.post('/api/transactions', {
      type: i === 1 ? 'income' : 'expense',
      amount: i,
      category_id: food,
      note: i === 1 ? '第一笔 "最早"' : '',
      happened_at: `2024-01-01T00:${pad(Math.floor(i / 60))}:${pad(i % 60)}+08:00`,
    })
    assert.equal(res.status, 201)
  }
  for (const q of ['', '?category_id=x&start=bad&end=2024-02-30', '?page=2&size=5']) {
    const res = await api.get('/api/export/csv' + q)
    assertDownload(res)
    const lines = res.text.split('\n')
    assert.equal(lines.at(-1), '')
    assert.equal(lines.length, n + 2, q)
    assert.equal(lines[0], HEAD.slice(0, -1))
    assert.match(lines[1], /^520,支出,5\.20,"餐饮, 外卖",,2024-01-01 00:08:40,\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/)
    assert.match(lines[n], /^1,收入,0\.01,"餐饮, 外卖","第一笔 ""最早""",2024-01-01 00:00:01,/)
  }
  const income = await api.get('/api/export/csv?type=income')
  assert.equal(income.text.split('\n').length, 3)
})

test('the file is named by the days of the filter', async () => {
  for (const [q, name] of [
    ['?start=2024-12-01&end=2024-12-31', 'mavrel-流水-20241201-20241231.csv'],
    ['?start=2024-12-01', 'mavrel-流水-20241201-.csv'],
    ['?end=2024-12-31&type=expense', 'mavrel-流水--20241231.csv'],
  ]) {
    assertDownload(await api.get('/api/export/csv' + q), name)
  }
})
