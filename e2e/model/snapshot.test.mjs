// A save after a refused save and a write by another program: the refused
// save (a missing category) must leave nothing behind that makes the next
// write fail once the sqlite3 shell has written the file in between. One
// fresh server per kind of write.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { call } from '../api/client.mjs'
import { startServer } from '../lib/server.mjs'
import { sqlExec, sqlRows } from './shell.mjs'

const ENTRY = { type: 'expense', amount: 1800, category_id: 1, note: '午饭', happened_at: '2024-05-03T12:30:00+08:00' }
const EXPORT_CSV =
  '\uFEFFID,类型,金额(元),分类,备注,发生时间,创建时间\n' +
  '7,支出,3.50,交通,地铁,2024-05-04 08:10:00,2024-05-04 08:11:00\n' +
  '8,收入,100.00,红包,生日,2024-05-05 20:00:00,2024-05-05 20:01:00\n'

// Each write: what it sends, the status it must get, and the rows that show it was saved.
const WRITES = [
  {
    name: 'a new entry',
    send: (api) => api('POST', '/api/transactions', { ...ENTRY, note: '晚饭' }),
    status: 201,
    saved: (db) => sqlRows(db, "SELECT note FROM transactions WHERE note = '晚饭'").length === 1,
  },
  {
    name: 'a changed entry',
    send: (api) => api('PUT', '/api/transactions/1', { ...ENTRY, amount: 2600 }),
    status: 200,
    saved: (db) => sqlRows(db, 'SELECT amount FROM transactions WHERE id = 1')[0].amount === 2600,
  },
  {
    name: 'a renamed category',
    send: (api) => api('PUT', '/api/categories/1', { name: '吃饭' }),
    status: 200,
    saved: (db) => sqlRows(db, 'SELECT name FROM categories WHERE id = 1')[0].name === '吃饭',
  },
  {
    name: 'an import',
    send: (api) => api('POST', '/api/import', EXPORT_CSV, { 'Content-Type': 'text/csv; charset=utf-8' }),
    status: 200,
    saved: (db) => sqlRows(db, "SELECT id FROM transactions WHERE note IN ('地铁', '生日')").length === 2,
  },
]

for (const write of WRITES) {
  test(`${write.name} is saved after a refused save and an outside write`, async () => {
    const server = await startServer()
    const base = server.url.replace(/\/$/, '')
    const api = (method, path, body, headers) => call(base, method, path, { body, headers })
    try {
      assert.equal((await api('POST', '/api/categories', { name: '餐饮', type: 'expense' })).status, 201)
      assert.equal((await api('POST', '/api/transactions', ENTRY)).status, 201)
      const refused = await api('POST', '/api/transactions', { ...ENTRY, category_id: undefined })
      assert.equal(refused.status, 400, refused.text)
      sqlExec(server.dbPath, 'UPDATE categories SET sort_order=sort_order WHERE id=1')
      const res = await write.send(api)
      assert.equal(res.status, write.status, res.text)
      assert.ok(write.saved(server.dbPath), 'the rows show the write')
    } finally {
      await server.stop()
    }
  })
}
