import { describe, expect, test } from 'vitest'
import { historyRows } from './history'

const at = (day, hour = 12) =>
  `2024-05-${String(day).padStart(2, '0')}T${String(hour).padStart(2, '0')}:00:00+08:00`
const entry = (id, type, amount, day) => ({ id, type, amount, happened_at: at(day) })
const move = (id, from, to, amount, day) => ({
  id,
  from_account_id: from,
  to_account_id: to,
  amount,
  happened_at: at(day),
})
const adjustment = (id, amount, day) => ({ id, account_id: 1, amount, happened_at: at(day) })
const all = (items) => ({ items, total: items.length })
const none = all([])

const account = { id: 1, kind: 'bank', balance: 10000 }

describe('historyRows', () => {
  test('merges newest first and counts the balance after each row back from today’s', () => {
    const { rows, more } = historyRows(account, {
      entries: all([entry(5, 'expense', 300, 9), entry(4, 'income', 2000, 3)]),
      transfers: all([move(8, 1, 2, 1500, 7), move(7, 3, 1, 500, 3)]),
      adjustments: all([adjustment(2, -100, 8)]),
    })
    expect(rows.map((r) => [r.source, r.item.id, r.change, r.balance])).toEqual([
      ['entries', 5, -300, 10000],
      ['adjustments', 2, -100, 10300],
      ['transfers', 8, -1500, 10400],
      // The same moment: the entry before the transfer.
      ['entries', 4, 2000, 11900],
      ['transfers', 7, 500, 9900],
    ])
    expect(more).toBeNull()
  })

  test('times in other offsets are ordered as moments', () => {
    const { rows } = historyRows(account, {
      entries: all([
        { ...entry(1, 'expense', 1, 1), happened_at: '2024-05-01T09:00:00-04:00' },
        { ...entry(2, 'expense', 1, 1), happened_at: '2024-05-01T20:00:00+08:00' },
      ]),
      transfers: none,
      adjustments: none,
    })
    expect(rows.map((r) => r.item.id)).toEqual([1, 2])
  })

  test('stops where an incomplete source could still hold an earlier row, and names it', () => {
    const sources = {
      entries: { items: [entry(9, 'expense', 100, 20), entry(8, 'expense', 100, 10)], total: 5 },
      transfers: { items: [move(3, 1, 2, 1000, 15), move(2, 1, 2, 1000, 5)], total: 3 },
      adjustments: none,
    }
    const first = historyRows(account, sources)
    expect(first.rows.map((r) => r.item.id)).toEqual([9, 3, 8])
    expect(first.more).toBe('entries')
    // A source with nothing loaded yet holds the whole list back.
    const nothingYet = historyRows(account, { ...sources, adjustments: { items: [], total: 1 } })
    expect([nothingYet.rows, nothingYet.more]).toEqual([[], 'adjustments'])
    // Once every row is there, the last balance is the opening one.
    const { rows, more } = historyRows(account, {
      ...sources,
      entries: all([...sources.entries.items, entry(7, 'income', 50, 4)]),
      transfers: all(sources.transfers.items),
    })
    expect(more).toBeNull()
    expect(rows.map((r) => r.item.id)).toEqual([9, 3, 8, 2, 7])
    const oldest = rows.at(-1)
    expect(oldest.balance - oldest.change).toBe(10000 + 100 + 1000 + 100 + 1000 - 50)
  })
})
