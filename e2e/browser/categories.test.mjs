import assert from 'node:assert/strict'
import { test } from 'node:test'
import { api, apiRequests, cellTexts, eventually, openBrowser, recordDialogs, startApp } from './helpers.mjs'

// Rows as [id, type label, name, icon, sort value].
const rows = (page) =>
  page.locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) =>
      tr.cells.length === 1
        ? [tr.cells[0].textContent.trim()]
        : [...tr.cells]
            .slice(0, 4)
            .map((c) => c.textContent.trim())
            .concat(tr.querySelector('input').value),
    ),
  )
const sortField = (page, name) => page.getByRole('row', { name: new RegExp(` ${name} `) }).locator('input')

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
    await nameField.fill(name)
    await iconField.fill(icon)
    await add.click()
    await eventually(() => nameField.inputValue(), '')
  }
  await eventually(
    () => rows(page),
    [
      ['2', '支出', '餐饮', '🍜', '0'],
      ['3', '支出', '交通', '-', '0'],
      ['4', '支出', '房租', '-', '0'],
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

  // A fraction is refused by the server; the row stays where 2.5 puts it.
  await sortField(page, '房租').fill('2.5')
  await sortField(page, '房租').press('Enter')
  await eventually(() => dialogs.texts.length, 2)
  assert.match(dialogs.texts[1], /^请求体解析失败: /)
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
  const deleteButton = (name) =>
    page.getByRole('row', { name: new RegExp(` ${name} `) }).getByRole('button', { name: '删' })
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
