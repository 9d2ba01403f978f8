// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest'
import { monthOf, shiftMonth } from '../plans/months'
import { mountView, stubApi } from '../testing/mountView'
import BudgetView from './BudgetView.vue'

const month = monthOf(new Date())
const lastMonth = shiftMonth(month, -1)
const cats = [
  { id: 5, name: '餐饮', type: 'expense', icon: '', parent_id: null },
  { id: 6, name: '交通', type: 'expense', icon: '', parent_id: null },
  { id: 9, name: '工资', type: 'income', icon: '', parent_id: null },
]
const row = (category_id, name, figures) => ({
  category_id,
  name,
  budget: 100000,
  carried: 0,
  share: null,
  per_day_left: 0,
  forecast: null,
  ...figures,
})

let view
afterEach(() => {
  view?.unmount()
  vi.unstubAllGlobals()
})

// Mounts the view over a book with these rows and settings; gives the
// requests other than GETs as [method, url, body].
function open(rows, settings) {
  const fetchMock = stubApi((url, init) => {
    if (init?.method !== 'GET') return { body: {} }
    if (url.startsWith('/api/budgets/settings')) return { body: settings }
    if (url.startsWith('/api/budgets')) return { body: rows }
    if (url.startsWith('/api/categories')) return { body: cats }
    return { body: [] }
  })
  view = mountView(BudgetView)
  return () =>
    fetchMock.mock.calls
      .filter(([, init]) => init.method !== 'GET')
      .map(([url, init]) => [init.method, url, init.body && JSON.parse(init.body)])
}

const text = (selector) => [...view.el.querySelectorAll(selector)].map((e) => e.textContent.trim())

describe('the bars', () => {
  test('overall first; an overspent bar is red and says by how much; a fast pace warns', async () => {
    open(
      [
        row(5, '餐饮', { available: 80000, spent: 90000, remaining: -10000, forecast: 180000 }),
        row(null, '全部支出', {
          available: 300000,
          spent: 120000,
          remaining: 180000,
          forecast: 310000,
          per_day_left: 12000,
        }),
        row(6, '交通', { available: 20000, carried: 5000, spent: 5000, remaining: 15000, forecast: 10000 }),
      ],
      [],
    )
    await vi.waitFor(() => expect(text('.budget .name')).toEqual(['全部支出', '餐饮', '交通']))
    const bars = [...view.el.querySelectorAll('.budget')]
    expect(bars.map((b) => b.classList.contains('over'))).toEqual([false, true, false])
    expect(bars.map((b) => b.querySelector('.fill').style.width)).toEqual(['40%', '100%', '25%'])
    expect(text('.budget .detail')[0]).toMatch(/剩余 ¥1,800\.00\s*每天可用 ¥120\.00/)
    expect(text('.budget .detail')[1]).toMatch(/^已超支 ¥100\.00$/)
    expect(text('.budget .detail')[2]).toMatch(/含结转 \+¥50\.00/)
    expect(text('.budget .warn')).toEqual([
      '按当前速度，月底将超支 ¥100.00',
      '按当前速度，月底将超支 ¥1,000.00',
    ])
  })
})

describe('setting budgets', () => {
  test('one row sets a category, all spending, or ends one with 0, from the month shown', async () => {
    const sent = open([], [])
    const [category, rollover] = view.el.querySelectorAll('form select')
    await vi.waitFor(() => expect(category.options.length).toBe(3))
    const amount = view.el.querySelector('form input')
    const submit = async (cat, yuan, roll) => {
      category.value = cat
      category.dispatchEvent(new Event('change'))
      amount.value = yuan
      amount.dispatchEvent(new Event('input'))
      rollover.value = roll
      rollover.dispatchEvent(new Event('change'))
      const before = sent().length
      view.el.querySelector('form').dispatchEvent(new Event('submit'))
      await vi.waitFor(() => expect(sent().length).toBe(before + 1))
      await vi.waitFor(() => expect(view.el.querySelector('form button[type=submit]').disabled).toBe(false))
    }
    // Only expense categories are offered.
    expect([...category.options].map((o) => o.textContent.trim())).toEqual(['全部支出', '餐饮', '交通'])
    await submit('5', '800', 'both')
    await submit('', '3,000.50', 'surplus')
    await submit('6', '0', 'none')
    expect(sent()).toEqual([
      ['PUT', '/api/budgets', { category_id: 5, amount: 80000, from_month: month, rollover: 'both' }],
      ['PUT', '/api/budgets', { category_id: null, amount: 300050, from_month: month, rollover: 'surplus' }],
      ['PUT', '/api/budgets', { category_id: 6, amount: 0, from_month: month, rollover: 'none' }],
    ])
    amount.value = ''
    amount.dispatchEvent(new Event('input'))
    view.el.querySelector('form').dispatchEvent(new Event('submit'))
    await vi.waitFor(() => expect(text('form .error')).toEqual(['请输入金额']))
    expect(sent()).toHaveLength(3)
  })

  test('沿用上月 copies last month’s budgets where this month has none', async () => {
    const sent = open(
      [],
      [
        { id: 1, category_id: null, amount: 300000, from_month: lastMonth, rollover: 'surplus' },
        { id: 2, category_id: 5, amount: 80000, from_month: lastMonth, rollover: 'both' },
        { id: 3, category_id: 5, amount: 0, from_month: month, rollover: 'none' },
      ],
    )
    const copy = await vi.waitFor(() => {
      const b = [...view.el.querySelectorAll('button')].find((x) => x.textContent.trim() === '沿用上月')
      expect(b.disabled).toBe(false)
      return b
    })
    copy.click()
    await vi.waitFor(() =>
      expect(sent()).toEqual([
        ['PUT', '/api/budgets', { category_id: 5, amount: 80000, from_month: month, rollover: 'both' }],
      ]),
    )
  })
})
