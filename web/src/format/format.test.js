import { afterEach, describe, expect, test } from 'vitest'
import {
  MAX_AMOUNT_FEN,
  fenToYuan,
  formatDateTime,
  formatYuan,
  parseAmount,
  parseAmountBound,
  parsePageNumber,
  signedMoney,
  toLocalRfc3339,
  typeLabels,
} from './format'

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

describe('parseAmount', () => {
  test.each([
    ['12.30', 1230],
    ['12.3', 1230],
    ['12.', 1200],
    ['.5', 50],
    ['  7.05 ', 705],
    ['007', 700],
    ['0.01', 1],
    ['12,345.60', 1234560],
    ['1,000,000,000', MAX_AMOUNT_FEN],
    ['1000000000.00', MAX_AMOUNT_FEN],
    // Floating point would give 1234567.8899999 and 28.499999 here.
    ['12345.67', 1234567],
    ['0.29', 29],
    // As Chinese keyboards type them.
    ['１２．５', 1250],
    ['１２。５', 1250],
    ['￥8', 800],
    ['¥ 12', 1200],
    ['１，２３４．５６', 123456],
    ['\u3000３\u3000', 300],
  ])('%j is %s fen', (text, fen) => {
    expect(parseAmount(text)).toEqual({ fen })
  })

  const NOT_PLAIN = '金额只能填写数字，例如 12.50'
  test.each([
    ['', '请输入金额'],
    ['   ', '请输入金额'],
    [null, '请输入金额'],
    ['0', '金额必须大于 0'],
    ['0.00', '金额必须大于 0'],
    ['-5', '金额必须大于 0'],
    ['-0.5', '金额必须大于 0'],
    ['12.345', '金额最多两位小数'],
    ['0.004', '金额最多两位小数'],
    ['1000000000.01', '金额不能超过 1,000,000,000 元'],
    ['1000000001', '金额不能超过 1,000,000,000 元'],
    ['99999999999999999999', '金额不能超过 1,000,000,000 元'],
    ['1e20', NOT_PLAIN],
    ['12abc', NOT_PLAIN],
    ['12¥', NOT_PLAIN],
    ['￥￥8', NOT_PLAIN],
    ['－５', '金额必须大于 0'],
    ['+5', NOT_PLAIN],
    ['12,50', NOT_PLAIN],
    ['1,2345', NOT_PLAIN],
    ['.', NOT_PLAIN],
    ['1.2.3', NOT_PLAIN],
    ['１２ａ', NOT_PLAIN],
    ['Infinity', NOT_PLAIN],
    ['0x10', NOT_PLAIN],
  ])('%j: %s', (text, error) => {
    expect(parseAmount(text)).toEqual({ error })
  })
})

describe('parseAmountBound', () => {
  test.each([
    ['', { fen: null }],
    ['  ', { fen: null }],
    ['0', { fen: 0 }],
    ['0.00', { fen: 0 }],
    ['12.5', { fen: 1250 }],
    ['1,000', { fen: 100000 }],
    ['-1', { error: '金额不能为负数' }],
    ['－1', { error: '金额不能为负数' }],
    ['￥０', { fen: 0 }],
    ['１２．５', { fen: 1250 }],
    ['12.345', { error: '金额最多两位小数' }],
    ['abc', { error: '金额只能填写数字，例如 12.50' }],
    ['1000000000.01', { error: '金额不能超过 1,000,000,000 元' }],
  ])('%j gives %j', (text, result) => {
    expect(parseAmountBound(text)).toEqual(result)
  })
})

describe('parsePageNumber', () => {
  test.each([
    ['3', 3],
    [' ３ ', 3],
    ['１２', 12],
    ['', null],
    ['2.5', null],
    ['-1', null],
    ['x', null],
  ])('%j reads %j', (text, n) => {
    expect(parsePageNumber(text)).toBe(n)
  })
})

describe('signedMoney', () => {
  test.each([
    [-4250, '-¥42.50'],
    [496216, '+¥4,962.16'],
    [0, '¥0.00'],
  ])('%s fen reads %s', (fen, text) => {
    expect(signedMoney(fen)).toBe(text)
  })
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
