// The list as a person meets it every day: changing many entries at once,
// the category filter, filters that apply at once, and the first entry on
// a phone's first screen.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { WIDTHS, api, cellTexts, eventually, openBrowser, recordDialogs, showFilters, startApp } from './helpers.mjs'

const caption = (page) => page.locator('.pager .muted').textContent()
const categoryColumn = async (page) => (await cellTexts(page)).map((r) => r[3])

// 17 expenses under 餐饮 and 3 incomes under 工资, one a day of May 2024.
async function seed(base) {
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
  const travel = await client.post('/api/categories', { name: '交通', type: 'expense', icon: '' })
  const pay = await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
  for (let day = 1; day <= 20; day++) {
    const cat = day <= 3 ? pay : food
    await client.post('/api/transactions', {
      type: cat.type,
      amount: day * 100,
      category_id: cat.id,
      note: `第 ${day} 笔`,
      happened_at: `2024-05-${String(day).padStart(2, '0')}T10:00:00+08:00`,
    })
  }
  return { client, food, travel, pay }
}

for (const width of WIDTHS) {
  test(`rows chosen, or all that match, change category or go with one confirmation (${width} px)`, async (t) => {
    const base = await startApp(t)
    const { client, travel } = await seed(base)
    const page = await openBrowser(t, { width })
    const dialogs = recordDialogs(page)
    await page.goto(`${base}/#/`)
    await eventually(() => caption(page), '第 1 / 2 页（共 20 条）')

    await page.getByLabel('选择第 20 笔流水').check()
    await page.getByLabel('选择第 19 笔流水').check()
    const bar = page.getByRole('region', { name: '批量操作' })
    await eventually(() => bar.locator('.chosen').textContent(), '已选 2 条')
    await bar.getByLabel('改成的分类').selectOption(String(travel.id))
    await bar.getByRole('button', { name: '改分类' }).click()
    await eventually(() => page.getByRole('status').textContent(), '已修改 2 条流水')
    assert.deepEqual(dialogs.texts, ['确认将 2 条流水改为「支出·交通」？'])
    await eventually(() => categoryColumn(page).then((c) => c.slice(0, 3)), ['交通', '交通', '餐饮'])
    assert.equal(await bar.count(), 0)

    // Every entry that matches, income among them: refused with the count,
    // nothing changed.
    await page.getByLabel('选择第 18 笔流水').check()
    await bar.getByRole('button', { name: '全选本页' }).click()
    await eventually(() => bar.locator('.chosen').textContent(), '已选 15 条')
    await bar.getByRole('button', { name: '选择全部 20 条符合条件的流水' }).click()
    await eventually(() => bar.locator('.chosen').textContent(), '已选全部 20 条符合条件的流水')
    await bar.getByLabel('改成的分类').selectOption(String(travel.id))
    await bar.getByRole('button', { name: '改分类' }).click()
    await eventually(() => page.getByRole('alert').textContent(), '有 3 条流水的类型与目标分类不符，未做任何修改')
    assert.equal(dialogs.texts[1], '确认将 20 条流水改为「支出·交通」？')
    assert.equal((await client.get(`/api/transactions?category_id=${travel.id}`)).total, 2)

    // Declined, nothing goes; accepted, every expense goes at once.
    await bar.getByRole('button', { name: '取消选择' }).click()
    await showFilters(page)
    await page.getByLabel('类型', { exact: true }).selectOption('expense')
    await eventually(() => caption(page), '第 1 / 2 页（共 17 条）')
    await page.getByLabel('选择第 20 笔流水').check()
    await bar.getByRole('button', { name: '全选本页' }).click()
    await bar.getByRole('button', { name: '选择全部 17 条符合条件的流水' }).click()
    dialogs.accept = false
    await bar.getByRole('button', { name: '删除' }).click()
    await eventually(() => dialogs.texts.at(-1), '确认删除 17 条流水？删除后无法恢复。')
    assert.equal((await client.get('/api/transactions')).total, 20)
    dialogs.accept = true
    await bar.getByRole('button', { name: '删除' }).click()
    await eventually(() => page.getByRole('status').textContent(), '已删除 17 条流水')
    await eventually(() => cellTexts(page), [['没有符合条件的流水']])
    assert.equal((await client.get('/api/transactions')).total, 3)
  })

  test(`type and category apply at once; the category filter follows the type and shows the tree (${width} px)`, async (t) => {
    const base = await startApp(t)
    const { client, food } = await seed(base)
    const takeaway = await client.post('/api/categories', { name: '外卖', type: 'expense', icon: '', parent_id: food.id })
    await client.post('/api/categories', { name: '其他', type: 'expense', icon: '' })
    await client.post('/api/categories', { name: '其他', type: 'income', icon: '' })
    await client.post('/api/transactions', {
      type: 'expense',
      amount: 999,
      category_id: takeaway.id,
      note: '外卖一份',
      happened_at: '2024-05-21T10:00:00+08:00',
    })
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/`)
    await eventually(() => caption(page), '第 1 / 2 页（共 21 条）')
    await showFilters(page)
    const categorySelect = page.getByLabel('分类', { exact: true })
    const groups = () =>
      categorySelect.locator('optgroup').evaluateAll((gs) =>
        gs.map((g) => [g.label, [...g.querySelectorAll('option')].map((o) => o.textContent.trim())]),
      )
    // Both types: one group each, so the two 其他 stay apart; 外卖 under 餐饮.
    assert.deepEqual(await groups(), [
      ['支出', ['餐饮', '└ 外卖', '交通', '其他']],
      ['收入', ['工资', '其他']],
    ])

    await categorySelect.selectOption(String(takeaway.id))
    await eventually(() => caption(page), '第 1 / 1 页（共 1 条）')
    await eventually(() => page.url(), `${base}/#/?category_id=${takeaway.id}`)
    // The other type drops a category it does not hold and lists its own.
    await page.getByLabel('类型', { exact: true }).selectOption('income')
    await eventually(() => caption(page), '第 1 / 1 页（共 3 条）')
    assert.equal(await categorySelect.inputValue(), '')
    assert.deepEqual(await groups(), [['收入', ['工资', '其他']]])
  })

  test(`on a phone the first entry shows without scrolling; 筛选 opens the rest (${width} px)`, async (t) => {
    const base = await startApp(t)
    await seed(base)
    const page = await openBrowser(t, { width })
    await page.setViewportSize({ width, height: 844 })
    await page.goto(`${base}/#/`)
    await page.getByText('第 20 笔').waitFor()
    const firstRowTop = (await page.locator('tbody tr').first().boundingBox()).y
    const toggle = page.getByRole('button', { name: /^筛选/ })
    const typeSelect = page.getByLabel('类型', { exact: true })
    if (width === 390) {
      assert.ok(firstRowTop < 300, `the first row starts at ${firstRowTop} px`)
      // One line: the search, 查询 and 筛选.
      const tops = await Promise.all(
        [page.getByLabel('搜索备注'), page.getByRole('button', { name: '查询' }), toggle].map(
          async (l) => (await l.boundingBox()).y,
        ),
      )
      assert.ok(Math.max(...tops) - Math.min(...tops) < 10, JSON.stringify(tops))
      assert.equal(await typeSelect.isVisible(), false)
      await toggle.click()
      assert.equal(await toggle.getAttribute('aria-expanded'), 'true')
      assert.equal(await typeSelect.isVisible(), true)
      await page.getByRole('button', { name: '本月' }).click()
      await eventually(() => toggle.textContent().then((s) => s.trim()), '筛选（2）')
    } else {
      assert.equal(await toggle.isVisible(), false)
      assert.equal(await typeSelect.isVisible(), true)
    }
  })
}
