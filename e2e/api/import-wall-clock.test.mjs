// This program's own export imported back on a server in New York: the
// export writes wall clocks without offsets, so entries stored in another
// offset come back at another instant; they still count as the entries they
// repeat.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { client, useServer } from './client.mjs'

process.env.TZ = 'America/New_York' // the server started below inherits it
const server = useServer()
const api = client(server)
const CSV = { 'Content-Type': 'text/csv; charset=utf-8' }

test('an own export imported again repeats every entry, whatever offset it was stored in', async () => {
  const food = (await api.post('/api/categories', { name: '餐饮', type: 'expense' })).json
  const stored = [
    '2024-05-01T12:00:00+08:00', // made while travelling
    '2024-05-02T12:00:00Z', // stored in UTC
    '2024-11-03T01:30:00-05:00', // the second 01:30 of the night the clocks go back
  ]
  for (const at of stored) {
    const res = await api.post('/api/transactions', {
      type: 'expense',
      amount: 1250,
      category_id: food.id,
      note: '面',
      happened_at: at,
    })
    assert.equal(res.status, 201, res.text)
  }
  const file = (await api.get('/api/export/csv')).text

  const plan = (await api.post('/api/import/preview', file, CSV)).json
  assert.equal(plan.layout, 'mavrel')
  assert.equal(plan.entry_count, 3)
  assert.equal(plan.duplicates, 3)
  assert.equal(plan.importable, 0)
  assert.deepEqual(plan.entries.map((e) => e.duplicate), [true, true, true])

  const done = (await api.post('/api/import', file, CSV)).json
  assert.deepEqual(done, { entries_created: 0, categories_created: 0, rows_skipped: 3 })
  assert.equal((await api.get('/api/transactions')).json.total, 3)
})
