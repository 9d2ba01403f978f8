import { describe, expect, test } from 'vitest'
import { monthRange, presetOf, presetRange } from './ranges'

// Local noon, so that no zone moves the day.
const on = (y, m, d) => new Date(y, m - 1, d, 12)

describe('presetRange', () => {
  test.each([
    ['本月', on(2024, 2, 10), '2024-02-01', '2024-02-29'],
    ['本月', on(2023, 12, 31), '2023-12-01', '2023-12-31'],
    ['上月', on(2024, 3, 31), '2024-02-01', '2024-02-29'],
    ['上月', on(2024, 1, 15), '2023-12-01', '2023-12-31'],
    ['今年', on(2024, 6, 1), '2024-01-01', '2024-12-31'],
    ['全部', on(2024, 6, 1), '', ''],
  ])('%s on %s runs from %s to %s', (name, today, start, end) => {
    expect(presetRange(name, today)).toEqual({ start, end })
  })
})

test('presetOf names only an exact preset range', () => {
  const today = on(2024, 5, 20)
  expect(presetOf({ start: '2024-05-01', end: '2024-05-31' }, today)).toBe('本月')
  expect(presetOf({ start: '2024-04-01', end: '2024-04-30' }, today)).toBe('上月')
  expect(presetOf({ start: '', end: '' }, today)).toBe('全部')
  expect(presetOf({ start: '2024-05-01', end: '' }, today)).toBe('')
  expect(presetOf({ start: '2024-05-02', end: '2024-05-31' }, today)).toBe('')
})

test.each([
  ['2024-02', '2024-02-01', '2024-02-29'],
  ['2023-02', '2023-02-01', '2023-02-28'],
  ['2024-12', '2024-12-01', '2024-12-31'],
])('monthRange of %s is %s to %s', (month, start, end) => {
  expect(monthRange(month)).toEqual({ start, end })
})
