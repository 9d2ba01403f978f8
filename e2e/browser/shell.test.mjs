import assert from 'node:assert/strict'
import { test } from 'node:test'
import { api, apiRequests, eventually, openBrowser, startApp } from './helpers.mjs'

const activeLinks = (page) => page.locator('.top-nav a.router-link-active').allTextContents()

test('the shell routes by fragment and has no fallback', async (t) => {
  const base = await startApp(t)
  const page = await openBrowser(t)
  const requests = apiRequests(page)

  await page.goto(base)
  await eventually(() => page.url(), `${base}/#/`)
  assert.deepEqual(await page.locator('.top-nav a').allTextContents(), ['流水账本', '统计图', '分类管理', '记一笔'])
  assert.deepEqual(
    await page.locator('.top-nav a').evaluateAll((as) => as.map((a) => a.getAttribute('href'))),
    ['#/', '#/statistics', '#/categories', '#/edit'],
  )
  await eventually(() => page.locator('h2').textContent(), '流水账本')
  assert.deepEqual(await activeLinks(page), ['流水账本'])
  assert.equal(await page.locator('.top-nav a.router-link-active').getAttribute('aria-current'), 'page')

  // Clicking the shown route's link loads nothing again.
  await eventually(() => requests.length, 2)
  await page.getByRole('link', { name: '流水账本' }).click()
  await page.waitForTimeout(300)
  assert.equal(requests.length, 2)

  await page.goto(`${base}/#/edit?id=1`)
  await eventually(() => activeLinks(page), ['记一笔'])

  await page.goto(`${base}/#/nowhere`)
  await eventually(() => page.locator('.card').count(), 0)
  assert.equal(await page.locator('.top-nav').count(), 1)
  assert.deepEqual(await activeLinks(page), [])
})

test('first render of the list view after navigation (timings printed)', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const cat = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  for (let i = 0; i < 40; i++) {
    await client.post('/api/transactions', {
      type: 'expense',
      amount: 100 + i,
      category_id: cat.id,
      note: `第 ${i} 笔`,
      happened_at: '2024-05-01T12:00:00+08:00',
    })
  }
  const page = await openBrowser(t)
  // Stamps the moment the first entry row is in the table.
  await page.addInitScript(() => {
    new MutationObserver((_, observer) => {
      if (document.querySelector('tbody tr td + td')) {
        window.__rowsAt = performance.now()
        observer.disconnect()
      }
    }).observe(document, { childList: true, subtree: true })
  })
  const runs = []
  for (let i = 0; i < 5; i++) {
    await page.goto(`${base}/?run=${i}#/`)
    await eventually(() => page.evaluate(() => typeof window.__rowsAt), 'number')
    runs.push(
      await page.evaluate(() => {
        const nav = performance.getEntriesByType('navigation')[0]
        return {
          domContentLoaded: nav.domContentLoadedEventEnd,
          load: nav.loadEventEnd,
          rows: window.__rowsAt,
        }
      }),
    )
  }
  const median = (key) => runs.map((r) => r[key]).sort((a, b) => a - b)[Math.floor(runs.length / 2)]
  t.diagnostic(
    `list view after navigation, median of ${runs.length} (ms): DOMContentLoaded ${median('domContentLoaded').toFixed(1)}, ` +
      `load ${median('load').toFixed(1)}, 15 rows drawn ${median('rows').toFixed(1)}`,
  )
  console.log(`# ${JSON.stringify(runs.map((r) => Math.round(r.rows)))}`)
})
