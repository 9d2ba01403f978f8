import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { test } from 'node:test'
import { fileURLToPath } from 'node:url'
import { api, cellTexts, eventually, openBrowser, startApp } from './helpers.mjs'

const here = path.dirname(fileURLToPath(import.meta.url))
const FIXTURES = path.join(here, '..', '..', 'backend', 'internal', 'application', 'import', 'testdata')

// The preview's entries as [line, type, amount, category, note].
const previewRows = (page) =>
  page
    .locator('table.entries tbody tr')
    .evaluateAll((rows) =>
      rows.map((r) => [0, 2, 3, 4, 5].map((i) => r.cells[i]?.textContent.trim() ?? '')),
    )

test('a GB18030 Alipay bill is previewed, a category mapped, and the list shows the import', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const food = await client.post('/api/categories', { name: '吃饭', type: 'expense' })
  const page = await openBrowser(t)
  await page.goto(`${base}/#/`)
  await page.getByRole('link', { name: '数据' }).click()

  await page.getByLabel('选择文件').setInputFiles(path.join(FIXTURES, 'alipay_gb18030.csv'))
  await eventually(() => page.locator('.layout').textContent(), '支付宝账单')
  await eventually(() => page.getByText('alipay_gb18030.csv（编码：GBK）').count(), 1)
  assert.deepEqual(await previewRows(page), [
    ['6', '支出', '18.00', '餐饮美食', '兰州拉面馆 牛肉面'],
    ['7', '收入', '200.00', '转账红包', '张三 转账'],
    ['10', '支出', '4.00', '交通出行', '地铁 单程票'],
  ])
  assert.deepEqual(await page.locator('.skipped-row').allTextContents(), [
    '第 8 行: 不是收入也不是支出（如转账、提现）',
    '第 9 行: 交易状态为「交易关闭」，不记账',
  ])

  await page.getByLabel('餐饮美食').selectOption(String(food.id))
  await page.getByRole('button', { name: '导入 3 条流水' }).click()
  await page.waitForURL(`${base}/#/`)
  await eventually(async () => (await cellTexts(page)).length, 3)

  const items = (await client.get('/api/transactions')).items
  assert.equal(items.find((i) => i.amount === 1800).category_id, food.id)
  const names = (await client.get('/api/categories')).map((c) => c.name).sort()
  assert.deepEqual(names, ['交通出行', '吃饭', '转账红包'].sort())
})

test('an unknown table is read by the roles chosen for its columns', async (t) => {
  const base = await startApp(t)
  const client = api(base)
  const page = await openBrowser(t)
  await page.goto(`${base}/#/import`)
  await page.getByLabel('选择文件').setInputFiles(path.join(FIXTURES, 'columns.csv'))
  await eventually(() => page.locator('.layout').textContent(), '未能识别的格式，请指定各列的含义')
  await page.getByLabel('第 1 列的含义').selectOption('time')
  await page.getByLabel('第 2 列的含义').selectOption('note')
  await page.getByLabel('第 3 列的含义').selectOption('amount')
  await page.getByRole('button', { name: '按所选含义预览' }).click()
  await eventually(() => previewRows(page), [
    ['2', '支出', '56.80', '未分类', '超市购物'],
    ['3', '收入', '12.00', '未分类', '退款'],
    ['4', '支出', '25.00', '未分类', '午饭'],
  ])
  await page.getByRole('button', { name: '导入 3 条流水' }).click()
  await page.waitForURL(`${base}/#/`)
  assert.equal((await client.get('/api/transactions')).total, 3)
})

test('a damaged spreadsheet file is refused with a plain message, and the backup button downloads the database', async (t) => {
  const base = await startApp(t)
  const page = await openBrowser(t)
  await page.goto(`${base}/#/import`)
  await page.getByLabel('选择文件').setInputFiles({
    name: '微信支付账单.xlsx',
    mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
    buffer: Buffer.from([0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x06, 0x00]),
  })
  await eventually(
    () => page.getByRole('alert').textContent(),
    '文件已损坏，无法作为 .xlsx 表格读取：请重新下载账单后再选择。',
  )

  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('link', { name: '备份' }).click(),
  ])
  assert.match(download.suggestedFilename(), /^mavrel-backup-\d{8}-\d{6}\.db$/)
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mavrel-download-'))
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }))
  const file = path.join(dir, 'copy.db')
  await download.saveAs(file)
  assert.equal(execFileSync('sqlite3', [file, 'PRAGMA integrity_check'], { encoding: 'utf8' }), 'ok\n')
})
