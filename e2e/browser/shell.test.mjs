import assert from 'node:assert/strict'
import { test } from 'node:test'
import { apiRequests, eventually, openBrowser, startApp } from './helpers.mjs'

const activeLinks = (page) => page.locator('.top-nav a.router-link-active').allTextContents()

test('the shell routes by fragment and has no fallback', async (t) => {
  const base = await startApp(t)
  const page = await openBrowser(t)
  const requests = apiRequests(page)

  await page.goto(base)
  await eventually(() => page.url(), `${base}/#/`)
  assert.deepEqual(await page.locator('.top-nav a').allTextContents(), [
    '本月',
    '流水账本',
    '账户',
    '统计图',
    '预算',
    '周期',
    '分类管理',
    '数据',
    '记一笔',
  ])
  assert.deepEqual(
    await page.locator('.top-nav a').evaluateAll((as) => as.map((a) => a.getAttribute('href'))),
    ['#/home', '#/', '#/accounts', '#/statistics', '#/budgets', '#/recurring', '#/categories', '#/import', '#/edit'],
  )
  await eventually(() => page.locator('h2').textContent(), '流水账本')
  assert.deepEqual(await activeLinks(page), ['流水账本'])
  assert.equal(await page.locator('.top-nav a.router-link-active').getAttribute('aria-current'), 'page')

  // The bare address first asked whether the book has entries (it has
  // none: the list); clicking the shown route's link loads nothing again.
  await eventually(() => requests.length, 4)
  assert.equal(requests[0], 'GET /api/statistics/summary')
  await page.getByRole('link', { name: '流水账本' }).click()
  await page.waitForTimeout(300)
  assert.equal(requests.length, 4)

  await page.goto(`${base}/#/edit?id=1`)
  await eventually(() => activeLinks(page), ['记一笔'])

  await page.goto(`${base}/#/nowhere`)
  await eventually(() => page.locator('.card').count(), 0)
  assert.equal(await page.locator('.top-nav').count(), 1)
  assert.deepEqual(await activeLinks(page), [])
})
