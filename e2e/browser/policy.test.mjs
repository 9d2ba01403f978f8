// The page under its content security policy: no view, chart or tooltip
// does anything the policy refuses; and a damaged database file shows the
// restore advice.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { api, eventually, openBrowser, startApp } from './helpers.mjs'

test('no view breaks the content security policy', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '🍜' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income' })
  const now = new Date().toISOString()
  await client.post('/api/transactions', { type: 'expense', amount: 1250, category_id: food.id, note: '午饭', happened_at: now })
  await client.post('/api/transactions', { type: 'income', amount: 900000, category_id: pay.id, happened_at: now })

  const page = await openBrowser(t)
  const violations = []
  page.on('console', (m) => {
    if (/Content Security Policy/i.test(m.text())) violations.push(m.text())
  })
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) =>
      console.error(`Content Security Policy: ${e.violatedDirective} ${e.blockedURI}`),
    )
  })
  // A bare address would open the overview of this book with entries.
  const response = await page.goto(`${base}/#/`)
  assert.match(response.headers()['content-security-policy'], /frame-ancestors 'none'/)

  await eventually(() => page.locator('tbody tr').count(), 2)
  await page.goto(`${base}/#/statistics`)
  const canvas = page.locator('canvas').first()
  await canvas.waitFor()
  // Tooltips are markup with style attributes: move over every chart.
  for (const chart of await page.locator('canvas').all()) {
    const box = await chart.boundingBox()
    for (const [fx, fy] of [[0.5, 0.5], [0.3, 0.5], [0.5, 0.3], [0.7, 0.6]]) {
      await page.mouse.move(box.x + box.width * fx, box.y + box.height * fy)
      await page.waitForTimeout(50)
    }
  }
  await page.goto(`${base}/#/categories`)
  await eventually(() => page.locator('tbody tr').count(), 2)
  await page.goto(`${base}/#/edit`)
  await page.locator('#txn-amount').waitFor()
  await page.goto(`${base}/#/edit?id=1`)
  await page.waitForTimeout(300)
  assert.deepEqual(violations, [])
})
