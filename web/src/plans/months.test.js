import { describe, expect, test } from 'vitest'
import { shiftMonth, soFarRanges } from './months'

describe('shiftMonth', () => {
  test.each([
    ['2024-05', -1, '2024-04'],
    ['2024-01', -1, '2023-12'],
    ['2023-12', 1, '2024-01'],
    ['2024-05', -17, '2022-12'],
    ['0001-01', 0, '0001-01'],
  ])('%s by %i is %s', (month, n, shifted) => {
    expect(shiftMonth(month, n)).toBe(shifted)
  })
})

describe('soFarRanges', () => {
  test.each([
    ['the same day last month', [2024, 4, 15], '2024-05-01', '2024-05-15', '2024-04-01', '2024-04-15'],
    [
      'a shorter last month stops at its end',
      [2024, 2, 31],
      '2024-03-01',
      '2024-03-31',
      '2024-02-01',
      '2024-02-29',
    ],
    ['and in a common year', [2023, 2, 30], '2023-03-01', '2023-03-30', '2023-02-01', '2023-02-28'],
    [
      'January looks back into the year before',
      [2024, 0, 1],
      '2024-01-01',
      '2024-01-01',
      '2023-12-01',
      '2023-12-01',
    ],
  ])('%s', (_, [y, m, d], start, end, lastStart, lastEnd) => {
    expect(soFarRanges(new Date(y, m, d, 23, 59))).toEqual({
      current: { start, end },
      previous: { start: lastStart, end: lastEnd },
    })
  })
})
