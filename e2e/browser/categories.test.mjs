import assert from 'node:assert/strict'
import { test } from 'node:test'
import {
  WIDTHS,
  api,
  apiRequests,
  cellTexts,
  eventually,
  openBrowser,
  recordDialogs,
  seriousFindings,
  startApp,
} from './helpers.mjs'

// Rows as [id, type label, name, icon, sort value]; the name is in its field.
const rows = (page) =>
  page.locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) =>
      tr.cells.length === 1
        ? [tr.cells[0].textContent.trim()]
        : [
            tr.cells[0].textContent.trim(),
            tr.cells[1].textContent.trim(),
            tr.querySelector('.name-field').value,
            tr.cells[3].textContent.trim(),
            tr.querySelector('.sort-field').value,
          ],
    ),
  )
// The row of the category with this name, found anew at each use: rows move.
const rowOf = (page, name) =>
  page.locator('tbody tr').filter({
    has: page.locator('.name-field').and(page.locator(`[data-name="${name}"]`)),
  })
const sortField = (page, name) => rowOf(page, name).locator('.sort-field')

test('categories are added, re-ordered and deleted', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const page = await openBrowser(t)
  const dialogs = recordDialogs(page)
  const requests = apiRequests(page)
  await page.goto(`${base}/#/categories`)
  await eventually(() => cellTexts(page), [['暂无分类']])

  const [typeSelect] = await page.locator('.row select').all()
  const nameField = page.getByPlaceholder('分类名称')
  const iconField = page.getByPlaceholder('图标(可选)')
  const add = page.getByRole('button', { name: '新增分类' })

  await nameField.fill('   ')
  await add.click()
  await eventually(() => dialogs.texts, ['请输入分类名称'])
  assert.ok(!requests.some((r) => r.startsWith('POST')))

  // Names and icons are sent trimmed; the type choice stays for the next one.
  await typeSelect.selectOption('income')
  await nameField.fill('  工资 ')
  await iconField.fill(' 💰 ')
  await add.click()
  await eventually(() => rows(page), [['1', '收入', '工资', '💰', '0']])
  assert.deepEqual([await nameField.inputValue(), await iconField.inputValue()], ['', ''])
  assert.equal(await typeSelect.inputValue(), 'income')

  await typeSelect.selectOption('expense')
  for (const [name, icon] of [
    ['餐饮', '🍜'],
    ['交通', ''],
    ['房租', ''],
  ]) {
    await iconField.fill(icon)
    await nameField.fill(name)
    // Enter in the name field adds, as the button does.
    await (name === '交通' ? nameField.press('Enter') : add.click())
    await eventually(() => nameField.inputValue(), '')
  }
  await eventually(
    () => rows(page),
    [
      ['2', '支出', '餐饮', '🍜', '0'],
      ['3', '支出', '交通', '＋图标', '0'],
      ['4', '支出', '房租', '＋图标', '0'],
      ['1', '收入', '工资', '💰', '0'],
    ],
  )

  // The row moves while the value is typed; leaving the field saves it.
  await sortField(page, '餐饮').fill('5')
  await eventually(() => rows(page).then((r) => r.map((x) => x[2])), ['交通', '房租', '餐饮', '工资'])
  assert.ok(!requests.some((r) => r.startsWith('PUT')))
  await sortField(page, '餐饮').press('Tab')
  await eventually(() => requests.filter((r) => r.startsWith('PUT')), ['PUT /api/categories/2'])
  await eventually(
    () => client.get('/api/categories').then((cs) => cs.map((c) => [c.name, c.sort_order, c.icon])),
    [
      ['交通', 0, ''],
      ['房租', 0, ''],
      ['餐饮', 5, '🍜'],
      ['工资', 0, '💰'],
    ],
  )

  // A fraction is refused before anything is sent; the row stays where 2.5
  // puts it.
  await sortField(page, '房租').fill('2.5')
  await sortField(page, '房租').press('Enter')
  await eventually(() => dialogs.texts.length, 2)
  assert.equal(dialogs.texts[1], '排序必须是整数')
  assert.equal(requests.filter((r) => r.startsWith('PUT')).length, 1)
  assert.deepEqual(
    (await rows(page)).map((x) => x[2]),
    ['交通', '房租', '餐饮', '工资'],
  )

  // Entering again shows the stored order.
  await page.getByRole('link', { name: '流水账本' }).click()
  await page.getByRole('link', { name: '分类管理' }).click()
  await eventually(
    () => rows(page).then((r) => r.map((x) => x[2] + x[4])),
    ['交通0', '房租0', '餐饮5', '工资0'],
  )

  // Deleting: declined, accepted, and refused while entries use it.
  await client.post('/api/transactions', {
    type: 'expense',
    amount: 300,
    category_id: 3,
    note: '',
    happened_at: '2024-05-01T08:00:00+08:00',
  })
  const deleteButton = (name) => rowOf(page, name).getByRole('button', { name: '删' })
  dialogs.accept = false
  await deleteButton('房租').click()
  await eventually(() => dialogs.texts.slice(2), ['确认删除该分类？被流水引用的分类将无法删除。'])
  assert.ok(!requests.some((r) => r.startsWith('DELETE')))
  dialogs.accept = true
  await deleteButton('房租').click()
  await eventually(() => rows(page).then((r) => r.map((x) => x[2])), ['交通', '餐饮', '工资'])
  await deleteButton('交通').click()
  await eventually(
    () => dialogs.texts.slice(4),
    ['确认删除该分类？被流水引用的分类将无法删除。', '分类下存在流水引用，禁止删除 (引用流水 1 条)'],
  )
  assert.deepEqual(
    (await rows(page)).map((x) => x[2]),
    ['交通', '餐饮', '工资'],
  )
})

for (const width of WIDTHS) {
  test(`an empty categories view offers the common set in one click (${width} px)`, async (t) => {
    const base = await startApp(t)
    const client = api(base)
    const page = await openBrowser(t, { width })
    const requests = apiRequests(page)
    await page.goto(`${base}/#/categories`)
    const offer = page.getByRole('button', { name: '一键添加常用分类' })
    await offer.waitFor()
    // Nothing is created until asked.
    assert.deepEqual(await client.get('/api/categories'), [])

    await offer.click()
    await offer.waitFor({ state: 'detached' })
    const created = await client.get('/api/categories')
    assert.deepEqual(
      created.map((c) => [c.type, c.name]),
      [
        ['expense', '餐饮'],
        ['expense', '交通'],
        ['expense', '购物'],
        ['expense', '居住'],
        ['expense', '娱乐'],
        ['expense', '医疗'],
        ['income', '工资'],
        ['income', '奖金'],
        ['income', '理财'],
      ],
    )
    assert.ok(created.every((c) => c.icon !== ''))
    assert.equal(requests.filter((r) => r === 'POST /api/categories').length, 9)

    // The form now offers them, icons in front of the names.
    await page.getByRole('link', { name: '记一笔' }).click()
    await eventually(() => page.locator('.form select option').count(), 6)
    assert.equal(await page.locator('.form select option').first().textContent(), '🍜 餐饮')
  })
}

test('a name is changed in place; the icon shows beside it in the list', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '🍜' })
  const gone = await client.post('/api/categories', { name: '旧的', type: 'expense', icon: '' })
  await client.put(`/api/categories/${food.id}`, { name: '餐饮', type: 'expense', sort_order: 3 })
  await client.post('/api/transactions', {
    type: 'expense',
    amount: 1200,
    category_id: food.id,
    note: '',
    happened_at: '2024-05-01T12:00:00+08:00',
  })
  const page = await openBrowser(t)
  const dialogs = recordDialogs(page)
  await page.goto(`${base}/#/categories`)
  const nameOf = (name) => rowOf(page, name).getByRole('textbox', { name: '分类名称' })
  await nameOf('餐饮').fill(' 外卖 ')
  await nameOf('餐饮').press('Enter')
  await eventually(
    () => client.get('/api/categories').then((cs) => cs.map((c) => [c.name, c.icon, c.sort_order])),
    [
      ['旧的', '', 0],
      ['外卖', '🍜', 3],
    ],
  )

  // An empty name is refused before sending; the stored name comes back.
  await nameOf('外卖').fill('  ')
  await nameOf('外卖').press('Tab')
  await eventually(() => dialogs.texts, ['请输入分类名称'])
  assert.equal(await rows(page).then((r) => r[1][2]), '外卖')

  // A category deleted behind the page's back: the server's text.
  await client.del(`/api/categories/${gone.id}`)
  await nameOf('旧的').fill('新的')
  await nameOf('旧的').press('Enter')
  await eventually(() => dialogs.texts.slice(1), [`分类不存在: ${gone.id}`])

  await page.getByRole('link', { name: '流水账本' }).click()
  await eventually(() => cellTexts(page).then((r) => r[0]?.[3]), '🍜 外卖')
  assert.deepEqual(await page.getByLabel('分类', { exact: true }).locator('option').allTextContents(), [
    '全部分类',
    '🍜 外卖',
  ])
})

for (const width of WIDTHS) {
  test(`renaming and a new icon say 已保存; 合并到… moves a category's entries after saying how many (${width} px)`, async (t) => {
    const base = await startApp(t)
    const client = api(base)
    const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '🍜' })
    const eat = await client.post('/api/categories', { name: '吃饭', type: 'expense', icon: '' })
    await client.post('/api/categories', { name: '工资', type: 'income', icon: '' })
    for (let i = 1; i <= 3; i++) {
      await client.post('/api/transactions', {
        type: 'expense',
        amount: i * 100,
        category_id: eat.id,
        note: '',
        happened_at: `2024-05-0${i}T12:00:00+08:00`,
      })
    }
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/categories`)
    await sortField(page, '餐饮').waitFor()
    assert.match((await page.locator('#sort-hint').textContent()).trim(), /^排序：同一类型中数字小的排在前面/)
    assert.equal(await sortField(page, '餐饮').getAttribute('aria-describedby'), 'sort-hint')

    // A rename says it is saved.
    const nameOf = rowOf(page, '工资').getByRole('textbox', { name: '分类名称' })
    await nameOf.fill('薪水')
    await nameOf.press('Enter')
    await eventually(() => page.getByRole('status').textContent(), '已保存')

    // The icon changes after creation: a common one in one click, or typed.
    await rowOf(page, '薪水').getByRole('button', { name: /^薪水的图标/ }).click()
    const picker = page.getByRole('dialog', { name: '薪水的图标' })
    assert.deepEqual(await seriousFindings(page), [])
    await picker.getByRole('button', { name: '💰' }).click()
    await eventually(() => client.get('/api/categories').then((cs) => cs.find((c) => c.name === '薪水').icon), '💰')
    await rowOf(page, '餐饮').getByRole('button', { name: /^餐饮的图标/ }).click()
    await page.getByRole('dialog', { name: '🍜 餐饮的图标' }).getByLabel('或输入').fill('🥢')
    await page.getByRole('dialog', { name: '🍜 餐饮的图标' }).getByRole('button', { name: '使用' }).click()
    await eventually(() => rowOf(page, '餐饮').locator('td.icon').textContent().then((s) => s.trim()), '🥢')
    await eventually(() => page.getByRole('status').textContent(), '已保存')

    // The dialog offers only categories of the same type and names the count.
    await rowOf(page, '吃饭').getByRole('button', { name: '合并到…' }).click()
    const dialog = page.getByRole('dialog', { name: '合并「吃饭」' })
    await eventually(
      () => dialog.locator('.summary').textContent().then((s) => s.trim()),
      '「吃饭」的 3 条流水将移到所选分类，其子分类也一并移过去，然后删除「吃饭」。',
    )
    assert.deepEqual(await dialog.getByLabel('合并到').locator('option').allTextContents(), ['🥢 餐饮'])
    assert.deepEqual(await seriousFindings(page), [])
    await dialog.getByRole('button', { name: '合并 3 条流水' }).click()
    await eventually(() => page.getByRole('status').textContent(), '已合并，移动了 3 条流水')
    assert.equal(await dialog.count(), 0)
    await eventually(() => rowOf(page, '吃饭').count(), 0)
    assert.equal((await client.get(`/api/transactions?category_id=${food.id}`)).total, 3)
  })
}
