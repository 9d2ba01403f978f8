import { expect, test } from 'vitest'
import { netWorthOptions, netWorthRange, netWorthTip } from './netWorth'

test.each([
  ['mid-year', new Date(2024, 4, 17), { start: '2023-06-01', end: '2024-05-31' }],
  ['in January', new Date(2024, 0, 1), { start: '2023-02-01', end: '2024-01-31' }],
  ['in a leap February', new Date(2024, 1, 29), { start: '2023-03-01', end: '2024-02-29' }],
])('the chart’s months %s', (_, today, range) => {
  expect(netWorthRange(today)).toEqual(range)
})

test('liabilities are drawn below the axis and read back as what is owed', () => {
  const month = { month: '2024-05', assets: 150000, liabilities: 20050, net: 129950 }
  const [assets, liabilities, net] = netWorthOptions([month]).series
  expect([assets.data[0].value, liabilities.data[0].value, net.data[0].value]).toEqual([1500, -200.5, 1299.5])
  expect(netWorthTip(month)).toBe('2024-05\n资产: ¥1,500.00\n负债: ¥200.50\n净资产: ¥1,299.50')
})
