import { formatYuan } from '../format/format'

// Slices beyond this many fold into one "其余 N 类" slice: more would
// repeat the palette and crowd the ring.
export const TOP_SLICES = 8
// Eight hues a reader tells apart, and a grey kept for the folded rest.
const PALETTE = ['#4e79a7', '#f28e2b', '#e15759', '#76b7b2', '#59a14f', '#edc948', '#b07aa1', '#ff9da7']
const OTHER_COLOR = '#9d9891'

// The light scheme's colours; the view passes the ones in force.
export const LIGHT_THEME = Object.freeze({
  text: '#1f2329',
  muted: '#5f6670',
  line: '#eef0f3',
  income: '#137a4f',
  expense: '#c8262c',
  net: '#1f62d9',
})

// groupThousands writes a whole number of yuan with commas: 12345 -> "12,345".
export function groupThousands(yuan) {
  return formatYuan(Math.round(yuan) * 100).slice(0, -3)
}

// categorySlices takes the per-category rows and gives those of one type
// (income, or expense: every row not income) biggest first, as
// { name, fen, color, categoryId }, the name led by the category's icon when
// it has one. Past TOP_SLICES, the smallest fold into one slice named
// "其余 N 类" (no category's name is that) without a category id.
export function categorySlices(rows, icons = new Map(), type = 'expense') {
  const named = rows
    .filter((r) => (r.type === 'income') === (type === 'income'))
    .map((r) => {
      const icon = icons.get(r.category_id)
      return {
        name: icon ? `${icon} ${r.category_name}` : r.category_name,
        fen: r.total_amount,
        categoryId: r.category_id,
      }
    })
    .sort((a, b) => b.fen - a.fen)
  const rest = named.slice(TOP_SLICES)
  const slices =
    named.length <= TOP_SLICES + 1
      ? named
      : [
          ...named.slice(0, TOP_SLICES),
          {
            name: `其余 ${rest.length} 类`,
            fen: rest.reduce((sum, s) => sum + s.fen, 0),
            categoryId: null,
            other: true,
          },
        ]
  return slices.map((s, i) => ({ ...s, color: s.other ? OTHER_COLOR : PALETTE[i] }))
}

// The texts of the charts' tooltips, which the page draws as plain text
// (see tip.js), for the item under the pointer as the chart reports it.
export const tipTexts = {
  // A slice of the ring: its name, amount and share.
  slice: (p) => `${p.name}: ¥${formatYuan(p.data.fen)}（${p.percent}%）`,
  // A bar: income or expense and its amount.
  bar: (p) => `${p.name}: ¥${formatYuan(p.data.fen)}`,
  // A month of the trend: its three figures, one a line.
  month: (m) =>
    [m.month, `收入: ${money(m.income)}`, `支出: ${money(m.expense)}`, `结余: ${money(m.net)}`].join('\n'),
}

// A sum of fen as money text, the sign in front: "-¥50.00".
function money(fen) {
  return fen < 0 ? `-¥${formatYuan(-fen)}` : `¥${formatYuan(fen)}`
}

// pieOptions draws the slices as a ring. The page lists the slices beside
// it, so the ring carries no labels that could run into that list.
export function pieOptions(slices) {
  return {
    series: [
      {
        type: 'pie',
        radius: ['40%', '68%'],
        // Without expense rows the ring's area stays empty: no grey
        // placeholder ring.
        showEmptyCircle: false,
        label: { show: false },
        data: slices.map((s) => ({
          name: s.name,
          value: s.fen / 100,
          fen: s.fen,
          categoryId: s.categoryId,
          itemStyle: { color: s.color },
        })),
      },
    ],
  }
}

// barOptions sets total income against total expense on an axis of whole
// yuan.
export function barOptions(sum, { theme = LIGHT_THEME } = {}) {
  const bar = (name, fen, color) => ({ name, value: fen / 100, fen, itemStyle: { color }, cursor: 'pointer' })
  return {
    xAxis: { type: 'category', data: ['收入', '支出'], axisLabel: { color: theme.text } },
    yAxis: {
      type: 'value',
      minInterval: 1,
      axisLabel: { color: theme.muted, formatter: groupThousands },
      splitLine: { lineStyle: { color: theme.line } },
    },
    series: [
      {
        type: 'bar',
        barWidth: '40%',
        data: [bar('收入', sum.income, theme.income), bar('支出', sum.expense, theme.expense)],
      },
    ],
  }
}

// monthAxes lays out a chart of months: one column per month, an axis of
// whole yuan grouped by thousands.
export function monthAxes(months, theme) {
  return {
    grid: { left: 8, right: 8, top: 16, bottom: 8, containLabel: true },
    xAxis: { type: 'category', data: months.map((m) => m.month), axisLabel: { color: theme.text } },
    yAxis: {
      type: 'value',
      minInterval: 1,
      axisLabel: { color: theme.muted, formatter: groupThousands },
      splitLine: { lineStyle: { color: theme.line } },
    },
  }
}

// trendOptions draws each month's income and expense as bars and its net as
// a line, on an axis of whole yuan. The page names the three series itself.
export function trendOptions(months, { theme = LIGHT_THEME } = {}) {
  const point = (fen) => ({ value: fen / 100, fen })
  return {
    ...monthAxes(months, theme),
    series: [
      {
        name: '收入',
        type: 'bar',
        barMaxWidth: 40,
        itemStyle: { color: theme.income },
        data: months.map((m) => point(m.income)),
      },
      {
        name: '支出',
        type: 'bar',
        barMaxWidth: 40,
        itemStyle: { color: theme.expense },
        data: months.map((m) => point(m.expense)),
      },
      {
        name: '结余',
        type: 'line',
        itemStyle: { color: theme.net },
        lineStyle: { color: theme.net },
        data: months.map((m) => point(m.net)),
      },
    ],
  }
}
