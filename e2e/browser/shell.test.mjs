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
  assert.deepEqual(await page.locator('.top-nav a').allTextContents(), [
    '流水账本',
    '统计图',
    '分类管理',
    '导入',
    '记一笔',
  ])
  assert.deepEqual(
    await page.locator('.top-nav a').evaluateAll((as) => as.map((a) => a.getAttribute('href'))),
    ['#/', '#/statistics', '#/categories', '#/import', '#/edit'],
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
  // In-page navigation: from the statistics view back to the list.
  const inPage = []
  for (let i = 0; i < 5; i++) {
    await page.getByRole('link', { name: '统计图' }).click()
    await eventually(() => page.locator('h2').textContent(), '统计图')
    inPage.push(
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const t0 = performance.now()
            new MutationObserver((_, observer) => {
              if (document.querySelector('tbody tr td + td')) {
                observer.disconnect()
                resolve(performance.now() - t0)
              }
            }).observe(document, { childList: true, subtree: true })
            document.querySelector('.top-nav a[href="#/"]').click()
          }),
      ),
    )
  }
  const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)]
  const ms = (values) => median(values).toFixed(1)
  t.diagnostic(
    `list view, page load, median of ${runs.length} (ms): DOMContentLoaded ${ms(runs.map((r) => r.domContentLoaded))}, ` +
      `load ${ms(runs.map((r) => r.load))}, 15 rows drawn ${ms(runs.map((r) => r.rows))}`,
  )
  t.diagnostic(`list view, link click to 15 rows drawn, median of ${inPage.length} (ms): ${ms(inPage)}`)
})
