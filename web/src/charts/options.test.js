import { expect, test } from 'vitest'
import { barOptions, pieOptions } from './options'

test('the ring shows every row but income ones, in order, valued in yuan text', () => {
  const [series] = pieOptions([
    { category_name: '工资', type: 'income', total_amount: 1000000 },
    { category_name: '餐饮', type: 'expense', total_amount: 3550 },
    { category_name: '未分类', type: '', total_amount: 5 },
  ]).series
  expect(series.data).toEqual([
    { name: '餐饮', value: '35.50' },
    { name: '未分类', value: '0.05' },
  ])
  expect(pieOptions([]).series[0].data).toEqual([])
})

test('the bars set income against expense, each in its own colour', () => {
  const [series] = barOptions({ income: 120000, expense: 3550, net: 116450, count: 2 }).series
  expect(series.data).toEqual([
    { name: '收入', value: '1200.00' },
    { name: '支出', value: '35.50' },
  ])
  const [income, expense] = [0, 1].map((i) => series.itemStyle.color({ dataIndex: i }))
  expect(income).not.toBe(expense)
})
