import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { importQuery, previewImport, runImport } from './index'

describe('importQuery', () => {
  test.each([
    [{}, ''],
    [{ createCategories: false, skipDuplicates: true }, '?create_categories=0&skip_duplicates=1'],
    [
      {
        map: [
          ['餐饮:外卖', 3],
          ['交通', '7'],
        ],
      },
      '?map=%E9%A4%90%E9%A5%AE%3A%E5%A4%96%E5%8D%96%3A3&map=%E4%BA%A4%E9%80%9A%3A7',
    ],
    [
      {
        map: [
          ['转账', 4, 'income'],
          ['转账', 9, 'expense'],
        ],
      },
      '?map_income=%E8%BD%AC%E8%B4%A6%3A4&map_expense=%E8%BD%AC%E8%B4%A6%3A9',
    ],
    [{ columns: ['time', '-', 'amount'] }, '?columns=time%2C-%2Camount'],
    [
      {
        accountMap: [
          ['零钱', 2],
          ['招商:信用卡', '5'],
        ],
      },
      '?account_map=%E9%9B%B6%E9%92%B1%3A2&account_map=%E6%8B%9B%E5%95%86%3A%E4%BF%A1%E7%94%A8%E5%8D%A1%3A5',
    ],
  ])('%j', (choices, query) => {
    expect(importQuery(choices)).toBe(query)
  })
})

describe('import requests', () => {
  let fetchMock
  beforeEach(() => {
    fetchMock = vi.fn(
      async () =>
        new Response('{"entries_created":1}', {
          status: 200,
          headers: { 'Content-Type': 'application/json; charset=utf-8' },
        }),
    )
    vi.stubGlobal('fetch', fetchMock)
  })
  afterEach(() => vi.unstubAllGlobals())

  test.each([
    [previewImport, '/api/import/preview?skip_duplicates=0'],
    [runImport, '/api/import?skip_duplicates=0'],
  ])('%o sends the text as CSV', async (send, url) => {
    expect(await send('a,b\n', { skipDuplicates: false })).toEqual({ entries_created: 1 })
    const [calledUrl, init] = fetchMock.mock.calls[0]
    expect(calledUrl).toBe(url)
    expect(init.method).toBe('POST')
    expect(init.body).toBe('a,b\n')
    expect(init.headers['Content-Type']).toBe('text/csv; charset=utf-8')
  })
})
