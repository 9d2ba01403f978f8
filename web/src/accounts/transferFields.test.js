import { expect, test } from 'vitest'
import { checkTransfer } from './transferFields'

const fields = (more) => ({ from: 1, to: '2', amount: '100', fee: '', ...more })

test.each([
  ['no source', { from: '' }, { error: '请选择转出账户', field: 'from' }],
  ['no target', { to: '' }, { error: '请选择转入账户', field: 'to' }],
  ['the same account on both sides', { to: '1' }, { error: '转出和转入不能是同一个账户', field: 'to' }],
  ['no amount', { amount: ' ' }, { error: '请输入金额', field: 'amount' }],
  ['a zero amount', { amount: '0' }, { error: '金额必须大于 0', field: 'amount' }],
  [
    'an amount over the cap',
    { amount: '1000000000.01' },
    { error: '金额不能超过 1,000,000,000 元', field: 'amount' },
  ],
  ['a negative fee', { fee: '-1' }, { error: '手续费不能为负数', field: 'fee' }],
  ['a fee of three decimals', { fee: '0.105' }, { error: '手续费最多两位小数', field: 'fee' }],
])('%s is refused in plain words', (_, more, refusal) => {
  expect(checkTransfer(fields(more))).toEqual(refusal)
})

test.each([
  ['no fee', {}, 0],
  ['a zero fee', { fee: '0' }, 0],
  ['a fee in full-width digits', { fee: '０．１' }, 10],
])('%s gives the transfer in fen', (_, more, fee) => {
  expect(checkTransfer(fields({ amount: '1,234.5', ...more }))).toEqual({
    from_account_id: 1,
    to_account_id: 2,
    amount: 123450,
    fee,
  })
})
