// @vitest-environment happy-dom
import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { nextTick } from 'vue'
import { mountView, stubApi } from '../testing/mountView'
import { ACCOUNTS } from '../testing/accounts'
import TransactionFormView from './TransactionFormView.vue'

const CATEGORIES = [{ id: 7, name: '餐饮', type: 'expense', icon: '' }]

// The API with these accounts; gives the bodies of the entries created.
function serve(accounts) {
  const created = []
  stubApi((url, { method, body }) => {
    if (method === 'POST') {
      created.push(JSON.parse(body))
      return { body: { id: 1 }, status: 201 }
    }
    return { body: url.startsWith('/api/accounts') ? accounts : CATEGORIES }
  })
  return created
}

async function typeAndSave(view, amount) {
  const field = view.el.querySelector('#txn-amount')
  field.value = amount
  field.dispatchEvent(new Event('input'))
  view.el.querySelector('form').dispatchEvent(new Event('submit'))
}

let view
beforeEach(() => localStorage.clear())
afterEach(() => {
  view?.unmount()
  vi.unstubAllGlobals()
})

test('without accounts the form has no picker and sends no account', async () => {
  const created = serve([])
  view = mountView(TransactionFormView)
  await vi.waitFor(() => expect(view.el.querySelector('#txn-category').value).toBe('7'))
  await nextTick()
  expect(view.el.querySelector('#txn-account')).toBeNull()
  await typeAndSave(view, '12')
  await vi.waitFor(() => expect(created.length).toBe(1))
  expect(Object.keys(created[0])).toEqual(['type', 'amount', 'category_id', 'note', 'happened_at'])
  await vi.waitFor(() => expect(view.el.querySelector('button[type=submit]').disabled).toBe(false))
  expect(localStorage.getItem('mavrel.lastAccount')).toBeNull()
})

test('the picker hides archived accounts, starts on the last one used and remembers the next', async () => {
  localStorage.setItem('mavrel.lastAccount', '2')
  const created = serve(ACCOUNTS)
  view = mountView(TransactionFormView)
  const picker = () => view.el.querySelector('#txn-account')
  await vi.waitFor(() => expect(picker()?.value).toBe('2'))
  expect([...picker().options].map((o) => o.textContent)).toEqual(['不指定', '现金', '招商银行', '信用卡'])
  await typeAndSave(view, '12')
  await vi.waitFor(() => expect(created.length).toBe(1))
  expect(created[0].account_id).toBe(2)
  await vi.waitFor(() => expect(view.el.querySelector('button[type=submit]').disabled).toBe(false))

  picker().value = ''
  picker().dispatchEvent(new Event('change'))
  await typeAndSave(view, '3')
  await vi.waitFor(() => expect(created.length).toBe(2))
  expect('account_id' in created[1]).toBe(false)
  await vi.waitFor(() => expect(localStorage.getItem('mavrel.lastAccount')).toBe('null'))
})
