// Money is whole fen everywhere; yuan texts exist only at the edges of the UI.
import { MAX_AMOUNT_FEN } from './amount_cap'

export { MAX_AMOUNT_FEN }

// fenToYuan writes fen as yuan with exactly two decimals: 123456 -> "1234.56".
export function fenToYuan(fen) {
  return (fen / 100).toFixed(2)
}

const ZERO_AMOUNT = '金额必须大于 0'

// A plain amount: digits, optionally grouped by thousands with commas, and
// an optional fraction. Signs, currency marks, exponents and a comma before
// two digits ("12,50") are not plain amounts.
const PLAIN_AMOUNT = /^(\d+|\d{1,3}(?:,\d{3})+)?(?:\.(\d*))?$/

// Chinese keyboards type digits, the point, the comma and the minus in
// their full-width forms (the point may come as 。) and lead an amount with
// a yuan mark.
const FULL_WIDTH = /[０-９．。，－]/g
const FULL_WIDTH_ASCII = { '．': '.', '。': '.', '，': ',', '－': '-' }
const YUAN_MARK = /^[￥¥]\s*/

// asciiDigits reads full-width digits and marks as their ASCII forms:
// "１２．５" -> "12.5"; everything else is kept.
export function asciiDigits(text) {
  return String(text ?? '').replace(
    FULL_WIDTH,
    (ch) => FULL_WIDTH_ASCII[ch] ?? String.fromCharCode(ch.charCodeAt(0) - 0xfee0),
  )
}

// amountText gives an amount field's text trimmed, in ASCII, without a
// leading yuan mark: "￥８" -> "8".
function amountText(text) {
  return asciiDigits(text).trim().replace(YUAN_MARK, '')
}

// parseAmount reads a yuan text exactly (no floating point) and gives
// { fen } or { error } with the text that says what is wrong.
export function parseAmount(text) {
  const trimmed = amountText(text)
  if (trimmed === '') {
    return { error: '请输入金额' }
  }
  if (/^-\s*[\d.]/.test(trimmed)) {
    return { error: ZERO_AMOUNT }
  }
  const match = PLAIN_AMOUNT.exec(trimmed)
  if (!match || (match[1] === undefined && !match[2])) {
    return { error: '金额只能填写数字，例如 12.50' }
  }
  const whole = (match[1] ?? '0').replaceAll(',', '').replace(/^0+(?=\d)/, '')
  const fraction = match[2] ?? ''
  if (fraction.length > 2) {
    return { error: '金额最多两位小数' }
  }
  if (whole.length > 10) {
    return { error: '金额不能超过 1,000,000,000 元' }
  }
  const fen = Number(whole) * 100 + Number(fraction.padEnd(2, '0'))
  if (fen > MAX_AMOUNT_FEN) {
    return { error: '金额不能超过 1,000,000,000 元' }
  }
  if (fen === 0) {
    return { error: ZERO_AMOUNT }
  }
  return { fen }
}

// parseAmountBound reads one end of an amount filter: blank is no bound
// ({ fen: null }) and zero is a bound like any other; otherwise the rules of
// parseAmount hold.
export function parseAmountBound(text) {
  const trimmed = amountText(text)
  if (trimmed === '') {
    return { fen: null }
  }
  if (trimmed.startsWith('-')) {
    return { error: '金额不能为负数' }
  }
  const parsed = parseAmount(trimmed)
  return parsed.error === ZERO_AMOUNT ? { fen: 0 } : parsed
}

function pad2(n) {
  return String(n).padStart(2, '0')
}

// formatDateTime shows an API time text as local "YYYY-MM-DD HH:MM"; text
// that is not a time is returned unchanged.
export function formatDateTime(text) {
  const d = new Date(text)
  if (Number.isNaN(d.getTime())) {
    return text
  }
  return (
    `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())} ` +
    `${pad2(d.getHours())}:${pad2(d.getMinutes())}`
  )
}

// parsePageNumber reads a page box: a whole number, full-width digits
// included, or null.
export function parsePageNumber(text) {
  const trimmed = asciiDigits(text).trim()
  return /^\d+$/.test(trimmed) ? Number(trimmed) : null
}

// formatYuan writes fen as yuan for reading, thousands grouped with commas:
// 1234560 -> "12,345.60", -3784 -> "-37.84". Fields keep fenToYuan's form.
export function formatYuan(fen) {
  const [whole, cents] = fenToYuan(fen).split('.')
  return `${whole.replace(/\B(?=(\d{3})+$)/g, ',')}.${cents}`
}

// signedMoney writes a sum that may be negative with its sign in front of
// the yuan mark: "-¥37.84", "+¥5.00", and "¥0.00" for nothing.
export function signedMoney(fen) {
  if (fen === 0) {
    return '¥0.00'
  }
  return `${fen < 0 ? '-' : '+'}¥${formatYuan(Math.abs(fen))}`
}

// toLocalRfc3339 writes a moment as local wall time with the numeric offset in
// force at that moment, whole seconds: 2024-05-01T12:30:05+08:00 (never "Z").
export function toLocalRfc3339(time) {
  const offset = -Math.round(time.getTimezoneOffset())
  const sign = offset >= 0 ? '+' : '-'
  const abs = Math.abs(offset)
  return (
    `${time.getFullYear()}-${pad2(time.getMonth() + 1)}-${pad2(time.getDate())}` +
    `T${pad2(time.getHours())}:${pad2(time.getMinutes())}:${pad2(time.getSeconds())}` +
    `${sign}${pad2(Math.floor(abs / 60))}:${pad2(abs % 60)}`
  )
}

// nowForInput gives the current local time in the form of a date-and-time
// field: 2024-05-01T12:30.
export function nowForInput() {
  const d = new Date()
  return (
    `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}` +
    `T${pad2(d.getHours())}:${pad2(d.getMinutes())}`
  )
}

// typeLabels names the two types; any other type has no label.
export const typeLabels = Object.freeze(
  Object.assign(Object.create(null), { income: '收入', expense: '支出' }),
)

// categoryLabel names a category with its icon in front when it has one.
export function categoryLabel(c) {
  return c.icon ? `${c.icon} ${c.name}` : c.name
}
