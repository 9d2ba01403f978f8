// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest'
import { mountView, stubApi } from '../testing/mountView'
import RecurringView from './RecurringView.vue'

const cats = [
  { id: 5, name: '居住', type: 'expense', icon: '', parent_id: null },
  { id: 9, name: '工资', type: 'income', icon: '', parent_id: null },
]
const rule = (id, fields) => ({
  id,
  type: 'expense',
  amount: 350000,
  category_id: 5,
  account_id: null,
  note: '',
  end_date: null,
  count: null,
  mode: 'auto',
  ...fields,
})
const rules = [
  rule(1, { start_date: '2024-01-15', every: 1, unit: 'month', note: '房租' }),
  rule(2, { start_date: '2024-01-10', every: 3, unit: 'month', count: 8, mode: 'confirm', time: '18:30' }),
  rule(3, {
    type: 'income',
    category_id: 9,
    start_date: '2024-03-01',
    every: 1,
    unit: 'year',
    end_date: '2030-03-01',
  }),
]
const electricity = {
  rule_id: 2,
  date: '2024-04-10',
  type: 'expense',
  amount: 12000,
  category_id: 5,
  account_id: null,
  note: '电费',
}

let view
afterEach(() => {
  view?.unmount()
  vi.unstubAllGlobals()
})

function open() {
  const fetchMock = stubApi((url, init) => {
    if (init.method === 'POST' && url === '/api/recurring')
      return { body: { ...rules[0], id: 4, written: 3 } }
    if (init.method !== 'GET') return { body: {} }
    if (url === '/api/recurring') return { body: rules }
    if (url === '/api/recurring/pending') return { body: [electricity] }
    if (url.startsWith('/api/recurring/upcoming')) return { body: [] }
    if (url === '/api/categories') return { body: cats }
    if (url === '/api/accounts')
      return {
        body: [
          { id: 3, name: '工资卡', archived: false },
          { id: 4, name: '旧卡', archived: true },
        ],
      }
    return { body: [] }
  })
  view = mountView(RecurringView)
  return {
    sent: () =>
      fetchMock.mock.calls
        .filter(([, init]) => init.method !== 'GET')
        .map(([url, init]) => [init.method, url, init.body ? JSON.parse(init.body) : null]),
    asked: () => fetchMock.mock.calls.map(([url]) => url),
  }
}

const texts = (selector) =>
  [...view.el.querySelectorAll(selector)].map((e) => e.textContent.trim().replace(/\s+/g, ' '))
const button = (name, within = view.el) =>
  [...within.querySelectorAll('button')].find((b) => b.textContent.trim() === name)
function type(el, value) {
  el.value = value
  el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input'))
}

test('rules read in words with their ends; the coming 30 days are asked for', async () => {
  const { asked } = open()
  await vi.waitFor(() =>
    expect(texts('.rules td.repeat')).toEqual([
      '每月 15 日自 2024-01-15，不结束',
      '每季度 10 日自 2024-01-10，共 8 次',
      '每年 3 月 1 日自 2024-03-01，至 2030-03-01',
    ]),
  )
  expect(asked()).toContain('/api/recurring/upcoming?days=30')
})

describe('a pending occurrence', () => {
  test.each([
    ['confirmed as it is', '120.00', '确认', 'confirm', null],
    ['confirmed with the amount of this bill', '98.30', '确认', 'confirm', { amount: 9830 }],
    ['skipped', '98.30', '跳过', 'skip', null],
  ])('%s', async (_, amount, name, action, body) => {
    const { sent } = open()
    const field = await vi.waitFor(() => {
      const f = view.el.querySelector('.occurrences input')
      expect(f.value).toBe('120.00')
      return f
    })
    type(field, amount)
    button(name, field.closest('li')).click()
    await vi.waitFor(() =>
      expect(sent()).toEqual([['POST', `/api/recurring/pending/2/2024-04-10/${action}`, body]]),
    )
  })
})

describe('the rule form', () => {
  async function newRule() {
    const api = open()
    await vi.waitFor(() => expect(texts('.rules td.repeat')).toHaveLength(3))
    button('＋ 新建规则').click()
    const form = await vi.waitFor(() => {
      const f = view.el.querySelector('.rule-form')
      expect(f).not.toBeNull()
      return f
    })
    return { ...api, form }
  }
  const field = (form, label) => {
    const tag = [...form.querySelectorAll('label')].find((l) => l.textContent.trim() === label)
    return tag && form.querySelector(`#${tag.htmlFor}`)
  }

  test('a quarterly rule for 8 times on an account, held for confirmation', async () => {
    const { form, sent } = await newRule()
    const account = field(form, '账户')
    expect([...account.options].map((o) => o.textContent)).toEqual(['不指定', '工资卡'])
    type(account, '3')
    type(field(form, '金额（元）'), '1,200')
    type(field(form, '开始日期'), '2024-01-31')
    type(field(form, '重复'), 'quarterly')
    type(field(form, '结束'), 'count')
    await vi.waitFor(() => expect(field(form, '次数')).toBeTruthy())
    type(field(form, '次数'), '8')
    form.querySelector('input[value=confirm]').click()
    await vi.waitFor(() => expect(form.textContent).toContain('每季度 31 日，共 8 次'))
    form.dispatchEvent(new Event('submit'))
    await vi.waitFor(() =>
      expect(sent()).toEqual([
        [
          'POST',
          '/api/recurring',
          {
            type: 'expense',
            amount: 120000,
            category_id: 5,
            account_id: 3,
            note: '',
            start_date: '2024-01-31',
            every: 3,
            unit: 'month',
            end_date: null,
            count: 8,
            mode: 'confirm',
          },
        ],
      ]),
    )
  })

  test.each([
    ['an interval beyond a year of days', { 重复: 'custom', 每隔: '367' }, '间隔必须是 1 到 366 之间的整数'],
    ['an end before the start', { 结束: 'date', 结束日期: '2023-12-31' }, '结束日期不能早于开始日期'],
    ['no count', { 结束: 'count', 次数: '0' }, '次数必须是大于 0 的整数'],
  ])('%s is refused before sending', async (_, fields, message) => {
    const { form, sent } = await newRule()
    type(field(form, '金额（元）'), '10')
    type(field(form, '开始日期'), '2024-01-01')
    for (const [label, value] of Object.entries(fields)) {
      await vi.waitFor(() => expect(field(form, label)).toBeTruthy())
      type(field(form, label), value)
    }
    form.dispatchEvent(new Event('submit'))
    await vi.waitFor(() => expect(texts('.rule-form .error')).toEqual([message]))
    expect(sent()).toEqual([])
  })

  test('a rule opened for a change is sent back as it was', async () => {
    const { sent } = open()
    await vi.waitFor(() => expect(texts('.rules td.repeat')).toHaveLength(3))
    for (const r of rules) {
      view.el.querySelector(`button[aria-label="修改${texts('.rules td.repeat b')[r.id - 1]}的规则"]`).click()
      const form = await vi.waitFor(() => {
        const f = view.el.querySelector('.rules .rule-form')
        expect(f?.querySelector('input').value).toBe('3500.00')
        return f
      })
      expect(form.querySelector('select').value).toBe(r.type)
      form.dispatchEvent(new Event('submit'))
      const { id, ...fields } = r
      await vi.waitFor(() => expect(sent().at(-1)).toEqual(['PUT', `/api/recurring/${id}`, fields]))
      await vi.waitFor(() => expect(view.el.querySelector('.rules .rule-form')).toBeNull())
    }
  })
})
