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
    stubApi((url) => (url.startsWith('/api/categories') ? { body: [] } : { body: previewAnswer(answer) }))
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
