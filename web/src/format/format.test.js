import { afterEach, describe, expect, test } from 'vitest'
import { fenToYuan, formatDateTime, formatYuan, toLocalRfc3339, typeLabels, yuanToFen } from './format'

const originalTZ = process.env.TZ

// Node re-reads TZ whenever it is assigned, so each case sets its own zone.
function inZone(zone, fn) {
  process.env.TZ = zone
  try {
    return fn()
  } finally {
    process.env.TZ = originalTZ
  }
}

afterEach(() => {
  process.env.TZ = originalTZ
})

describe('fenToYuan', () => {
  test.each([
    [123456, '1234.56'],
    [5, '0.05'],
    [0, '0.00'],
    [-1234, '-12.34'],
    [-1, '-0.01'],
    [100, '1.00'],
    [3550, '35.50'],
  ])('%s fen is %s', (fen, yuan) => {
    expect(fenToYuan(fen)).toBe(yuan)
  })
})

describe('yuanToFen', () => {
  test.each([
    ['12.30', 1230],
    ['12.345', 1235],
    ['0.285', 28],
    ['0.005', 1],
    ['0.004', 0],
    ['0', 0],
    ['1e2', 10000],
    ['12abc', 1200],
    ['  7.5', 750],
    ['+3', 300],
    [12.3, 1230],
  ])('%j gives %s fen', (text, fen) => {
    expect(yuanToFen(text)).toBe(fen)
  })

  test.each(['', '-1', 'abc', '.', '1e400', 'Infinity', -2, Number.NaN, null, undefined])(
    '%j is invalid',
    (text) => {
      expect(yuanToFen(text)).toBeNull()
    },
  )
})

describe('formatDateTime', () => {
  test.each([
    ['Asia/Shanghai', '2024-05-01T04:30:00Z', '2024-05-01 12:30'],
    ['Asia/Shanghai', '2024-05-01T23:59:59+08:00', '2024-05-01 23:59'],
    ['UTC', '2024-05-01T12:30:45+08:00', '2024-05-01 04:30'],
    // New York: summer time (UTC-4) and winter time (UTC-5).
    ['America/New_York', '2024-07-01T12:00:00Z', '2024-07-01 08:00'],
    ['America/New_York', '2024-01-01T04:05:00Z', '2023-12-31 23:05'],
    ['America/New_York', '2024-01-01T12:00:00.123456789Z', '2024-01-01 07:00'],
  ])('in %s %s shows %s', (zone, text, shown) => {
    expect(inZone(zone, () => formatDateTime(text))).toBe(shown)
  })

  test.each(['abc', '', '2024-13-45T00:00:00Z'])('%j is returned unchanged', (text) => {
    expect(formatDateTime(text)).toBe(text)
  })
})

describe('formatYuan', () => {
  test.each([
    [1234560, '12,345.60'],
    [99999, '999.99'],
    [100000, '1,000.00'],
    [100000000000, '1,000,000,000.00'],
    [0, '0.00'],
    [-3784, '-37.84'],
    [-12345678, '-123,456.78'],
  ])('%s fen reads %s', (fen, text) => {
    expect(formatYuan(fen)).toBe(text)
  })
})

describe('toLocalRfc3339', () => {
  test.each([
    ['Asia/Shanghai', [2024, 4, 1, 12, 30, 5], '2024-05-01T12:30:05+08:00'],
    ['UTC', [2024, 4, 1, 12, 30, 5], '2024-05-01T12:30:05+00:00'],
    ['America/St_Johns', [2024, 0, 15, 9, 0, 0], '2024-01-15T09:00:00-03:30'],
    ['America/New_York', [2024, 6, 1, 8, 0, 0], '2024-07-01T08:00:00-04:00'],
    ['America/New_York', [2024, 0, 1, 8, 0, 0], '2024-01-01T08:00:00-05:00'],
    ['Europe/Berlin', [2024, 2, 31, 1, 59, 59], '2024-03-31T01:59:59+01:00'],
    ['Europe/Berlin', [2024, 2, 31, 3, 0, 0], '2024-03-31T03:00:00+02:00'],
  ])('in %s the wall time %j is %s', (zone, fields, text) => {
    expect(inZone(zone, () => toLocalRfc3339(new Date(...fields)))).toBe(text)
  })

  test('drops the fraction of a second', () => {
    const text = inZone('UTC', () => toLocalRfc3339(new Date(Date.UTC(2024, 4, 1, 0, 0, 1, 999))))
    expect(text).toBe('2024-05-01T00:00:01+00:00')
  })

  test('a time field value round-trips as local wall time with seconds 00', () => {
    const text = inZone('Asia/Shanghai', () => toLocalRfc3339(new Date('2024-05-01T12:30')))
    expect(text).toBe('2024-05-01T12:30:00+08:00')
  })
})

test('typeLabels names exactly the two types', () => {
  expect(typeLabels.income).toBe('收入')
  expect(typeLabels.expense).toBe('支出')
  expect(typeLabels.toString).toBeUndefined()
  expect(typeLabels.Income).toBeUndefined()
})
