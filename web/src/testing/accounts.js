// Accounts as the server answers them, for the views' tests: a wallet, a
// bank card, a card that owes with a closed statement, and an archived one.
export const ACCOUNTS = [
  { id: 1, name: '现金', kind: 'cash', balance: 12000, archived: false, credit_limit: null },
  { id: 2, name: '招商银行', kind: 'bank', balance: 500000, archived: false, credit_limit: null },
  {
    id: 3,
    name: '信用卡',
    kind: 'credit',
    balance: -123456,
    archived: false,
    credit_limit: 1000000,
    statement_day: 5,
    due_day: 25,
    owed: 123456,
    available: 876544,
    statement: { start: '2024-04-06', end: '2024-05-05', due: '2024-05-25', amount: 98765 },
  },
  { id: 4, name: '旧钱包', kind: 'ewallet', balance: 0, archived: true, credit_limit: null },
]
