// The 转账 form's fields read as a transfer: accounts, amount and fee
// checked before anything is sent, each error with the field it belongs to.
import { parseAmount, parseAmountBound } from '../format/format'

// checkTransfer reads { from, to, amount, fee } (ids as picked, yuan as
// typed) and gives { from_account_id, to_account_id, amount, fee } or
// { error, field }. A blank fee is none.
export function checkTransfer({ from, to, amount, fee }) {
  if (from === '' || from == null) {
    return { error: '请选择转出账户', field: 'from' }
  }
  if (to === '' || to == null) {
    return { error: '请选择转入账户', field: 'to' }
  }
  if (String(from) === String(to)) {
    return { error: '转出和转入不能是同一个账户', field: 'to' }
  }
  const parsedAmount = parseAmount(amount)
  if (parsedAmount.error) {
    return { error: parsedAmount.error, field: 'amount' }
  }
  const parsedFee = parseAmountBound(fee)
  if (parsedFee.error) {
    return { error: `手续费${parsedFee.error.replace(/^金额/, '')}`, field: 'fee' }
  }
  return {
    from_account_id: Number(from),
    to_account_id: Number(to),
    amount: parsedAmount.fen,
    fee: parsedFee.fen ?? 0,
  }
}
