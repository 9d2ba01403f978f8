// Where the money stands: accounts grouped as 资产 and 负债, their totals,
// and balances as a person reads them. A credit card never shows a bare
// negative number: what it owes is 欠款, what it holds beyond that 溢缴.
import { formatYuan } from '../format/format'

// money writes fen with the sign in front: "-¥37.84", "¥5.00".
export function money(fen) {
  return fen < 0 ? `-¥${formatYuan(-fen)}` : `¥${formatYuan(fen)}`
}

// A credit card, and any account below zero, is a liability.
export function isLiability(account) {
  return account.kind === 'credit' || account.balance < 0
}

// groupAccounts splits accounts into { assets, liabilities } in the order
// given, with the totals the server's net worth counts: assets the sum of
// positive balances, liabilities what negative balances owe (as a positive
// number), net their difference.
export function groupAccounts(list) {
  const assets = list.filter((a) => !isLiability(a))
  const liabilities = list.filter(isLiability)
  const sumOf = (pick) => list.reduce((n, a) => n + pick(a.balance), 0)
  const totals = {
    assets: sumOf((b) => Math.max(b, 0)),
    liabilities: sumOf((b) => Math.max(-b, 0)),
  }
  totals.net = totals.assets - totals.liabilities
  return { assets, liabilities, totals }
}

// What a card owes (≥ 0) and has left to spend (null without a limit), as
// the server answers them, or from its balance and limit.
export function owedOf(card) {
  return card.owed ?? Math.max(-card.balance, 0)
}

export function availableOf(card) {
  if (card.available !== undefined && card.available !== null) {
    return card.available
  }
  return card.credit_limit === null || card.credit_limit === undefined
    ? null
    : card.credit_limit - owedOf(card)
}

// balanceText writes an account's balance (or its balance after a row of
// its history): a card's as 欠款 or 溢缴, any other's with its sign.
export function balanceText(kind, fen) {
  if (kind !== 'credit') {
    return money(fen)
  }
  return fen > 0 ? `溢缴 ¥${formatYuan(fen)}` : `欠款 ¥${formatYuan(-fen)}`
}

// cardText is a card's standing: "欠款 ¥X · 可用 ¥Y" (可用 only with a limit).
export function cardText(card) {
  const available = availableOf(card)
  const standing =
    card.balance > 0 ? balanceText('credit', card.balance) : `欠款 ¥${formatYuan(owedOf(card))}`
  return available === null ? standing : `${standing} · 可用 ${money(available)}`
}

// repayQuery is the transfer form's query for paying a card: to the card,
// the amount of its last statement when that left something owed.
export function repayQuery(card) {
  const query = { to: String(card.id) }
  const owed = card.statement?.amount ?? 0
  if (owed > 0) {
    query.amount = (owed / 100).toFixed(2)
  }
  return query
}
