import { describe, expect, test } from 'vitest'
import { FREQUENCIES, describeEnd, describeRepeat, frequencyOf } from './repeat'

describe('describeRepeat', () => {
  test.each([
    ['2024-05-15', 1, 'day', '每天'],
    ['2024-05-15', 3, 'day', '每 3 天'],
    // 15 May 2024 is a Wednesday; 31 Dec 2023 a Sunday.
    ['2024-05-15', 1, 'week', '每周三'],
    ['2023-12-31', 2, 'week', '每 2 周的周日'],
    ['2024-05-15', 1, 'month', '每月 15 日'],
    ['2024-01-31', 1, 'month', '每月 31 日'],
    ['2024-01-10', 3, 'month', '每季度 10 日'],
    ['2024-01-01', 6, 'month', '每半年 1 日'],
    ['2024-01-05', 2, 'month', '每 2 个月 5 日'],
    ['2024-03-01', 1, 'year', '每年 3 月 1 日'],
    ['2024-02-29', 4, 'year', '每 4 年 2 月 29 日'],
  ])('from %s every %i %s: %s', (start_date, every, unit, words) => {
    expect(describeRepeat({ start_date, every, unit })).toBe(words)
  })
})

test.each([
  [{ end_date: '2025-12-31', count: null }, '至 2025-12-31'],
  [{ end_date: null, count: 12 }, '共 12 次'],
  [{ end_date: null, count: null }, '不结束'],
])('describeEnd %j', (rule, words) => {
  expect(describeEnd(rule)).toBe(words)
})

test('every named frequency is found again from its pair; others are custom', () => {
  for (const f of FREQUENCIES.filter((f) => f.key !== 'custom')) {
    expect(frequencyOf(f.every, f.unit)).toBe(f.key)
  }
  expect(frequencyOf(4, 'week')).toBe('custom')
  expect(frequencyOf(12, 'month')).toBe('custom')
})
