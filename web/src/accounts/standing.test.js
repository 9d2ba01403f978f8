import { describe, expect, test } from 'vitest'
import { balanceText, cardText, groupAccounts, repayQuery } from './standing'

const account = (id, kind, balance, more = {}) => ({ id, name: `a${id}`, kind, balance, ...more })

describe('groupAccounts', () => {
  test('cards and negative balances are liabilities; totals count balances, not groups', () => {
    const list = [
      account(1, 'cash', 10000),
      account(2, 'credit', -250000),
      account(3, 'bank', -500),
      // An overpaid card stays with the cards but its money is an asset.
      account(4, 'credit', 3000),
      account(5, 'ewallet', 0),
    ]
    const { assets, liabilities, totals } = groupAccounts(list)
    expect(assets.map((a) => a.id)).toEqual([1, 5])
    expect(liabilities.map((a) => a.id)).toEqual([2, 3, 4])
    expect(totals).toEqual({ assets: 13000, liabilities: 250500, net: -237500 })
  })
})

describe('a card never shows a bare negative', () => {
  test.each([
    [
      'owed, with a limit',
      account(1, 'credit', -123456, { credit_limit: 1000000 }),
      '欠款 ¥1,234.56 · 可用 ¥8,765.44',
    ],
    [
      'the server’s owed and available win',
      account(1, 'credit', -100, { owed: 100, available: 0, credit_limit: 100 }),
      '欠款 ¥1.00 · 可用 ¥0.00',
    ],
    ['no limit', account(1, 'credit', -5000, { credit_limit: null }), '欠款 ¥50.00'],
    ['nothing owed', account(1, 'credit', 0, { credit_limit: 500000 }), '欠款 ¥0.00 · 可用 ¥5,000.00'],
    [
      'overpaid',
      account(1, 'credit', 2000, { credit_limit: 500000, owed: 0, available: 500000 }),
      '溢缴 ¥20.00 · 可用 ¥5,000.00',
    ],
  ])('%s', (_, card, text) => {
    expect(cardText(card)).toBe(text)
    expect(cardText(card)).not.toMatch(/-/)
  })

  test.each([
    ['credit', -500, '欠款 ¥5.00'],
    ['credit', 500, '溢缴 ¥5.00'],
    ['credit', 0, '欠款 ¥0.00'],
    ['bank', -500, '-¥5.00'],
    ['cash', 123456789, '¥1,234,567.89'],
  ])('a %s balance of %i reads %j', (kind, fen, text) => {
    expect(balanceText(kind, fen)).toBe(text)
  })
})

test.each([
  ['a statement left owing', { id: 7, statement: { amount: 98765 } }, { to: '7', amount: '987.65' }],
  ['a paid statement', { id: 7, statement: { amount: 0 } }, { to: '7' }],
  ['no statement day', { id: 7 }, { to: '7' }],
])('还款 after %s prefills %j', (_, card, query) => {
  expect(repayQuery(card)).toEqual(query)
})
