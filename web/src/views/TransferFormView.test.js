// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from 'vitest'
import { mountViewAt, stubApi } from '../testing/mountView'
import { ACCOUNTS } from '../testing/accounts'
import TransferFormView from './TransferFormView.vue'

let view
afterEach(() => {
  view?.unmount()
  vi.unstubAllGlobals()
})

function set(selector, value) {
  const field = view.el.querySelector(selector)
  field.value = value
  field.dispatchEvent(new Event(field.tagName === 'SELECT' ? 'change' : 'input'))
}

test('还款 opens prefilled; the same account on both sides is refused before anything is sent', async () => {
  const sent = []
  stubApi((url, { method, body }) => {
    if (method === 'POST') {
      sent.push([url, JSON.parse(body)])
      return { body: { id: 9 }, status: 201 }
    }
    return { body: ACCOUNTS }
  })
  view = await mountViewAt(TransferFormView, '/transfer?to=3&amount=987.65')
  await vi.waitFor(() => expect(view.el.querySelector('#transfer-to').value).toBe('3'))
  // From the first account that is not a card; the archived one is not offered.
  expect(view.el.querySelector('#transfer-from').value).toBe('1')
  expect(view.el.querySelector('#transfer-amount').value).toBe('987.65')
  expect([...view.el.querySelectorAll('#transfer-from option')].map((o) => o.textContent)).toEqual([
    '请选择',
    '现金',
    '招商银行（银行卡）',
    '信用卡',
  ])

  set('#transfer-from', '3')
  view.el.querySelector('form').dispatchEvent(new Event('submit'))
  await vi.waitFor(() =>
    expect(view.el.querySelector('.error')?.textContent).toBe('转出和转入不能是同一个账户'),
  )
  expect(view.el.querySelector('#transfer-to').getAttribute('aria-invalid')).toBe('true')

  set('#transfer-from', '2')
  set('#transfer-fee', '1.5')
  set('#transfer-note', '四月账单')
  view.el.querySelector('form').dispatchEvent(new Event('submit'))
  await vi.waitFor(() => expect(sent.length).toBe(1))
  const [url, body] = sent[0]
  expect(url).toBe('/api/transfers')
  expect(body).toMatchObject({
    from_account_id: 2,
    to_account_id: 3,
    amount: 98765,
    fee: 150,
    note: '四月账单',
  })
  expect(body.happened_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:00[+-]\d\d:\d\d$/)
})
