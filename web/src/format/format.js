// Money is whole fen everywhere; yuan texts exist only at the edges of the UI.

// fenToYuan writes fen as yuan with exactly two decimals: 123456 -> "1234.56".
export function fenToYuan(fen) {
  return (fen / 100).toFixed(2)
}

// yuanToFen reads the leading decimal number of a yuan text (or takes a
// number as it is) and gives whole fen, halves rounded upward. It gives null
// when there is no number, when it is negative, or when it is not finite.
export function yuanToFen(text) {
  const yuan = typeof text === 'number' ? text : Number.parseFloat(String(text ?? ''))
  if (!Number.isFinite(yuan) || yuan < 0) {
    return null
  }
  return Math.round(yuan * 100)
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

// formatYuan writes fen as yuan for reading, thousands grouped with commas:
// 1234560 -> "12,345.60", -3784 -> "-37.84". Fields keep fenToYuan's form.
export function formatYuan(fen) {
  const [whole, cents] = fenToYuan(fen).split('.')
  return `${whole.replace(/\B(?=(\d{3})+$)/g, ',')}.${cents}`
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
