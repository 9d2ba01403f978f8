import { describe, expect, test } from 'vitest'
import { balanceField, checkAccount, readBalance } from './accountFields'

const draft = (more) => ({
  name: ' 招商银行 ',
  kind: 'bank',
  opening: '',
  limit: '',
  statement_day: '',
  due_day: '',
  sort_order: '',
  ...more,
})

describe('checkAccount', () => {
  test.each([
    ['a blank name', { name: '  ' }, { error: '请输入账户名称', field: 'name' }],
    [
      'a name of 65 characters',
      { name: '账'.repeat(65) },
      { error: '账户名称不能超过 64 个字', field: 'name' },
    ],
    [
      'an opening that is not a number',
      { opening: '12abc' },
      { error: '金额只能填写数字，例如 12.50', field: 'opening' },
    ],
    ['a card’s zero limit', { kind: 'credit', limit: '0' }, { error: '信用额度必须大于 0', field: 'limit' }],
  ])('%s is refused', (_, more, refusal) => {
    expect(checkAccount(draft(more))).toEqual(refusal)
  })

  test('64 characters are a name, counted as characters', () => {
    expect(checkAccount(draft({ name: '😀'.repeat(64) })).name).toBe('😀'.repeat(64))
  })

  test('a card sends its limit and days; a card turned bank sends them as null', () => {
    const card = {
      kind: 'credit',
      opening: '1,200',
      limit: '50000',
      statement_day: 5,
      due_day: '25',
      sort_order: '２',
    }
    expect(checkAccount(draft(card))).toEqual({
      name: '招商银行',
      kind: 'credit',
      opening_balance: -120000,
      credit_limit: 5000000,
      statement_day: 5,
      due_day: 25,
      sort_order: 2,
    })
    expect(checkAccount(draft({ ...card, kind: 'bank' }))).toEqual({
      name: '招商银行',
      kind: 'bank',
      opening_balance: 120000,
      credit_limit: null,
      statement_day: null,
      due_day: null,
      sort_order: 2,
    })
  })
})

// A card's field holds what it owes: the balance's sign turned, both ways.
test.each([
  ['bank', -5050, '-50.50'],
  ['bank', 0, '0.00'],
  ['credit', -5050, '50.50'],
  ['credit', 2000, '-20.00'],
])('a %s balance of %i is the field %j and back', (kind, fen, text) => {
  expect(balanceField(kind, fen)).toBe(text)
  expect(readBalance(kind, text)).toEqual({ fen })
})

test.each([
  ['', 'bank', 0],
  ['－８', 'bank', -800],
  ['0', 'credit', 0],
])('the balance field %j of a %s account reads %i', (text, kind, fen) => {
  expect(readBalance(kind, text)).toEqual({ fen })
})
