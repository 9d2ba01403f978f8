import { describe, expect, test } from 'vitest'
import { budgetBar, carryOverBodies } from './budgets'

describe('budgetBar', () => {
  test.each([
    [
      'half spent',
      { available: 1000, spent: 500, remaining: 500, forecast: 900 },
      { percent: 50, over: false, overspend: 0 },
    ],
    [
      'a pace beyond what is available',
      { available: 1000, spent: 600, remaining: 400, forecast: 1550 },
      { percent: 60, over: false, overspend: 550 },
    ],
    [
      'over: a full red bar',
      { available: 1000, spent: 1500, remaining: -500, forecast: 3000 },
      { percent: 100, over: true, overspend: 2000 },
    ],
    [
      'exactly used up is not over',
      { available: 1000, spent: 1000, remaining: 0, forecast: 1000 },
      { percent: 100, over: false, overspend: 0 },
    ],
    [
      'another month has no forecast',
      { available: 1000, spent: 1200, remaining: -200, forecast: null },
      { percent: 100, over: true, overspend: 0 },
    ],
    [
      'overspending carried in leaves nothing available',
      { available: -300, spent: 0, remaining: -300, forecast: 0 },
      { percent: 0, over: true, overspend: 300 },
    ],
    [
      'nothing available, nothing spent',
      { available: 0, spent: 0, remaining: 0, forecast: 0 },
      { percent: 0, over: false, overspend: 0 },
    ],
  ])('%s', (_, row, bar) => {
    expect(budgetBar(row)).toEqual(bar)
  })
})

describe('carryOverBodies', () => {
  const setting = (id, category_id, from_month, amount, rollover = 'none') => ({
    id,
    category_id,
    from_month,
    amount,
    rollover,
  })

  test('copies what last month had and this month lacks, with its rollover', () => {
    const settings = [
      setting(1, null, '2024-01', 300000, 'surplus'),
      setting(2, 5, '2024-03', 80000, 'both'),
      // Ended from this month: copied back.
      setting(3, 5, '2024-05', 0),
      // Set for this month already: kept.
      setting(4, 6, '2024-02', 10000),
      setting(5, 6, '2024-05', 20000),
      // Ended last month: nothing to copy.
      setting(6, 7, '2024-01', 5000),
      setting(7, 7, '2024-04', 0),
      // Begins only next month.
      setting(8, 8, '2024-06', 5000),
    ]
    expect(carryOverBodies(settings, '2024-05', '2024-04')).toEqual([
      { category_id: 5, amount: 80000, from_month: '2024-05', rollover: 'both' },
    ])
  })

  test('a month before any setting takes the month before it, over a year end', () => {
    const settings = [setting(1, null, '2023-12', 300000, 'surplus'), setting(2, null, '2024-01', 0)]
    expect(carryOverBodies(settings, '2024-01', '2023-12')).toEqual([
      { category_id: null, amount: 300000, from_month: '2024-01', rollover: 'surplus' },
    ])
    expect(carryOverBodies([], '2024-01', '2023-12')).toEqual([])
  })
})
