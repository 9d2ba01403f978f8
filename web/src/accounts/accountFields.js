// The account editor's and the reconcile dialog's fields read as the
// API's bodies, each error with the field it belongs to. A card's money is
// typed as what it owes (欠款), never as a negative number.
import { asciiDigits, fenToYuan, parseAmount, parseAmountBound } from '../format/format'

// The days a statement or a payment may fall on: every month has them.
export const DAYS = Array.from({ length: 28 }, (_, i) => i + 1)

const NAME_MAX = 64

// parseSigned reads a yuan text that may start with a minus: { fen } or
// { error }; blank is 0.
export function parseSigned(text) {
  const trimmed = asciiDigits(text).trim()
  const negative = trimmed.startsWith('-')
  const parsed = parseAmountBound(negative ? trimmed.slice(1) : trimmed)
  if (parsed.error) {
    return parsed
  }
  const fen = parsed.fen ?? 0
  return { fen: negative ? -fen : fen }
}

// A balance as its field holds it: a card's owed amount as a positive
// figure (its overpayment negative), any other account's as it is.
export function balanceField(kind, fen) {
  return fenToYuan(kind === 'credit' ? -fen : fen)
}

// readBalance reads such a field back as the account's balance in fen.
export function readBalance(kind, text) {
  const parsed = parseSigned(text)
  if (parsed.error || kind !== 'credit') {
    return parsed
  }
  return { fen: parsed.fen === 0 ? 0 : -parsed.fen }
}

function optionalDay(value) {
  return value === '' || value == null ? null : Number(value)
}

// checkAccount reads the editor's draft { name, kind, opening, limit,
// statement_day, due_day, sort_order } as the body of a create or change,
// or { error, field }. Only a card carries a limit and days; any other
// kind sends them as null, so a card turned into a bank account drops them.
export function checkAccount(draft) {
  const name = (draft.name ?? '').trim()
  if (name === '') {
    return { error: '请输入账户名称', field: 'name' }
  }
  if ([...name].length > NAME_MAX) {
    return { error: `账户名称不能超过 ${NAME_MAX} 个字`, field: 'name' }
  }
  const opening = readBalance(draft.kind, draft.opening)
  if (opening.error) {
    return { error: opening.error, field: 'opening' }
  }
  const body = {
    name,
    kind: draft.kind,
    opening_balance: opening.fen,
    credit_limit: null,
    statement_day: null,
    due_day: null,
    sort_order: Number.parseInt(asciiDigits(draft.sort_order), 10) || 0,
  }
  if (draft.kind === 'credit') {
    const limit = String(draft.limit ?? '').trim() === '' ? { fen: null } : parseAmount(draft.limit)
    if (limit.error) {
      return { error: `信用额度${limit.error.replace(/^金额/, '')}`, field: 'limit' }
    }
    body.credit_limit = limit.fen
    body.statement_day = optionalDay(draft.statement_day)
    body.due_day = optionalDay(draft.due_day)
  }
  return body
}
