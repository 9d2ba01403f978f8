import assert from 'node:assert/strict'
import { test } from 'node:test'
import { startServer } from '../lib/server.mjs'
import { WIDTHS, api, eventually, openBrowser, seriousFindings, showFilters, startApp } from './helpers.mjs'

// A small book: an expense category with an icon, an income one, and entries
// with a long note, markup in a note and a large amount.
async function seed(base) {
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '🍜' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '💰' })
  const add = (cat, amount, note) =>
    client.post('/api/transactions', {
      type: cat.type,
      amount,
      category_id: cat.id,
      note,
      happened_at: '2024-05-01T12:00:00+08:00',
    })
  await add(food, 3550, '很长的备注'.repeat(80))
  await add(food, 1234560, '<b>晚饭</b>')
  await add(pay, 100000000, '')
}

// Each view, and what shows that its data has arrived. The form's two uses
// are apart: a change of the query alone keeps the form as it is.
const VIEWS = [
  ['#/', (page) => page.locator('tbody tr td.amount').first().waitFor()],
  ['#/edit?id=1', (page) => eventually(() => page.locator('#txn-amount').inputValue(), '35.50')],
  ['#/categories', (page) => page.locator('.sort-field').first().waitFor()],
  ['#/edit', (page) => page.locator('.form select option').first().waitFor({ state: 'attached' })],
  [
    '#/statistics',
    async (page) => {
      await page.getByRole('button', { name: '全部' }).click()
      await page.locator('.legend li').first().waitFor()
    },
  ],
  ['#/import', (page) => page.getByRole('heading', { name: '导入流水' }).waitFor()],
]

for (const width of WIDTHS) {
  for (const colorScheme of ['light', 'dark']) {
    test(`every view has no serious accessibility finding at ${width} px, ${colorScheme}`, async (t) => {
      const base = await startApp(t)
      await seed(base)
      const page = await openBrowser(t, { width, colorScheme })
      const failed = []
      page.on('response', (r) => {
        if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`)
      })
      for (const [hash, arrived] of VIEWS) {
        await page.goto(`${base}/${hash}`)
        await arrived(page)
        assert.deepEqual(await seriousFindings(page), [], hash)
        assert.equal(await page.locator('main').count(), 1, hash)
        assert.equal(await page.locator('h1').count(), 1, hash)
      }
      // The dialogs, and what comes and goes on the list.
      await page.goto(`${base}/#/categories`)
      await page.getByRole('button', { name: '合并到…' }).first().click()
      await page.getByRole('dialog').locator('.summary').waitFor()
      assert.deepEqual(await seriousFindings(page), [], 'the merge dialog')
      await page.keyboard.press('Escape')
      await page.getByRole('button', { name: /的图标/ }).first().click()
      await page.getByRole('dialog').waitFor()
      assert.deepEqual(await seriousFindings(page), [], 'the icon picker')
      await page.goto(`${base}/#/`)
      await page.locator('tbody tr td.amount').first().waitFor()
      await showFilters(page)
      await page.locator('tbody input[type=checkbox]').first().check()
      await page.getByRole('region', { name: '批量操作' }).waitFor()
      assert.deepEqual(await seriousFindings(page), [], 'the list with its rows chosen and every filter shown')
      await page.goto(`${base}/#/import`)
      await page.getByLabel('选择备份文件').setInputFiles({
        name: 'ledger.db',
        mimeType: 'application/octet-stream',
        buffer: Buffer.from(await (await fetch(`${base}/api/backup`)).arrayBuffer()),
      })
      await page.getByRole('button', { name: '恢复此备份…' }).click()
      await page.getByRole('dialog', { name: '恢复备份' }).waitFor()
      assert.deepEqual(await seriousFindings(page), [], 'the restore dialog')

      // A message in the form is as readable as the rest.
      await page.goto(`${base}/#/edit`)
      await page.locator('.form select option').first().waitFor({ state: 'attached' })
      await page.getByRole('button', { name: '保存' }).click()
      await page.locator('.form .error').waitFor()
      assert.deepEqual(await seriousFindings(page), [], 'the form with a message')
      // The icon is served: nothing the page asked for went missing.
      assert.deepEqual(failed, [])
      assert.match(await page.locator('link[rel=icon]').getAttribute('href'), /favicon\.svg$/)
    })
  }
}

// What a new book shows, and the messages that come and go: the hints of
// the first steps, a confirmation, and the text when the server is gone.
for (const width of WIDTHS) {
  for (const colorScheme of ['light', 'dark']) {
    test(`first steps and messages have no serious accessibility finding at ${width} px, ${colorScheme}`, async (t) => {
      const server = await startServer()
      t.after(() => server.stop())
      const base = server.url.replace(/\/$/, '')
      const page = await openBrowser(t, { width, colorScheme })
      const check = async (what) => assert.deepEqual(await seriousFindings(page), [], what)

      await page.goto(`${base}/#/`)
      await page.getByText('暂无流水，点击右上角「记一笔」开始').waitFor()
      await check('the empty list')
      await page.goto(`${base}/#/edit`)
      await page.getByRole('link', { name: '分类管理' }).last().waitFor()
      await check('the form without categories')
      await page.goto(`${base}/#/statistics`)
      await page.getByText('该时间段无数据').first().waitFor()
      await check('statistics of an empty book')
      await page.goto(`${base}/#/categories`)
      await page.getByRole('button', { name: '一键添加常用分类' }).click()
      await page.locator('.sort-field').first().waitFor()

      await page.goto(`${base}/#/edit`)
      await page.locator('#txn-amount').fill('12')
      await page.getByRole('button', { name: '保存' }).click()
      await eventually(() => page.getByRole('status').textContent(), '已保存')
      await check('the list confirming a save')

      await server.stop()
      await page.getByRole('button', { name: '查询' }).click()
      await page.getByRole('alert').waitFor()
      await check('the list with the server gone')
    })
  }
}

test('the page follows the system colour scheme', async (t) => {
  const base = await startApp(t)
  const background = async (colorScheme) => {
    const page = await openBrowser(t, { colorScheme })
    await page.goto(`${base}/#/`)
    return page.evaluate(() => getComputedStyle(document.body).backgroundColor)
  }
  assert.deepEqual([await background('light'), await background('dark')], ['rgb(245, 247, 250)', 'rgb(18, 20, 24)'])
})

test('fields are named and their labels lead to them', async (t) => {
  const base = await startApp(t)
  await seed(base)
  const page = await openBrowser(t)

  await page.goto(`${base}/#/edit?id=1`)
  await eventually(() => page.getByLabel('金额（元）').inputValue(), '35.50')
  for (const [label, id] of [
    ['金额（元）', 'txn-amount'],
    ['分类', 'txn-category'],
    ['备注', 'txn-note'],
    ['发生时间', 'txn-time'],
  ]) {
    await page.locator('.form label', { hasText: label }).click()
    assert.equal(await page.evaluate(() => document.activeElement.id), id)
  }
  assert.equal(await page.getByRole('group', { name: '类型' }).getByRole('button').count(), 2)

  await page.goto(`${base}/#/`)
  for (const name of ['类型', '分类', '开始日期', '结束日期']) {
    assert.equal(await page.getByLabel(name, { exact: true }).count(), 1, name)
  }
  await page.goto(`${base}/#/categories`)
  await page.getByLabel('餐饮的排序').waitFor()
  assert.equal(await page.getByLabel('分类类型').count(), 1)
})
