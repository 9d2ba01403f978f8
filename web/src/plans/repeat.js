// A repeat rule in the words people use ("每月 15 日", "每季度", "每年 3 月
// 1 日"), and the choices of the rule form. A rule repeats every `every`
// days, weeks, months or years from its start date; the start date gives
// the weekday, the day of the month and the month.

const WEEKDAYS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六']

// The form's frequencies, each one every/unit pair; 'custom' takes both.
export const FREQUENCIES = Object.freeze([
  { key: 'daily', label: '每天', every: 1, unit: 'day' },
  { key: 'weekly', label: '每周', every: 1, unit: 'week' },
  { key: 'biweekly', label: '每 2 周', every: 2, unit: 'week' },
  { key: 'monthly', label: '每月', every: 1, unit: 'month' },
  { key: 'quarterly', label: '每季度', every: 3, unit: 'month' },
  { key: 'halfyearly', label: '每半年', every: 6, unit: 'month' },
  { key: 'yearly', label: '每年', every: 1, unit: 'year' },
  { key: 'custom', label: '自定义' },
])

export const UNITS = Object.freeze([
  { value: 'day', label: '天' },
  { value: 'week', label: '周' },
  { value: 'month', label: '个月' },
  { value: 'year', label: '年' },
])

export const MODES = Object.freeze([
  { value: 'auto', label: '自动记账' },
  { value: 'confirm', label: '需要确认' },
])

// frequencyOf names the form's frequency of an every/unit pair.
export function frequencyOf(every, unit) {
  return FREQUENCIES.find((f) => f.every === every && f.unit === unit)?.key ?? 'custom'
}

// The parts of a "YYYY-MM-DD" date, and its weekday, without a zone.
function dateParts(text) {
  const [year, month, day] = text.split('-').map(Number)
  return { month, day, weekday: new Date(Date.UTC(year, month - 1, day)).getUTCDay() }
}

// Words for every N months on a day; a month's day past its end falls on
// its last day, which the server keeps to.
function monthly(every, day) {
  const named = { 1: '每月', 3: '每季度', 6: '每半年' }[every] ?? `每 ${every} 个月`
  return `${named} ${day} 日`
}

// describeRepeat says how a rule repeats: "每天", "每 3 天", "每周三",
// "每 2 周的周三", "每月 15 日", "每季度 15 日", "每半年 1 日",
// "每年 3 月 1 日", "每 2 年 3 月 1 日".
export function describeRepeat({ start_date: start, every, unit }) {
  const { month, day, weekday } = dateParts(start)
  switch (unit) {
    case 'day':
      return every === 1 ? '每天' : `每 ${every} 天`
    case 'week':
      return every === 1 ? `每${WEEKDAYS[weekday]}` : `每 ${every} 周的${WEEKDAYS[weekday]}`
    case 'month':
      return monthly(every, day)
    case 'year':
      return `${every === 1 ? '每年' : `每 ${every} 年`} ${month} 月 ${day} 日`
    default:
      return ''
  }
}

// describeEnd says when a rule stops: "至 2025-12-31", "共 12 次" or "不结束".
export function describeEnd({ end_date: endDate, count }) {
  if (endDate) {
    return `至 ${endDate}`
  }
  return count ? `共 ${count} 次` : '不结束'
}
