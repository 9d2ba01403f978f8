import { fenToYuan } from '../format/format'

const INCOME_COLOR = '#22a06b'
const EXPENSE_COLOR = '#e5484d'

// pieOptions draws the expense rows of the per-category statistics as a
// ring, one slice per row in the order received, valued in yuan text.
export function pieOptions(rows) {
  return {
    tooltip: { trigger: 'item', formatter: '{b}: ¥{c}' },
    legend: { bottom: 0 },
    series: [
      {
        type: 'pie',
        radius: ['40%', '68%'],
        // Without expense rows the ring's area stays empty: no grey
        // placeholder ring.
        showEmptyCircle: false,
        label: { formatter: '{b}: ¥{c}' },
        data: rows
          .filter((r) => r.type !== 'income')
          .map((r) => ({ name: r.category_name, value: fenToYuan(r.total_amount) })),
      },
    ],
  }
}

// barOptions sets total income against total expense.
export function barOptions(sum) {
  return {
    tooltip: {},
    xAxis: { type: 'category', data: ['收入', '支出'] },
    yAxis: { type: 'value' },
    series: [
      {
        type: 'bar',
        barWidth: '40%',
        itemStyle: { color: (p) => (p.dataIndex === 0 ? INCOME_COLOR : EXPENSE_COLOR) },
        data: [
          { name: '收入', value: fenToYuan(sum.income) },
          { name: '支出', value: fenToYuan(sum.expense) },
        ],
      },
    ],
  }
}
