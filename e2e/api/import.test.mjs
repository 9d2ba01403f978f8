// Import of CSV files and bills over real HTTP: preview, import, duplicates,
// mapping, failures that change nothing, the body limit, the round trip.
import assert from 'node:assert/strict'
import fs from 'node:fs'
import net from 'node:net'
import path from 'node:path'
import { test } from 'node:test'
import { fileURLToPath } from 'node:url'
import { client, useServer } from './client.mjs'

const server = useServer()
const api = client(server)
const here = path.dirname(fileURLToPath(import.meta.url))
const FIXTURES = path.join(here, '..', '..', 'backend', 'internal', 'application', 'import', 'testdata')
const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name), 'utf8')
const CSV = { 'Content-Type': 'text/csv; charset=utf-8' }

const preview = (text, query = '') => api.post(`/api/import/preview${query}`, text, CSV)
const runImport = (text, query = '') => api.post(`/api/import${query}`, text, CSV)

async function counts() {
  const cats = (await api.get('/api/categories')).json
  const txns = (await api.get('/api/transactions?size=500')).json
  return { categories: cats.length, entries: txns.total }
}

async function removeAll() {
  const txns = (await api.get('/api/transactions?size=500')).json.items
  for (const t of txns) assert.equal((await api.del(`/api/transactions/${t.id}`)).status, 204)
  for (const c of (await api.get('/api/categories')).json) {
    assert.equal((await api.del(`/api/categories/${c.id}`)).status, 204)
  }
}

test('the preview tells each layout, its entries and skipped rows, and writes nothing', async () => {
  const cases = [
    ['mavrel_export.csv', 'mavrel', 5, [], ['餐饮', '工资', '交通', '住房']],
    ['alipay.csv', 'alipay', 3, [8, 9], ['餐饮美食', '转账红包', '交通出行']],
    // WeChat's 交易类型 is the kind of payment: unmapped rows go to 未分类 of their type.
    ['wechat.csv', 'wechat', 3, [20], ['未分类', '未分类']],
  ]
  for (const [name, layout, entries, skipped, created] of cases) {
    const res = await preview(fixture(name))
    assert.equal(res.status, 200, res.text)
    assert.equal(res.headers['content-type'], 'application/json; charset=utf-8')
    assert.equal(res.json.layout, layout, name)
    assert.equal(res.json.entries.length, entries, name)
    assert.deepEqual(res.json.skipped.map((s) => s.line), skipped, name)
    assert.deepEqual(res.json.errors, [], name)
    assert.deepEqual(res.json.new_categories.map((c) => c.name), created, name)
  }
  const first = (await preview(fixture('alipay.csv'))).json.entries[0]
  assert.deepEqual(
    { ...first, happened_at: undefined },
    {
      line: 6,
      type: 'expense',
      amount: 1800,
      category: '餐饮美食',
      category_id: null,
      note: '兰州拉面馆 牛肉面',
      happened_at: undefined,
      duplicate: false,
      rule_id: null,
      possible_duplicate: null,
      duplicate_choice: null,
    },
  )
  assert.match(first.happened_at, /^2024-05-03T12:30:15(Z|[+-]\d\d:\d\d)$/)
  const skipped = (await preview(fixture('alipay.csv'))).json.skipped
  assert.deepEqual(skipped, [
    { line: 8, reason: '不是收入也不是支出（如转账、提现）' },
    { line: 9, reason: '交易状态为「交易关闭」，不记账' },
  ])
  assert.deepEqual(await counts(), { categories: 0, entries: 0 })
})

test('an import writes the entries and categories; the same file again is all duplicates', async () => {
  const res = await runImport(fixture('wechat.csv'))
  assert.equal(res.status, 200, res.text)
  assert.deepEqual(res.json, { entries_created: 3, categories_created: 2, rows_skipped: 1 })
  const items = (await api.get('/api/transactions')).json.items
  assert.deepEqual(
    items.map((t) => [t.type, t.amount, t.note]),
    [
      ['expense', 2600, '咖啡店 拿铁'],
      ['income', 5000, '李四'],
      ['expense', 1250, '早餐铺 包子,豆浆'],
    ],
  )
  const again = await preview(fixture('wechat.csv'))
  assert.equal(again.json.duplicates, 3)
  assert.deepEqual(again.json.new_categories, [])
  assert.ok(again.json.entries.every((e) => e.duplicate && e.category_id !== null))
  const second = await runImport(fixture('wechat.csv'))
  assert.deepEqual(second.json, { entries_created: 0, categories_created: 0, rows_skipped: 4 })
  const kept = await runImport(fixture('wechat.csv'), '?skip_duplicates=0')
  assert.deepEqual(kept.json, { entries_created: 3, categories_created: 0, rows_skipped: 1 })
  await removeAll()
})

test('rows repeating an earlier row of the same file are duplicates too', async () => {
  const text = fixture('alipay.csv').replace(
    /^(2024-05-03 12:30:15.*)$/m,
    (row) => `${row}\n${row}`,
  )
  const res = await preview(text)
  assert.deepEqual(res.json.entries.map((e) => [e.line, e.duplicate]), [
    [6, false],
    [7, true],
    [8, false],
    [11, false],
  ])
  await removeAll()
})

test('mapped categories take the place of new ones; without creation unmapped rows are skipped', async () => {
  const food = (await api.post('/api/categories', { name: '吃饭', type: 'expense' })).json.id
  const plan = await preview(fixture('alipay.csv'), `?map=${encodeURIComponent(`餐饮美食:${food}`)}`)
  assert.equal(plan.json.entries[0].category, '吃饭')
  assert.equal(plan.json.entries[0].category_id, food)
  assert.deepEqual(plan.json.new_categories.map((c) => c.name), ['转账红包', '交通出行'])

  const res = await runImport(
    fixture('alipay.csv'),
    `?create_categories=0&map=${encodeURIComponent(`餐饮美食:${food}`)}`,
  )
  assert.equal(res.status, 200, res.text)
  assert.deepEqual(res.json, { entries_created: 1, categories_created: 0, rows_skipped: 4 })

  // A WeChat 交易类型 maps as any bill category; the rest go to 未分类.
  const wechat = await preview(fixture('wechat.csv'), `?map=${encodeURIComponent(`商户消费:${food}`)}`)
  assert.deepEqual(wechat.json.entries.map((e) => [e.category, e.category_id]), [
    ['吃饭', food],
    ['未分类', null],
    ['吃饭', food],
  ])
  assert.deepEqual(wechat.json.new_categories, [{ name: '未分类', type: 'income' }])

  // Income rows never go to an expense category, whichever form of mapping asks.
  const gift = encodeURIComponent('转账红包')
  for (const query of [`?map=${gift}:${food}`, `?map_income=${gift}:${food}`]) {
    for (const send of [preview, runImport]) {
      const r = await send(fixture('alipay.csv'), query)
      assert.equal(r.status, 400, query)
      assert.deepEqual(r.json, { error: '「转账红包」的收入行不能记入支出分类「吃饭」' })
    }
  }
  const typed = await preview(fixture('alipay.csv'), `?map=${gift}:${food}&map_expense=${gift}:${food}`)
  assert.equal(typed.status, 400)
  const apart = await preview(fixture('alipay.csv'), `?map_expense=${gift}:${food}`)
  assert.equal(apart.status, 200, apart.text)
  assert.deepEqual(await counts(), { categories: 1, entries: 1 })

  const unknown = await runImport(fixture('alipay.csv'), '?map=%E9%A4%90:999999')
  assert.equal(unknown.status, 400)
  assert.deepEqual(unknown.json, { error: '分类不存在: 999999' })
  for (const bad of ['?map=nocolon', '?map=x:1a', '?create_categories=2', '?skip_duplicates=yes']) {
    const r = await runImport(fixture('alipay.csv'), bad)
    assert.equal(r.status, 400, bad)
    assert.match(r.json.error, /^非法 (map|create_categories|skip_duplicates) 参数/, bad)
  }
  await removeAll()
})

test('an unknown layout needs the roles of its columns', async () => {
  const text = fixture('columns.csv')
  const plan = await preview(text)
  assert.equal(plan.json.layout, 'unknown')
  assert.deepEqual(plan.json.header, ['日期', '摘要', '金额', '账户'])
  assert.equal(plan.json.sample.length, 3)
  assert.deepEqual(plan.json.entries, [])

  const refused = await runImport(text)
  assert.equal(refused.status, 400)
  assert.deepEqual(refused.json, { error: '无法识别文件的格式，请指定各列的含义' })
  const badRoles = await runImport(text, '?columns=time,note')
  assert.deepEqual(badRoles.json, { error: '请先为每列选择含义：至少一列时间和一列金额' })

  const res = await runImport(text, '?columns=time,note,amount,-')
  assert.equal(res.status, 200, res.text)
  assert.deepEqual(res.json, { entries_created: 3, categories_created: 2, rows_skipped: 0 })
  const items = (await api.get('/api/transactions')).json.items
  assert.deepEqual(
    items.map((t) => [t.type, t.amount, t.note]),
    [
      ['expense', 2500, '午饭'],
      ['income', 1200, '退款'],
      ['expense', 5680, '超市购物'],
    ],
  )
  await removeAll()
})

test('a row that cannot be read fails the import with its line, and nothing is written', async () => {
  const lines = fixture('alipay.csv').split('\n')
  // The last row gets an amount that is no amount; every row before it is fine.
  lines[9] = lines[9].replace('4.00 ', '4.0.0')
  const res = await runImport(lines.join('\n'))
  assert.equal(res.status, 400)
  assert.deepEqual(res.json, { error: '第 10 行: 金额无法识别: 4.0.0' })
  assert.deepEqual(await counts(), { categories: 0, entries: 0 })
  const plan = await preview(lines.join('\n'))
  assert.equal(plan.status, 200)
  assert.deepEqual(plan.json.errors, [{ line: 10, reason: '金额无法识别: 4.0.0' }])
})

// Sends only the request head with a declared body length and reads the
// answer: a refusal comes before any body byte.
function headOnly(route, length) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(18080, '127.0.0.1', () => {
      socket.write(
        `POST ${route} HTTP/1.1\r\nHost: 127.0.0.1:18080\r\nContent-Type: text/csv\r\n` +
          `Content-Length: ${length}\r\n\r\n`,
      )
    })
    let answer = ''
    socket.setEncoding('utf8')
    socket.on('data', (d) => {
      answer += d
    })
    socket.on('end', () => resolve(answer))
    socket.on('error', reject)
  })
}

test('the two import routes take 64 MiB; more gets 413 naming the limit, other routes keep theirs', async () => {
  const limit = 64 * 1024 * 1024
  for (const route of ['/api/import', '/api/import/preview']) {
    const answer = await headOnly(route, limit + 1)
    assert.match(answer, /^HTTP\/1\.1 413 /, route)
    assert.match(answer, /\r\nContent-Type: application\/json; charset=utf-8\r\n/i, route)
    assert.ok(answer.endsWith('\r\n\r\n{"error":"文件过大：导入的文件不能超过 64 MiB"}\n'), answer)
  }
  const within = await preview('a\n'.repeat(10 * 1024 * 1024))
  assert.equal(within.status, 200)
  assert.equal(within.json.layout, 'unknown')
  const other = await headOnly('/api/transactions', 9 * 1024 * 1024)
  assert.match(other, /^HTTP\/1\.1 413 Request Entity Too Large\r\n/)
  assert.ok(other.endsWith('\r\n\r\n413 Request Entity Too Large'), other)
})

test('an export imported into an empty file exports again the same but for ids and created-at', async () => {
  const food = (await api.post('/api/categories', { name: '餐饮, 外卖', type: 'expense' })).json.id
  const pay = (await api.post('/api/categories', { name: '工资', type: 'income' })).json.id
  const entries = [
    ['expense', 1, food, '第一笔 "最早"', '2024-01-01T00:00:01+08:00'],
    ['expense', 29, food, '=1+1', '2024-01-01T08:00:00Z'],
    ['income', 1200000, pay, '', '2024-02-01T09:00:00-05:00'],
    ['expense', 57, food, '两行\n备注', '2024-02-01T09:00:00-05:00'],
    ['expense', 57, food, "'@x", '2024-02-01T09:00:00-05:00'],
    ['expense', 57, food, '-3 元', '2024-02-01T09:00:00-05:00'],
  ]
  for (const [type, amount, category_id, note, happened_at] of entries) {
    const res = await api.post('/api/transactions', { type, amount, category_id, note, happened_at })
    assert.equal(res.status, 201)
  }
  const exported = (await api.get('/api/export/csv')).text
  await removeAll()

  const res = await runImport(exported)
  assert.equal(res.status, 200, res.text)
  assert.deepEqual(res.json, { entries_created: 6, categories_created: 2, rows_skipped: 0 })
  const again = (await api.get('/api/export/csv')).text
  // ID first, 创建时间 last; a note with a line break spans two lines.
  const strip = (csv) => csv.replace(/^\d+,/gm, 'N,').replace(/,\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/gm, ',T')
  assert.equal(strip(again), strip(exported))
  await removeAll()
})
