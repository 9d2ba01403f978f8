// Date ranges picked with one click, written as the date fields hold them
// (YYYY-MM-DD of the local calendar). The server reads an end date as the
// whole of that day, so a month ends on its last day.

// The presets in the order they are shown.
export const PRESETS = Object.freeze(['本月', '上月', '今年', '全部'])

// The range the list and the statistics view both open on.
export const OPENING_PRESET = '全部'

function pad2(n) {
  return String(n).padStart(2, '0')
}

// A calendar day; month and day may overflow (day 0 is the month before's
// last day), as Date allows.
function day(year, month, date) {
  const d = new Date(year, month, date)
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`
}

// presetRange gives { start, end } of a preset on the given day; 全部 has no
// bounds at all.
export function presetRange(name, today = new Date()) {
  const year = today.getFullYear()
  const month = today.getMonth()
  switch (name) {
    case '本月':
      return { start: day(year, month, 1), end: day(year, month + 1, 0) }
    case '上月':
      return { start: day(year, month - 1, 1), end: day(year, month, 0) }
    case '今年':
      return { start: day(year, 0, 1), end: day(year, 11, 31) }
    default:
      return { start: '', end: '' }
  }
}

// presetOf names the preset whose range is exactly { start, end } on the
// given day, or '' when none is.
export function presetOf({ start, end }, today = new Date()) {
  return (
    PRESETS.find((name) => {
      const r = presetRange(name, today)
      return r.start === (start ?? '') && r.end === (end ?? '')
    }) ?? ''
  )
}

// monthRange gives the whole calendar month of a "YYYY-MM" text.
export function monthRange(month) {
  const [year, m] = month.split('-').map(Number)
  return { start: day(year, m - 1, 1), end: day(year, m, 0) }
}
