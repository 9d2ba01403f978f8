// The 数据 page: importing (stages, mapping, plain words, phones), and
// restoring a backup after seeing what it holds.
import assert from 'node:assert/strict'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { test } from 'node:test'
import { fileURLToPath } from 'node:url'
import { WIDTHS, api, eventually, openBrowser, seriousFindings, startApp } from './helpers.mjs'

const here = path.dirname(fileURLToPath(import.meta.url))
const FIXTURES = path.join(here, '..', '..', 'backend', 'internal', 'application', 'import', 'testdata')
const HEADER = 'ID,类型,金额(元),分类,备注,发生时间,创建时间'

// A file in this program's export layout: rows of [type label, yuan,
// category, note, day of May 2024].
function exportFile(rows) {
  const lines = rows.map(
    ([type, yuan, category, note, day], i) =>
      `${i + 1},${type},${yuan},${category},${note},2024-05-${String(day).padStart(2, '0')} 12:00:00,2024-05-01 00:00:00`,
  )
  return { name: 'ledger.csv', mimeType: 'text/csv', buffer: Buffer.from([HEADER, ...lines, ''].join('\n')) }
}

// The texts of a select's options.
const optionTexts = (select) => select.locator('option').evaluateAll((os) => os.map((o) => o.textContent.trim()))

// The preview's entries as [line, type, amount, category].
const previewRows = (page) =>
  page
    .locator('table.entries tbody tr')
    .evaluateAll((rows) => rows.map((r) => [0, 2, 3, 4].map((i) => r.cells[i]?.textContent.trim() ?? '')))

for (const width of WIDTHS) {
  test(`importing: plain words, a mapping that shows at once and never crosses types, and what happened (${width} px)`, async (t) => {
    const base = await startApp(t)
    const client = api(base)
    const eat = await client.post('/api/categories', { name: '吃饭', type: 'expense', icon: '' })
    const gift = await client.post('/api/categories', { name: '红包', type: 'income', icon: '' })
    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/`)
    await page.getByRole('link', { name: '数据' }).click()
    for (const name of ['导入流水', '备份', '恢复备份']) await page.getByRole('heading', { name, exact: true }).waitFor()
    assert.equal(await page.getByText('README').count(), 0)

    await page.getByLabel('选择文件').setInputFiles(path.join(FIXTURES, 'alipay_gb18030.csv'))
    await eventually(() => page.getByText('alipay_gb18030.csv（编码：GBK）').count(), 1)
    await eventually(() => previewRows(page).then((rows) => rows.map((r) => r[3])), ['餐饮美食', '转账红包', '交通出行'])
    // Each bill category is offered only the categories of its own type.
    const options = (name) => optionTexts(page.getByLabel(name, { exact: true }))
    assert.deepEqual(await options('餐饮美食'), ['新建支出分类「餐饮美食」', '归入 支出·吃饭'])
    assert.deepEqual(await options('转账红包'), ['新建收入分类「转账红包」', '归入 收入·红包'])

    // A mapping shows in the preview at once.
    await page.getByLabel('餐饮美食', { exact: true }).selectOption(String(eat.id))
    await eventually(() => previewRows(page).then((rows) => rows.map((r) => r[3])), ['吃饭', '转账红包', '交通出行'])
    await page.getByLabel('转账红包', { exact: true }).selectOption(String(gift.id))
    await eventually(() => previewRows(page).then((rows) => rows[1][3]), '红包')

    await page.getByRole('button', { name: '导入 3 条流水' }).click()
    await page.waitForURL(`${base}/#/`)
    await eventually(() => page.getByRole('status').textContent(), '已导入 3 条流水，新建 1 个分类')
  })

  test(`a bill category of both types is mapped once per type; column roles are one card per column (${width} px)`, async (t) => {
    const base = await startApp(t)
    const client = api(base)
    const outgo = await client.post('/api/categories', { name: '转出', type: 'expense', icon: '' })
    const income = await client.post('/api/categories', { name: '转入', type: 'income', icon: '' })
    const page = await openBrowser(t, { width })
    const sent = []
    page.on('request', (r) => {
      if (new URL(r.url()).pathname === '/api/import') sent.push(new URL(r.url()).search)
    })
    // A table of no known layout: one card per column, within the width.
    await page.goto(`${base}/#/import`)
    await page.getByLabel('选择文件').setInputFiles(path.join(FIXTURES, 'columns.csv'))
    await eventually(() => page.locator('.column-card').count(), 4)
    assert.deepEqual(await optionTexts(page.getByLabel('第 1 列的含义')), [
      '忽略',
      '时间',
      '金额',
      '收入/支出',
      '分类',
      '备注',
      '付款方式',
    ])
    const widest = await page.evaluate(() => document.documentElement.scrollWidth)
    assert.ok(widest <= width, `the page is ${widest} px wide`)
    if (width === 390) {
      const lefts = await page.locator('.column-card').evaluateAll((cs) => cs.map((c) => c.getBoundingClientRect().left))
      assert.equal(new Set(lefts).size, 1, 'one card a line')
    }

    // A bill category of both types.
    await page.getByLabel('选择文件').setInputFiles(
      exportFile([
        ['收入', '50.00', '转账', '退回', 1],
        ['支出', '20.00', '转账', '转给朋友', 2],
      ]),
    )
    const incomeSide = page.getByLabel('转账（收入）')
    const expenseSide = page.getByLabel('转账（支出）')
    await incomeSide.waitFor()
    assert.deepEqual(await optionTexts(incomeSide), ['新建收入分类「转账」', '归入 收入·转入'])
    assert.deepEqual(await optionTexts(expenseSide), ['新建支出分类「转账」', '归入 支出·转出'])
    await incomeSide.selectOption(String(income.id))
    await expenseSide.selectOption(String(outgo.id))
    await eventually(() => previewRows(page).then((rows) => rows.map((r) => r[3])), ['转入', '转出'])
    await page.getByRole('button', { name: '导入 2 条流水' }).click()
    await page.waitForURL(`${base}/#/`)
    assert.deepEqual(
      decodeURIComponent(sent[0]).split('&').filter((p) => p.includes('map')).sort(),
      [`map_expense=转账:${outgo.id}`, `map_income=转账:${income.id}`],
    )
    const items = (await client.get('/api/transactions')).items
    assert.deepEqual(items.map((i) => [i.type, i.category_id]).sort(), [
      ['expense', outgo.id],
      ['income', income.id],
    ])
  })

  test(`a large import shows its stages and the page cannot be left until it is written (${width} px)`, async (t) => {
    const base = await startApp(t)
    const page = await openBrowser(t, { width })
    const rows = Array.from({ length: 6000 }, (_, i) => ['支出', `${(i % 90) + 1}.00`, '餐饮', `第${i}笔`, (i % 28) + 1])
    let release
    const held = new Promise((resolve) => {
      release = resolve
    })
    await page.route('**/api/import?*', async (route) => {
      await held
      await route.continue()
    })
    await page.goto(`${base}/#/import`)
    await page.getByLabel('选择文件').setInputFiles(exportFile(rows))
    // The preview shows the first 200 rows and the counts of them all.
    await eventually(
      () => page.locator('table.entries caption').textContent(),
      '将导入的流水：共 6000 行，显示前 200 行',
    )
    assert.equal(await page.locator('table.entries tbody tr').count(), 200)

    await page.getByRole('button', { name: '导入 6000 条流水' }).click()
    const stages = page.getByRole('list', { name: '导入进度' })
    await eventually(() => stages.locator('[aria-current=step]').textContent().then((s) => s.trim()), '写入…')
    assert.deepEqual(await stages.locator('li').allInnerTexts(), ['读取文件', '检查', '写入…'])
    assert.equal(await stages.locator('li.done').count(), 2)
    // Neither a view nor the page can be left now.
    await page.getByRole('link', { name: '流水账本' }).click()
    // The page's notice comes last, after the restore section's own.
    await eventually(() => page.getByRole('status').last().textContent(), '正在导入，请等待完成')
    assert.equal(page.url(), `${base}/#/import`)
    const unloadHeld = await page.evaluate(() => {
      const event = new Event('beforeunload', { cancelable: true })
      window.dispatchEvent(event)
      return event.defaultPrevented
    })
    assert.equal(unloadHeld, true)

    release()
    await page.waitForURL(`${base}/#/`)
    await eventually(() => page.getByRole('status').textContent(), '已导入 6000 条流水，新建 1 个分类', 10000)
    assert.equal((await api(base).get('/api/transactions?size=1')).total, 6000)
  })

  test(`a backup is restored after the page shows what it holds (${width} px)`, async (t) => {
    const base = await startApp(t)
    const client = api(base)
    const food = await client.post('/api/categories', { name: '餐饮', type: 'expense', icon: '' })
    await client.post('/api/transactions', {
      type: 'expense',
      amount: 1200,
      category_id: food.id,
      note: '备份前',
      happened_at: '2024-05-03T12:00:00+08:00',
    })
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mavrel-restore-'))
    t.after(() => fs.rmSync(dir, { recursive: true, force: true }))
    const backup = path.join(dir, 'ledger.db')
    fs.writeFileSync(backup, Buffer.from(await (await fetch(`${base}/api/backup`)).arrayBuffer()))
    // Made after the backup: gone once it is restored.
    await client.post('/api/categories', { name: '交通', type: 'expense', icon: '' })
    await client.post('/api/transactions', {
      type: 'expense',
      amount: 300,
      category_id: food.id,
      note: '备份后',
      happened_at: '2024-05-04T12:00:00+08:00',
    })

    const page = await openBrowser(t, { width })
    await page.goto(`${base}/#/import`)
    // A file that is no database is refused with the server's words.
    await page.getByLabel('选择备份文件').setInputFiles({
      name: 'notes.db',
      mimeType: 'application/octet-stream',
      buffer: Buffer.from('not a database'),
    })
    await page.locator('.restore .failure').waitFor()
    assert.equal(await page.getByRole('button', { name: '恢复此备份…' }).count(), 0)

    await page.getByLabel('选择备份文件').setInputFiles(backup)
    const held = page.locator('.held')
    await eventually(() => held.locator('dd').count(), 4)
    const [entries, categories, newest] = await held.locator('dd').allTextContents()
    assert.deepEqual([entries, categories, newest], ['1 条', '1 个', '2024-05-03 12:00'])
    await page.getByRole('button', { name: '恢复此备份…' }).click()
    const dialog = page.getByRole('dialog', { name: '恢复备份' })
    assert.equal(
      (await dialog.locator('.confirm-text').textContent()).trim(),
      '用「ledger.db」替换当前账本：1 条流水、1 个分类，最新一笔 2024-05-03 12:00。当前账本会先备份到 backups 文件夹。',
    )
    assert.deepEqual(await seriousFindings(page), [])
    await dialog.getByRole('button', { name: '恢复', exact: true }).click()
    await eventually(
      () => page.locator('.restore .done').textContent().then((s) => s.trim().startsWith('已恢复：1 条流水、1 个分类。')),
      true,
    )
    await page.getByRole('link', { name: '流水账本' }).click()
    await eventually(() => page.locator('.pager .muted').textContent(), '第 1 / 1 页（共 1 条）')
    assert.deepEqual((await client.get('/api/categories')).map((c) => c.name), ['餐饮'])
  })
}
