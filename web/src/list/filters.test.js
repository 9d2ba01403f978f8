import { describe, expect, test } from 'vitest'
import { exportCsvUrl } from '../api'
import { appliedFilter, appliedPage, filterParams, filterQuery, queryKey } from './filters'

const typed = (changes) => ({
  type: '',
  category_id: '',
  start: '',
  end: '',
  q: '',
  min: '',
  max: '',
  ...changes,
})

describe('filterParams', () => {
  test.each([
    [{}, {}, null],
    [
      { type: 'expense', category_id: '3', start: '2024-05-01', q: '  午饭 ', min: '0', max: '1,200.5' },
      {
        type: 'expense',
        category_id: '3',
        start: '2024-05-01',
        q: '午饭',
        min_amount: 0,
        max_amount: 120050,
      },
      null,
    ],
    [{ min: '12.345', max: '20' }, { max_amount: 2000 }, '最小金额最多两位小数'],
    [{ min: '1', max: '-2' }, { min_amount: 100 }, '最大金额不能为负数'],
    [{ min: '30', max: '20' }, { min_amount: 3000, max_amount: 2000 }, '最小金额不能大于最大金额'],
    [{ max: '1000000001' }, {}, '最大金额不能超过 1,000,000,000 元'],
    [{ min: '１２．５', max: '￥２０' }, { min_amount: 1250, max_amount: 2000 }, null],
    [
      { start: '2024-06-01', end: '2024-05-31', min: '30', max: '20' },
      { start: '2024-06-01', end: '2024-05-31', min_amount: 3000, max_amount: 2000 },
      '开始日期晚于结束日期',
    ],
    [{ start: '2024-05-31', end: '2024-05-31' }, { start: '2024-05-31', end: '2024-05-31' }, null],
  ])('%j', (changes, set, error) => {
    const { params, error: wrong } = filterParams(typed(changes))
    expect(wrong).toBe(error)
    const setParams = Object.fromEntries(Object.entries(params).filter(([, v]) => v !== '' && v !== null))
    expect(setParams).toEqual(set)
  })

  test('the download leaves out an amount not yet readable', () => {
    const { params } = filterParams(typed({ type: 'income', q: '工资', min: '10', max: 'x' }))
    const query = (url) => new URL(url, 'http://host').search
    expect(query(exportCsvUrl(params))).toBe('?type=income&q=%E5%B7%A5%E8%B5%84&min_amount=1000')
  })
})

describe('the address query', () => {
  test('filters and page survive the round trip; blanks and page 1 are left out', () => {
    const filter = typed({ type: 'income', min: '0', q: 'a b' })
    expect(filterQuery(filter, 1)).toEqual({ type: 'income', q: 'a b', min: '0' })
    const query = filterQuery(filter, 3)
    expect(appliedFilter(query)).toEqual(filter)
    expect(appliedPage(query)).toBe(3)
  })

  test.each([
    [{}, 1],
    [{ page: '0' }, 1],
    [{ page: 'x' }, 1],
    [{ page: ['4', '5'] }, 4],
  ])('page of %j is %i', (query, page) => {
    expect(appliedPage(query)).toBe(page)
  })

  test('a repeated or foreign member reads as its first text; the key ignores what is not a filter', () => {
    expect(appliedFilter({ type: ['income', 'expense'], start: 5 })).toEqual(typed({ type: 'income' }))
    expect(queryKey({ type: 'income', page: '1', other: 'x' })).toBe(queryKey({ type: 'income' }))
  })
})
