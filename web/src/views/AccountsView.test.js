// @vitest-environment happy-dom
import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { mountView, stubApi } from '../testing/mountView'
import { ACCOUNTS } from '../testing/accounts'
import AccountsView from './AccountsView.vue'

vi.mock('../charts/load', () => ({
  loadCharts: async () => ({
    init: (dom) => ({
      getDom: () => dom,
      on() {},
      getZr: () => ({ on() {} }),
      clear() {},
      setOption() {},
      resize() {},
      dispose() {},
    }),
  }),
}))

beforeEach(() => {
  if (!('ResizeObserver' in window)) {
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        disconnect() {}
      },
    )
  }
})

let view
afterEach(() => {
  view?.unmount()
  vi.unstubAllGlobals()
})

const texts = (el, selector) => [...el.querySelectorAll(selector)].map((n) => n.textContent.trim())

test('accounts stand under 资产 and 负债 with the totals; a card shows what it owes, never a negative', async () => {
  stubApi((url) => ({ body: url.startsWith('/api/accounts') ? ACCOUNTS : [] }))
  view = mountView(AccountsView)
  await vi.waitFor(() => expect(view.el.querySelectorAll('.account-list li').length).toBe(4))

  const [assets, liabilities] = view.el.querySelectorAll('section.group')
  expect(texts(assets, '.name')).toEqual(['现金', '招商银行', '旧钱包'])
  expect(texts(liabilities, '.name')).toEqual(['信用卡'])
  expect(texts(view.el, '.stat-box .v')).toEqual(['¥5,120.00', '¥1,234.56', '¥3,885.44'])
  const card = liabilities.querySelector('li')
  expect(card.querySelector('.balance').textContent.trim()).toBe('欠款 ¥1,234.56 · 可用 ¥8,765.44')
  expect(card.textContent).not.toMatch(/-\s*¥/)
  expect(card.querySelector('.statement').textContent).toBe('账单 04-06 至 05-05 · 应还 ¥987.65 · 05-25 到期')
  // 还款 opens a transfer to the card, prefilled with the statement.
  expect(card.querySelector('a[aria-label="还款到信用卡"]').getAttribute('href')).toBe(
    '/transfer?to=3&amount=987.65',
  )
  // Only the card has one.
  expect(view.el.querySelectorAll('a[aria-label^="还款到"]').length).toBe(1)
})

test('a ledger without accounts is offered the common ones, created in one click', async () => {
  let created = []
  const fetchMock = stubApi((url, { method, body }) => {
    if (method === 'POST') {
      created.push(JSON.parse(body))
      return { body: {}, status: 201 }
    }
    return {
      body: url.startsWith('/api/accounts') ? created.map((a, i) => ({ ...a, id: i + 1, balance: 0 })) : [],
    }
  })
  view = mountView(AccountsView)
  await vi.waitFor(() => expect(view.el.querySelector('.common-accounts button')).not.toBeNull())
  expect(created).toEqual([])
  view.el.querySelector('.common-accounts button').click()
  await vi.waitFor(() => expect(view.el.querySelectorAll('.account-list li').length).toBe(5))
  expect(created.map((a) => [a.name, a.kind])).toEqual([
    ['现金', 'cash'],
    ['银行卡', 'bank'],
    ['信用卡', 'credit'],
    ['支付宝', 'ewallet'],
    ['微信零钱', 'ewallet'],
  ])
  expect(
    fetchMock.mock.calls.filter(([, o]) => o?.method === 'POST').every(([url]) => url === '/api/accounts'),
  ).toBe(true)
})
