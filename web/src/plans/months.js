// Calendar months and days as the API writes them: "YYYY-MM" and
// "YYYY-MM-DD", read and written in local time.

function pad2(n) {
  return String(n).padStart(2, '0')
}

// dateText writes a local date as "YYYY-MM-DD".
export function dateText(d) {
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`
}

// monthOf gives the month of a local date: "2024-05".
export function monthOf(d) {
  return dateText(d).slice(0, 7)
}

// shiftMonth moves a month by n months: ("2024-01", -1) -> "2023-12".
export function shiftMonth(month, n) {
  const [y, m] = month.split('-').map(Number)
  const index = y * 12 + (m - 1) + n
  return `${String(Math.floor(index / 12)).padStart(4, '0')}-${pad2((index % 12) + 1)}`
}

// monthLabel names a month for reading: "2024-05" -> "2024 年 5 月".
export function monthLabel(month) {
  const [y, m] = month.split('-').map(Number)
  return `${y} 年 ${m} 月`
}

function daysIn(year, monthIndex) {
  return new Date(year, monthIndex + 1, 0).getDate()
}

// soFarRanges gives the date ranges (start, end; end included) of this
// month up to today and of last month up to the same day, which stops at
// last month's end when it is shorter (31 March against 29 February).
export function soFarRanges(today) {
  const y = today.getFullYear()
  const m = today.getMonth()
  const last = new Date(y, m - 1, 1)
  const lastDay = Math.min(today.getDate(), daysIn(last.getFullYear(), last.getMonth()))
  return {
    current: { start: dateText(new Date(y, m, 1)), end: dateText(today) },
    previous: {
      start: dateText(last),
      end: dateText(new Date(last.getFullYear(), last.getMonth(), lastDay)),
    },
  }
}
