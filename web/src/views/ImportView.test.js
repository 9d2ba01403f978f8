// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest'
import { mountView, stubApi } from '../testing/mountView'
import ImportView from './ImportView.vue'

// A preview answer of the agreed shape: the first entries only, the count of
// them all and how many the import would write.
function previewAnswer({ shown, entryCount, importable, duplicates = 0 }) {
  return {
    layout: 'mavrel',
    header: ['时间', '类型', '金额', '分类', '备注'],
    sample: [],
    entries: Array.from({ length: shown }, (_, i) => ({
      line: i + 2,
      happened_at: '2024-05-01T12:00:00+08:00',
      type: 'expense',
      amount: 100 + i,
      category: '餐饮',
      note: '',
      // Flags that would give another figure if the page counted them.
      duplicate: i % 2 === 0,
    })),
    entry_count: entryCount,
    importable,
    skipped: [],
    errors: [],
    new_categories: [],
    duplicates,
    payment_methods: [],
    counterparts: [],
    transfers: [],
    transfer_count: 0,
  }
}

async function pickFile(el) {
  const input = el.querySelector('input[type=file]')
  Object.defineProperty(input, 'files', { value: [new File(['时间,金额\n'], 'bill.csv')] })
  input.dispatchEvent(new Event('change'))
}

const caption = (el) => el.querySelector('table.entries caption')?.textContent.replace(/\s+/g, ' ').trim()
const importButton = (el) => el.querySelector('button.import')

let view
afterEach(() => {
  view?.unmount()
  vi.unstubAllGlobals()
})

describe('the import preview', () => {
  test('shows the server’s counts, not its own, and asks again when duplicates are let in', async () => {
    const fetchMock = stubApi((url) => {
      if (url.startsWith('/api/accounts')) return { body: [] }
      if (url.startsWith('/api/categories')) return { body: [] }
      const skip = new URL(url, 'http://host').searchParams.get('skip_duplicates') === '1'
      return {
        body: previewAnswer({ shown: 200, entryCount: 5000, importable: skip ? 4990 : 5000, duplicates: 10 }),
      }
    })
    view = mountView(ImportView)
    await pickFile(view.el)

    await vi.waitFor(() => expect(caption(view.el)).toBe('将导入的流水：共 5000 行，显示前 200 行'))
    expect(view.el.querySelectorAll('table.entries tbody tr')).toHaveLength(200)
    expect(importButton(view.el).textContent.trim()).toBe('导入 4990 条流水')
    expect(importButton(view.el).disabled).toBe(false)

    const box = view.el.querySelector('input[type=checkbox]')
    box.checked = false
    box.dispatchEvent(new Event('change'))
    await vi.waitFor(() => expect(importButton(view.el).textContent.trim()).toBe('导入 5000 条流水'))
    const previews = fetchMock.mock.calls
      .map(([url]) => url)
      .filter((u) => u.startsWith('/api/import/preview'))
    expect(previews).toEqual([
      '/api/import/preview?create_categories=1&skip_duplicates=1',
      '/api/import/preview?create_categories=1&skip_duplicates=0',
    ])
  })

  test.each([
    [
      'every entry importable',
      { shown: 3, entryCount: 3, importable: 3 },
      '将导入的流水：共 3 行',
      '导入 3 条流水',
      false,
    ],
    [
      'every entry a duplicate left out',
      { shown: 2, entryCount: 2, importable: 0, duplicates: 2 },
      '将导入的流水：共 2 行',
      '导入 0 条流水',
      true,
    ],
    [
      'no entries',
      { shown: 0, entryCount: 0, importable: 0 },
      '将导入的流水：共 0 行',
      '导入 0 条流水',
      true,
    ],
  ])('%s', async (_, answer, text, button, disabled) => {
    stubApi((url) =>
      url.startsWith('/api/categories') || url.startsWith('/api/accounts')
        ? { body: [] }
        : { body: previewAnswer(answer) },
    )
    view = mountView(ImportView)
    await pickFile(view.el)
    await vi.waitFor(() => expect(caption(view.el)).toBe(text))
    expect(importButton(view.el).textContent.trim()).toBe(button)
    expect(importButton(view.el).disabled).toBe(disabled)
    const empty = view.el.querySelector('table.entries td.empty')
    expect(empty?.textContent ?? null).toBe(answer.entryCount === 0 ? '没有可导入的流水' : null)
  })
})

describe('mapping a bill category', () => {
  test('one of both types is mapped once per type, each only to its own type, and the preview follows at once', async () => {
    const cats = [
      { id: 4, name: '转入', type: 'income', icon: '' },
      { id: 9, name: '转出', type: 'expense', icon: '' },
    ]
    const fetchMock = stubApi((url) => {
      if (url.startsWith('/api/accounts')) return { body: [] }
      if (url.startsWith('/api/categories')) return { body: cats }
      const answer = previewAnswer({ shown: 2, entryCount: 2, importable: 2 })
      answer.new_categories = [
        { name: '转账', type: 'income' },
        { name: '转账', type: 'expense' },
      ]
      return { body: answer }
    })
    view = mountView(ImportView)
    await pickFile(view.el)
    await vi.waitFor(() => expect(view.el.querySelectorAll('.mapping select')).toHaveLength(2))
    const [incomeSide, expenseSide] = view.el.querySelectorAll('.mapping select')
    const offered = (select) => [...select.options].map((o) => o.textContent.trim())
    expect(offered(incomeSide)).toEqual(['新建收入分类「转账」', '归入 收入·转入'])
    expect(offered(expenseSide)).toEqual(['新建支出分类「转账」', '归入 支出·转出'])

    expenseSide.value = '9'
    expenseSide.dispatchEvent(new Event('change'))
    await vi.waitFor(() =>
      expect(fetchMock.mock.calls.map(([url]) => decodeURIComponent(url))).toContain(
        '/api/import/preview?create_categories=1&skip_duplicates=1&map_expense=转账:9',
      ),
    )
  })
})

describe('what the preview learns and asks', () => {
  const cats = [
    { id: 9, name: '咖啡', type: 'expense', icon: '' },
    { id: 4, name: '工资', type: 'income', icon: '' },
  ]
  const entry = (line, over) => ({
    line,
    happened_at: '2024-05-01T12:00:00+08:00',
    type: 'expense',
    amount: 2600,
    category: '餐饮',
    note: '喜茶 拿铁',
    counterparty: '喜茶',
    duplicate: false,
    rule_id: null,
    possible_duplicate: null,
    ...over,
  })
  // The server's side: rules made so far, and a preview that files the tea
  // shop's rows by the rule once there is one.
  function server(entries, extra = {}) {
    const made = []
    const fetchMock = stubApi((url) => {
      if (url.startsWith('/api/accounts')) return { body: [] }
      if (url.startsWith('/api/categories')) return { body: cats }
      if (url.startsWith('/api/rules')) {
        const last = fetchMock.mock.calls.at(-1)
        if (last[1]?.method === 'POST') made.push({ id: 31, position: 1, ...JSON.parse(last[1].body) })
        return { body: last[1]?.method === 'POST' ? made.at(-1) : made }
      }
      const answer = previewAnswer({ shown: 0, entryCount: entries.length, importable: entries.length })
      answer.entries = entries.map((e) =>
        made.length > 0 && e.counterparty === '喜茶' ? { ...e, category: '咖啡', rule_id: 31 } : e,
      )
      return { body: { ...answer, ...extra } }
    })
    return fetchMock
  }
  const previews = (fetchMock) =>
    fetchMock.mock.calls
      .map(([url]) => decodeURIComponent(url))
      .filter((u) => u.startsWith('/api/import/preview'))
  const rows = (el) =>
    [...el.querySelectorAll('table.entries tbody tr')].map((r) => [
      r.cells[4].textContent.trim(),
      r.cells[7].textContent.trim(),
    ])

  test('a changed category offers its rule once; one click makes it and every matching row follows', async () => {
    const fetchMock = server([
      entry(5),
      entry(6, { note: '喜茶 果茶' }),
      entry(7, { counterparty: '星巴克', note: '美式' }),
    ])
    view = mountView(ImportView)
    await pickFile(view.el)
    await vi.waitFor(() => expect(rows(view.el)).toHaveLength(3))

    const change = async (line, id) => {
      view.el.querySelector(`button[title="更改第 ${line} 行的分类"]`).click()
      await vi.waitFor(() => expect(view.el.querySelector('select.row-category')).not.toBeNull())
      const select = view.el.querySelector('select.row-category')
      select.value = id
      select.dispatchEvent(new Event('change'))
    }
    await change(5, '9')
    await vi.waitFor(() =>
      expect(view.el.querySelector('.offer')?.textContent).toContain('以后「交易对方 喜茶」都记为「咖啡」？'),
    )
    await vi.waitFor(() => expect(previews(fetchMock).at(-1)).toContain('line_category=5:9'))
    expect(rows(view.el)[0]).toEqual(['咖啡', ''])
    expect(rows(view.el)[1]).toEqual(['餐饮', ''])

    view.el.querySelector('.offer button').click()
    await vi.waitFor(() =>
      expect(rows(view.el)).toEqual([
        ['咖啡', '规则 1'],
        ['咖啡', '规则 1'],
        ['餐饮', ''],
      ]),
    )
    const post = fetchMock.mock.calls.find(([url, o]) => url === '/api/rules' && o?.method === 'POST')
    expect(JSON.parse(post[1].body)).toMatchObject({
      field: 'counterparty',
      op: 'equals',
      text: '喜茶',
      type: 'expense',
      category_id: 9,
    })

    // The same counterparty changed again is not asked about twice.
    await change(6, '9')
    await vi.waitFor(() => expect(previews(fetchMock).at(-1)).toContain('line_category=6:9'))
    expect(view.el.querySelector('.offer')).toBeNull()
  })

  test('a possible duplicate by order number is skipped unless kept; the others wait for a choice', async () => {
    const stored = { id: 70, happened_at: '2024-05-01T12:05:00+08:00', amount: 2600, note: '喜茶' }
    const fetchMock = server([
      entry(5, { possible_duplicate: stored, duplicate_choice: 'skip' }),
      entry(6, { possible_duplicate: stored, duplicate_choice: 'ask' }),
      entry(7),
    ])
    view = mountView(ImportView)
    await pickFile(view.el)
    await vi.waitFor(() => expect(rows(view.el)).toHaveLength(3))
    expect(importButton(view.el).disabled).toBe(true)
    expect(view.el.textContent).toContain('还有 1 行可能与已有流水重复')
    const radio = (line, n) => view.el.querySelectorAll(`input[name="dup-${line}"]`)[n]
    expect(radio(5, 1).checked).toBe(true)

    radio(6, 0).checked = true
    radio(6, 0).dispatchEvent(new Event('change'))
    await vi.waitFor(() => expect(importButton(view.el).disabled).toBe(false))
    expect(previews(fetchMock).at(-1)).toMatch(/keep_rows=6&skip_rows=5$/)
  })

  test.each([
    ['agrees', true, false],
    ['differs', false, true],
  ])('the bill’s own total shows beside the counted one, marked when it %s', async (_, agrees, marked) => {
    server([entry(5)], {
      bill_summary: {
        count: 2,
        amount: 13177,
        counted_count: 1,
        counted_amount: agrees ? 13177 : 4193,
        agrees,
      },
    })
    view = mountView(ImportView)
    await pickFile(view.el)
    await vi.waitFor(() => expect(view.el.querySelector('.bill-summary')).not.toBeNull())
    expect(view.el.querySelector('.bill-summary p').textContent.replace(/\s+/g, '')).toBe(
      `账单自带的合计：支出2笔，131.77元；预览计入：支出1笔，${agrees ? '131.77' : '41.93'}元。`,
    )
    expect(view.el.querySelector('.summary-differs') !== null).toBe(marked)
  })
})

describe('booking a bill on accounts', () => {
  test('accounts kept from an earlier bill map the next one; a choice is sent and kept', async () => {
    localStorage.clear()
    localStorage.setItem('mavrel.importAccounts', JSON.stringify({ 零钱: 2, 旧卡: 9 }))
    const accounts = [
      { id: 2, name: '微信零钱', archived: false },
      { id: 3, name: '工商银行卡', archived: false },
      { id: 9, name: '旧卡', archived: true },
    ]
    const fetchMock = stubApi((url) => {
      if (url.startsWith('/api/accounts')) return { body: accounts }
      if (url.startsWith('/api/categories')) return { body: [] }
      const mapped = new URL(url, 'http://host').searchParams.getAll('account_map')
      return {
        body: {
          ...previewAnswer({ shown: 1, entryCount: 1, importable: 1 }),
          payment_methods: [
            { text: '零钱', rows: 2 },
            { text: '旧卡', rows: 1 },
          ],
          counterparts: [{ text: '工行', rows: 1 }],
          transfer_count: mapped.length === 2 ? 1 : 0,
        },
      }
    })
    const previews = () =>
      fetchMock.mock.calls
        .map(([url]) => decodeURIComponent(url))
        .filter((u) => u.startsWith('/api/import/preview'))
    view = mountView(ImportView)
    await pickFile(view.el)

    // The archived account kept for 旧卡 is not offered again.
    await vi.waitFor(() => expect(previews().at(-1)).toMatch(/account_map=零钱:2$/))
    await vi.waitFor(() => expect(view.el.querySelector('#method-0').value).toBe('2'))
    expect(view.el.querySelector('#method-1').value).toBe('')
    expect([...view.el.querySelector('#method-1').options].map((o) => o.textContent.trim())).toEqual([
      '不记入账户',
      '微信零钱',
      '工商银行卡',
    ])

    const counterpart = view.el.querySelector('#counterpart-0')
    counterpart.value = '3'
    counterpart.dispatchEvent(new Event('change'))
    await vi.waitFor(() => expect(importButton(view.el).textContent.trim()).toBe('导入 1 条流水和 1 笔转账'))
    expect(previews().at(-1)).toMatch(/account_map=零钱:2&account_map=工行:3$/)
    expect(JSON.parse(localStorage.getItem('mavrel.importAccounts'))).toEqual({ 零钱: 2, 旧卡: 9, 工行: 3 })
  })
})
