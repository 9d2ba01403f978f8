// The kinds of account and the common accounts a new ledger is offered in
// one click (on 账户 and on the first-run category page).
import { createAccount } from '../api/accounts'

// Every kind the server knows, in the order the pickers list them.
export const KINDS = ['cash', 'bank', 'credit', 'ewallet', 'other']

export const kindLabels = Object.freeze(
  Object.assign(Object.create(null), {
    cash: '现金',
    bank: '银行卡',
    credit: '信用卡',
    ewallet: '电子钱包',
    other: '其他',
  }),
)

export const COMMON_ACCOUNTS = [
  { name: '现金', kind: 'cash' },
  { name: '银行卡', kind: 'bank' },
  { name: '信用卡', kind: 'credit' },
  { name: '支付宝', kind: 'ewallet' },
  { name: '微信零钱', kind: 'ewallet' },
]

// commonAccountNames lists them for the offer: "现金、银行卡…".
export const commonAccountNames = () => COMMON_ACCOUNTS.map((a) => a.name).join('、')

// addCommonAccounts creates those whose name is not yet taken in
// `existing`, one by one through the API as if typed in; a failure stops
// there and is thrown.
export async function addCommonAccounts(existing = []) {
  const have = new Set(existing.map((a) => a.name))
  for (const a of COMMON_ACCOUNTS) {
    if (!have.has(a.name)) {
      await createAccount({ ...a, opening_balance: 0 })
    }
  }
}
