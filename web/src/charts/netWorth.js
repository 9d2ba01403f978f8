// The net-worth chart of the 账户 view: month by month, what the accounts
// hold (bars up), what they owe (bars down) and the net between them (a
// line), on an axis of whole yuan.
import { formatYuan } from '../format/format'
import { LIGHT_THEME, monthAxes } from './options'

// The months the chart shows, the current one last.
export const NET_WORTH_MONTHS = 12

function pad2(n) {
  return String(n).padStart(2, '0')
}

// netWorthRange gives { start, end } (YYYY-MM-DD) of the last `months`
// calendar months up to the end of the current one.
export function netWorthRange(today = new Date(), months = NET_WORTH_MONTHS) {
  const first = new Date(today.getFullYear(), today.getMonth() - months + 1, 1)
  const last = new Date(today.getFullYear(), today.getMonth() + 1, 0)
  const day = (d) => `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`
  return { start: day(first), end: day(last) }
}

// A month under the pointer as text: its three figures, one a line.
export function netWorthTip(m) {
  const money = (fen) => (fen < 0 ? `-¥${formatYuan(-fen)}` : `¥${formatYuan(fen)}`)
  return [
    m.month,
    `资产: ${money(m.assets)}`,
    `负债: ${money(m.liabilities)}`,
    `净资产: ${money(m.net)}`,
  ].join('\n')
}

export function netWorthOptions(months, { theme = LIGHT_THEME } = {}) {
  const point = (fen) => ({ value: fen / 100, fen })
  return {
    ...monthAxes(months, theme),
    series: [
      {
        name: '资产',
        type: 'bar',
        stack: 'standing',
        barMaxWidth: 32,
        itemStyle: { color: theme.income },
        data: months.map((m) => point(m.assets)),
      },
      {
        name: '负债',
        type: 'bar',
        stack: 'standing',
        barMaxWidth: 32,
        itemStyle: { color: theme.expense },
        data: months.map((m) => point(-m.liabilities)),
      },
      {
        name: '净资产',
        type: 'line',
        itemStyle: { color: theme.net },
        lineStyle: { color: theme.net },
        data: months.map((m) => point(m.net)),
      },
    ],
  }
}
