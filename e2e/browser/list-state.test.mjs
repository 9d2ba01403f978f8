import assert from 'node:assert/strict'
import { test } from 'node:test'
import { WIDTHS, api, eventually, openBrowser, showFilters, startApp } from './helpers.mjs'

const caption = (page) => page.locator('.pager .muted').textContent()

// 31 entries, one a day in May 2024: days 1-10 income, the rest expense.
async function seedMonth(client) {
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
  for (let day = 1; day <= 31; day++) {
    const cat = day <= 10 ? pay : food
    await client.post('/api/transactions', {
      type: cat.type,
      amount: day * 100,
      category_id: cat.id,
      note: `第 ${day} 天`,
      happened_at: `2024-05-${String(day).padStart(2, '0')}T10:00:00+08:00`,
    })
  }
}

for (const width of WIDTHS) {
  test(`the list keeps its filters and page through reload, Back and the form (${width} px)`, async (t) => {
    const base = await startApp(t)
    const client = api(base)
    await seedMonth(client)
    const page = await openBrowser(t, { width })
    const typeSelect = page.getByLabel('类型', { exact: true })

    await page.goto(`${base}/#/`)
    await eventually(() => caption(page), '第 1 / 3 页（共 31 条）')
    await showFilters(page)
    // The type applies as soon as it is chosen.
    await typeSelect.selectOption('expense')
    await eventually(() => caption(page), '第 1 / 2 页（共 21 条）')
    assert.equal(page.url(), `${base}/#/?type=expense`)
    await page.getByRole('button', { name: '下一页' }).click()
    await eventually(() => caption(page), '第 2 / 2 页（共 21 条）')
    assert.equal(page.url(), `${base}/#/?type=expense&page=2`)

    await page.reload()
    await eventually(() => caption(page), '第 2 / 2 页（共 21 条）')
    assert.equal(await typeSelect.inputValue(), 'expense')

    // Saving a change returns to the same page of the same filters.
    await page.getByRole('button', { name: '改', exact: true }).first().click()
    await eventually(() => page.getByPlaceholder('0.00').inputValue(), '16.00')
    await page.getByPlaceholder('0.00').fill('16.50')
    await page.getByRole('button', { name: '保存' }).click()
    await eventually(() => page.url(), `${base}/#/?type=expense&page=2`)
    await eventually(() => page.getByText('- ¥16.50').count(), 1)
    assert.equal(await caption(page), '第 2 / 2 页（共 21 条）')
    await page.getByRole('button', { name: '改', exact: true }).first().click()
    await page.getByRole('button', { name: '取消' }).click()
    await eventually(() => page.url(), `${base}/#/?type=expense&page=2`)

    // Back walks through the pages and filters shown before.
    await page.getByRole('button', { name: '首页' }).click()
    await eventually(() => caption(page), '第 1 / 2 页（共 21 条）')
    await page.goBack()
    await eventually(() => caption(page), '第 2 / 2 页（共 21 条）')
    await showFilters(page)
    await typeSelect.selectOption('')
    await eventually(() => caption(page), '第 1 / 3 页（共 31 条）')
    await page.goBack()
    await eventually(() => caption(page), '第 2 / 2 页（共 21 条）')
    assert.equal(await typeSelect.inputValue(), 'expense')
  })

  test(`paging: first, last and a page number box (${width} px)`, async (t) => {
    const base = await startApp(t)
    await seedMonth(api(base))
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/`)
    await eventually(() => caption(page), '第 1 / 3 页（共 31 条）')
    const button = (name) => page.getByRole('button', { name, exact: true })
    assert.deepEqual(
      await Promise.all(['首页', '上一页', '下一页', '末页'].map((n) => button(n).isDisabled())),
      [true, true, false, false],
    )
    await button('末页').click()
    await eventually(() => caption(page), '第 3 / 3 页（共 31 条）')
    assert.deepEqual(
      await Promise.all(['首页', '上一页', '下一页', '末页'].map((n) => button(n).isDisabled())),
      [false, false, true, true],
    )
    const box = page.getByRole('textbox', { name: '页码' })
    await box.fill('2')
    await box.press('Enter')
    await eventually(() => caption(page), '第 2 / 3 页（共 31 条）')
    // Beyond the last page goes to the last, below the first to the first.
    for (const [typed, shown] of [
      ['99', '第 3 / 3 页（共 31 条）'],
      ['0', '第 1 / 3 页（共 31 条）'],
    ]) {
      await box.fill(typed)
      await button('跳转').click()
      await eventually(() => caption(page), shown)
    }
    await button('末页').click()
    await eventually(() => caption(page), '第 3 / 3 页（共 31 条）')
    await button('首页').click()
    await eventually(() => caption(page), '第 1 / 3 页（共 31 条）')
    assert.equal(page.url(), `${base}/#/`)
  })

  test(`a filter that matches nothing says so, not the first-use hint (${width} px)`, async (t) => {
    const base = await startApp(t)
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/`)
    await page.getByText('暂无流水，点击右上角「记一笔」开始').waitFor()
    await seedMonth(api(base))
    await showFilters(page)
    await page.getByLabel('开始日期').fill('2030-01-01')
    await page.getByRole('button', { name: '查询' }).click()
    await page.getByText('没有符合条件的流水').waitFor()
    assert.equal(await page.getByText('暂无流水').count(), 0)
    assert.equal(await caption(page), '第 1 / 1 页（共 0 条）')
  })
}
