import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import {
  RequestError,
  buildQuery,
  createCategory,
  deleteTxn,
  exportCsvUrl,
  request,
  transaction,
  transactions,
  updateCategory,
} from './index'

let fetchMock

beforeEach(() => {
  fetchMock = vi.fn()
  vi.stubGlobal('fetch', fetchMock)
})

afterEach(() => {
  vi.unstubAllGlobals()
})

function answer(status, body, { statusText = '', type = 'application/json; charset=utf-8' } = {}) {
  const headers = type ? { 'Content-Type': type } : {}
  fetchMock.mockResolvedValueOnce(new Response(body, { status, statusText, headers }))
}

async function failure(promise) {
  try {
    await promise
  } catch (e) {
    return e
  }
  throw new Error('the call did not fail')
}

describe('buildQuery', () => {
  test.each([
    [{}, ''],
    [{ type: '', start: null, end: undefined }, ''],
    [{ page: 0 }, '?page=0'],
    [{ flag: false }, '?flag=false'],
    [
      { page: 1, size: 15, type: '', category_id: 3, start: '2024-05-01', end: '' },
      '?page=1&size=15&category_id=3&start=2024-05-01',
    ],
    [{ type: 'a b&c=d' }, '?type=a+b%26c%3Dd'],
    [{ type: '餐饮' }, '?type=%E9%A4%90%E9%A5%AE'],
  ])('%j gives %j', (params, query) => {
    expect(buildQuery(params)).toBe(query)
  })

  test('exportCsvUrl sends nothing and carries only the set filters', () => {
    expect(exportCsvUrl({ type: 'income', category_id: '', start: '', end: '2024-05-31' })).toBe(
      '/api/export/csv?type=income&end=2024-05-31',
    )
    expect(exportCsvUrl({})).toBe('/api/export/csv')
    expect(fetchMock).not.toHaveBeenCalled()
  })
})

describe('request', () => {
  test('sends JSON content type on every method, body as given', async () => {
    answer(201, '{"id":4,"name":"餐饮"}\n')
    await expect(createCategory({ name: '餐饮', type: 'expense' })).resolves.toEqual({
      id: 4,
      name: '餐饮',
    })
    answer(204, null, { type: null })
    await deleteTxn(9)
    expect(fetchMock.mock.calls).toEqual([
      [
        '/api/categories',
        {
          method: 'POST',
          body: '{"name":"餐饮","type":"expense"}',
          headers: { 'Content-Type': 'application/json' },
        },
      ],
      [
        '/api/transactions/9',
        { method: 'DELETE', body: undefined, headers: { 'Content-Type': 'application/json' } },
      ],
    ])
  })

  test('204 completes with null without reading the body', async () => {
    answer(204, null, { type: 'application/json' })
    await expect(request('/categories/3', { method: 'DELETE' })).resolves.toBeNull()
  })

  test('an error body gives its message and the status', async () => {
    answer(409, '{"error":"分类下存在流水引用，禁止删除 (引用流水 3 条)"}\n', {
      statusText: 'Conflict',
    })
    const e = await failure(request('/categories/3', { method: 'DELETE' }))
    expect(e).toBeInstanceOf(RequestError)
    expect(e.message).toBe('分类下存在流水引用，禁止删除 (引用流水 3 条)')
    expect(e.status).toBe(409)
  })

  test.each([
    ['a non-JSON body', '404 page not found\n', 'text/plain; charset=utf-8'],
    ['an empty error member', '{"error":""}', 'application/json'],
    ['JSON without error', '[1,2]', 'application/json'],
    ['an empty body', '', null],
  ])('%s falls back to the status text', async (_, body, type) => {
    answer(404, body, { statusText: 'Not Found', type })
    const e = await failure(request('/nowhere'))
    expect(e.message).toBe('Not Found')
    expect(e.status).toBe(404)
  })

  test('a success that is not JSON completes with the response unread', async () => {
    answer(200, 'a,b\n', { type: 'text/csv; charset=utf-8' })
    const res = await request('/export/csv')
    expect(res).toBeInstanceOf(Response)
    expect(res.bodyUsed).toBe(false)
  })

  test('a network failure passes through', async () => {
    fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'))
    await expect(transactions({ page: 1 })).rejects.toThrow('Failed to fetch')
  })

  test('paths carry the query and keep an id in one segment', async () => {
    answer(200, '{"items":[],"total":0}')
    answer(200, '{"id":12}')
    answer(200, '{"id":12}')
    await transactions({ page: 2, size: 15, type: 'income', category_id: '' })
    await transaction('12')
    await updateCategory('a/b', {})
    expect(fetchMock.mock.calls.map((c) => c[0])).toEqual([
      '/api/transactions?page=2&size=15&type=income',
      '/api/transactions/12',
      '/api/categories/a%2Fb',
    ])
  })
})
