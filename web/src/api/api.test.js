import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import {
  RequestError,
  batchChange,
  buildQuery,
  connection,
  createCategory,
  deleteTxn,
  exportCsvUrl,
  monthly,
  request,
  transaction,
  transactions,
  updateCategory,
} from './index'
import { BAD_BODY, SERVER_FAULT } from './messages'
import { budgets, confirmOccurrence, setBudget, skipOccurrence } from './plans'

let fetchMock

beforeEach(() => {
  fetchMock = vi.fn()
  vi.stubGlobal('fetch', fetchMock)
})

afterEach(() => {
  connection.stop()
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
    ['a non-JSON body', 404, '404 page not found\n', 'text/plain; charset=utf-8', '请求的内容不存在'],
    ['an empty error member', 404, '{"error":""}', 'application/json', '请求的内容不存在'],
    ['JSON without error', 418, '[1,2]', 'application/json', '请求未成功（状态 418）'],
    ['an empty body', 403, '', null, '请求来源不被允许'],
    ['a reader message', 400, '{"error":"请求体解析失败: EOF"}', 'application/json', BAD_BODY],
    ['a 409 the server words', 409, '{"error":"分类已存在"}', 'application/json', '分类已存在'],
    ['a storage error', 500, '{"error":"no such table: x (1)"}', 'application/json', SERVER_FAULT],
    [
      'a full disk',
      500,
      '{"error":"database or disk is full (13)"}',
      'application/json',
      '磁盘已满，无法写入',
    ],
    [
      'a locked file',
      500,
      '{"error":"database is locked (5) (SQLITE_BUSY)"}',
      'application/json',
      '数据库正忙，请稍后重试',
    ],
    ['a 502 without body', 502, '', null, SERVER_FAULT],
  ])('%s gives its own text', async (_, status, body, type, text) => {
    answer(status, body, { statusText: 'Raw Status', type })
    const e = await failure(request('/nowhere'))
    expect(e).toBeInstanceOf(RequestError)
    expect([e.message, e.status]).toEqual([text, status])
  })

  test('a success that is not JSON completes with the response unread', async () => {
    answer(200, 'a,b\n', { type: 'text/csv; charset=utf-8' })
    const res = await request('/export/csv')
    expect(res).toBeInstanceOf(Response)
    expect(res.bodyUsed).toBe(false)
  })

  test('an unreachable server is said plainly and asked again', async () => {
    fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'))
    const e = await failure(transactions({ page: 1 }))
    expect([e.message, e.status]).toEqual(['无法连接 Mavrel，请确认程序仍在运行', 0])
    expect(connection.down.value).toBe(true)
  })

  test.each([
    ['a restore under way', '{"error":"正在恢复备份，请稍候"}', '正在恢复备份，请稍候', true],
    ['any other 503', '{"error":"overloaded"}', SERVER_FAULT, false],
  ])('a 503 for %s', async (_, body, text, waits) => {
    answer(503, body)
    const e = await failure(transactions({ page: 1 }))
    expect(e.message).toBe(text)
    expect(connection.down.value).toBe(waits)
  })

  test('a cut-off JSON answer is no raw parser text', async () => {
    answer(200, '{"items":[', {})
    const e = await failure(transactions({ page: 1 }))
    expect(e.message).toBe('Mavrel 的回答不完整，请重试')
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

describe('batchChange', () => {
  test.each([
    [
      'chosen rows',
      { ids: [3, 5], action: 'set_category', categoryId: '7' },
      { ids: [3, 5], action: 'set_category', category_id: 7 },
    ],
    [
      'every row the list matches, parameters as text and blanks left out',
      {
        filter: {
          type: 'expense',
          category_id: '',
          start: '2024-05-01',
          q: '',
          min_amount: 0,
          max_amount: null,
        },
        action: 'delete',
      },
      { filter: { type: 'expense', start: '2024-05-01', min_amount: '0' }, action: 'delete' },
    ],
  ])('%s', async (_, change, body) => {
    answer(200, '{"changed":2}')
    expect(await batchChange(change)).toEqual({ changed: 2 })
    const [url, init] = fetchMock.mock.calls[0]
    expect([url, init.method, JSON.parse(init.body)]).toEqual(['/api/transactions/batch', 'POST', body])
  })
})

describe('monthly', () => {
  const rows = '[{"month":"2024-05","income":0,"expense":50,"net":-50,"count":1}]'
  test.each([
    [{ 'X-Mavrel-Range-Clamped': '1' }, true],
    [{ 'X-Mavrel-Range-Clamped': '0' }, false],
    [{}, false],
  ])('headers %j: clamped is %s', async (headers, clamped) => {
    fetchMock.mockResolvedValueOnce(
      new Response(rows, { status: 200, headers: { 'Content-Type': 'application/json', ...headers } }),
    )
    await expect(monthly({ start: '', end: '2024-05-31' })).resolves.toEqual({
      months: [{ month: '2024-05', income: 0, expense: 50, net: -50, count: 1 }],
      clamped,
    })
    expect(fetchMock.mock.calls[0][0]).toBe('/api/statistics/monthly?end=2024-05-31')
  })
})

describe('plans', () => {
  test('a month, a budget set and the two decisions on an occurrence', async () => {
    for (let i = 0; i < 5; i++) answer(200, '{}')
    const due = { rule_id: 4, date: '2024-05-15' }
    await budgets('2024-05')
    await setBudget({ category_id: null, amount: 0, from_month: '2024-05', rollover: 'none' })
    await confirmOccurrence(due)
    await confirmOccurrence(due, 12345)
    await skipOccurrence(due)
    expect(fetchMock.mock.calls.map(([url, init]) => [init.method, url, init.body])).toEqual([
      ['GET', '/api/budgets?month=2024-05', undefined],
      ['PUT', '/api/budgets', '{"category_id":null,"amount":0,"from_month":"2024-05","rollover":"none"}'],
      ['POST', '/api/recurring/pending/4/2024-05-15/confirm', undefined],
      ['POST', '/api/recurring/pending/4/2024-05-15/confirm', '{"amount":12345}'],
      ['POST', '/api/recurring/pending/4/2024-05-15/skip', undefined],
    ])
  })
})
