import { expect, test } from 'vitest'
import { barOptions, pieOptions } from './options'

test('the ring shows every row but income ones, in order, valued in yuan text', () => {
  const opts = pieOptions([
    { category_name: '工资', type: 'income', total_amount: 1000000 },
    { category_name: '餐饮', type: 'expense', total_amount: 3550 },
    { category_name: '未分类', type: '', total_amount: 5 },
  ])
  const [series] = opts.series
  expect(series.data).toEqual([
    { name: '餐饮', value: '35.50' },
    { name: '未分类', value: '0.05' },
  ])
  expect(series.radius).toEqual(['40%', '68%'])
  expect(series.label.formatter).toBe('{b}: ¥{c}')
  expect(opts.tooltip).toEqual({ trigger: 'item', formatter: '{b}: ¥{c}' })
  expect(pieOptions([]).series[0].data).toEqual([])
})

test('the bars set income (green) against expense (red)', () => {
  const [series] = barOptions({ income: 120000, expense: 3550, net: 116450, count: 2 }).series
  expect(series.data).toEqual([
    { name: '收入', value: '1200.00' },
    { name: '支出', value: '35.50' },
  ])
  expect([0, 1].map((i) => series.itemStyle.color({ dataIndex: i }))).toEqual(['#22a06b', '#e5484d'])
})
