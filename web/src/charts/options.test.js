import { use } from 'echarts/core'
import { SVGRenderer } from 'echarts/renderers'
import { describe, expect, test } from 'vitest'
import echarts from './echarts'
import { barOptions, categorySlices, TOP_SLICES, tipTexts, trendOptions } from './options'

// Draws options as the page would, into SVG text, and reads the texts drawn.
use(SVGRenderer)
function drawnTexts(options) {
  const chart = echarts.init(null, null, { renderer: 'svg', ssr: true, width: 400, height: 300 })
  chart.setOption({ ...options, animation: false })
  const svg = chart.renderToSVGString()
  chart.dispose()
  return [...svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)].map((m) => m[1])
}

const row = (category_id, category_name, total_amount, type = 'expense') => ({
  category_id,
  category_name,
  type,
  total_amount,
})

describe('categorySlices', () => {
  test('expense rows only, biggest first, icons leading the names', () => {
    const slices = categorySlices(
      [
        row(1, '工资', 1000000, 'income'),
        row(2, '餐饮', 3550),
        row(9, '未分类', 5, ''),
        row(3, '房租', 90000),
      ],
      new Map([
        [2, '🍜'],
        [3, ''],
      ]),
    )
    expect(slices.map(({ name, fen }) => [name, fen])).toEqual([
      ['房租', 90000],
      ['🍜 餐饮', 3550],
      ['未分类', 5],
    ])
  })

  test('income rows by themselves, each slice naming its category', () => {
    const slices = categorySlices(
      [row(1, '工资', 1000000, 'income'), row(2, '餐饮', 3550)],
      new Map(),
      'income',
    )
    expect(slices.map(({ name, fen, categoryId }) => [name, fen, categoryId])).toEqual([['工资', 1000000, 1]])
  })

  test('past the top slices the rest fold into 其余 N 类; one extra row stays itself', () => {
    const rows = Array.from({ length: 40 }, (_, i) => row(i + 1, `分类${i + 1}`, (i + 1) * 100))
    const slices = categorySlices(rows)
    expect(slices).toHaveLength(TOP_SLICES + 1)
    expect(slices.slice(0, 2).map((s) => s.name)).toEqual(['分类40', '分类39'])
    // 1 + 2 + ... + 32 hundred fen fold together.
    expect(slices.at(-1)).toMatchObject({ name: '其余 32 类', fen: ((32 * 33) / 2) * 100, categoryId: null })
    expect(slices.reduce((sum, s) => sum + s.fen, 0)).toBe(((40 * 41) / 2) * 100)
    // Every slice has a colour of its own.
    expect(new Set(slices.map((s) => s.color)).size).toBe(slices.length)

    const justOver = categorySlices(rows.slice(0, TOP_SLICES + 1))
    expect(justOver.map((s) => s.categoryId)).not.toContain(null)
  })
})

describe('tipTexts', () => {
  test('a slice, a bar and a month in grouped yuan, the sign in front', () => {
    expect(tipTexts.slice({ name: '<b>餐饮</b>', data: { fen: 1234560 }, percent: 50 })).toBe(
      '<b>餐饮</b>: ¥12,345.60（50%）',
    )
    expect(tipTexts.bar({ name: '收入', data: { fen: 120000000 } })).toBe('收入: ¥1,200,000.00')
    expect(tipTexts.month({ month: '2024-07', income: 0, expense: 5000, net: -5000, count: 1 })).toBe(
      '2024-07\n收入: ¥0.00\n支出: ¥50.00\n结余: -¥50.00',
    )
  })
})

describe('barOptions', () => {
  test.each([
    [{ income: 0, expense: 50 }, ['0', '1']],
    [{ income: 300, expense: 0 }, ['0', '1', '2', '3']],
    [
      { income: 1234560000, expense: 0 },
      ['0', '2,000,000', '4,000,000', '6,000,000', '8,000,000', '10,000,000', '12,000,000', '14,000,000'],
    ],
  ])('the axis of %j steps in whole yuan', (sum, labels) => {
    expect(drawnTexts(barOptions(sum)).filter((t) => /^[\d,]+$/.test(t))).toEqual(labels)
  })

  test('bars in yuan, axis labels in whole yuan with commas', () => {
    const opts = barOptions({ income: 120000000, expense: 3550, net: 119996450, count: 2 })
    expect(opts.series[0].data.map((d) => [d.name, d.value])).toEqual([
      ['收入', 1200000],
      ['支出', 35.5],
    ])
    expect(opts.yAxis.axisLabel.formatter(1200000)).toBe('1,200,000')
  })
})

describe('trendOptions', () => {
  const months = [
    { month: '2024-05', income: 1234560, expense: 3550, net: 1231010, count: 2 },
    { month: '2024-06', income: 0, expense: 0, net: 0, count: 0 },
    { month: '2024-07', income: 0, expense: 5000, net: -5000, count: 1 },
  ]

  test('months along the axis in order; income and expense as bars, net as a line', () => {
    const opts = trendOptions(months)
    expect(opts.xAxis.data).toEqual(['2024-05', '2024-06', '2024-07'])
    expect(opts.series.map((s) => [s.name, s.type, s.data.map((d) => d.value)])).toEqual([
      ['收入', 'bar', [12345.6, 0, 0]],
      ['支出', 'bar', [35.5, 0, 50]],
      ['结余', 'line', [12310.1, 0, -50]],
    ])
    expect(drawnTexts(opts)).toEqual(expect.arrayContaining(['2024-05', '2024-06', '2024-07', '12,000']))
  })
})
