// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from 'vitest'
import { soFarRanges } from '../plans/months'
import { mountView, stubApi } from '../testing/mountView'
import HomeView from './HomeView.vue'

const cats = [
  { id: 1, name: '餐饮', type: 'expense', icon: '', parent_id: null },
  { id: 2, name: '工资', type: 'income', icon: '', parent_id: null },
]
const stat = (category_id, total_amount) => ({
  category_id,
  category_name: `分类${category_id}`,
  type: 'expense',
  total_amount,
  count: 1,
})
const overall = {
  category_id: null,
  name: '全部支出',
  budget: 300000,
  carried: 0,
  available: 300000,
  spent: 120000,
  remaining: 180000,
  share: 0.4,
  forecast: 250000,
  per_day_left: 9000,
}

let view
afterEach(() => {
  view?.unmount()
  vi.unstubAllGlobals()
})

function open(budgetRows) {
  const { current, previous } = soFarRanges(new Date())
  const fetchMock = stubApi((url) => {
    const at = new URL(url, 'http://x')
    if (at.pathname === '/api/statistics/summary') {
      const now = at.searchParams.get('start') === current.start
      return {
        body: now
          ? { income: 500000, expense: 120000, net: 380000, count: 9 }
          : { income: 0, expense: 4000, net: -4000, count: 1 },
      }
    }
    if (at.pathname === '/api/statistics/by_category')
      return { body: [1, 2, 3, 4, 5, 6, 7].map((id) => stat(id, id * 1000)) }
    if (at.pathname === '/api/budgets') return { body: budgetRows }
    if (at.pathname === '/api/transactions')
      return {
        body: {
          items: [
            {
              id: 3,
              type: 'income',
              amount: 500000,
              category_id: 2,
              note: '五月',
              happened_at: `${current.start}T09:00:00+08:00`,
            },
          ],
          total: 9,
        },
      }
    if (at.pathname === '/api/categories') return { body: cats }
    return { body: [] }
  })
  view = mountView(HomeView)
  return { asked: () => fetchMock.mock.calls.map(([url]) => url), current, previous }
}

const texts = (selector) =>
  [...view.el.querySelectorAll(selector)].map((e) => e.textContent.trim().replace(/\s+/g, ' '))

test('this month so far beside last month at the same day, the biggest five, the latest entries', async () => {
  const { asked, current, previous } = open([overall])
  await vi.waitFor(() =>
    expect(texts('.figure')).toEqual([
      '收入¥5,000.00上月同期 ¥0.00',
      '支出¥1,200.00上月同期 ¥40.00',
      '结余+¥3,800.00上月同期 -¥40.00',
    ]),
  )
  expect(asked()).toEqual(
    expect.arrayContaining([
      `/api/statistics/summary?start=${current.start}&end=${current.end}`,
      `/api/statistics/summary?start=${previous.start}&end=${previous.end}`,
      `/api/statistics/by_category?start=${current.start}&end=${current.end}&type=expense`,
      '/api/transactions?page=1&size=5',
    ]),
  )
  await vi.waitFor(() => expect(texts('.top .name')).toEqual(['分类7', '分类6', '分类5', '分类4', '分类3']))
  expect(texts('.top li .nowrap:not(.share)')).toEqual(['¥70.00', '¥60.00', '¥50.00', '¥40.00', '¥30.00'])
  // Shares of the ¥1,200.00 spent this month.
  expect(texts('.top .share')).toEqual(['6%', '5%', '4%', '3%', '3%'])
  expect(texts('.entries li')).toEqual([expect.stringMatching(/工资 · 五月\+ ¥5,000\.00$/)])
  expect(texts('.budget .name')).toEqual(['全部支出'])
})

test('no overall budget, no budget bar', async () => {
  open([{ ...overall, category_id: 1, name: '餐饮' }])
  await vi.waitFor(() => expect(texts('.entries li')).toHaveLength(1))
  await vi.waitFor(() => expect(texts('.top li')).toHaveLength(5))
  expect(view.el.querySelector('.budget')).toBeNull()
})
