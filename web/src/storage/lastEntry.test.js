import { expect, test } from 'vitest'
import { recallLastEntry, rememberLastEntry } from './lastEntry'

// A stand-in for the browser's storage.
function memoryStorage(initial = {}) {
  const items = new Map(Object.entries(initial))
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
  }
}

test('what was remembered is recalled', () => {
  const storage = memoryStorage()
  expect(recallLastEntry(storage)).toBeNull()
  rememberLastEntry({ type: 'income', category_id: 7 }, storage)
  expect(recallLastEntry(storage)).toEqual({ type: 'income', category_id: 7 })
})

test.each([
  ['not JSON', '{'],
  ['another type', '{"type":"transfer","category_id":1}'],
  ['no category', '{"type":"expense"}'],
  ['a category as text', '{"type":"expense","category_id":"1"}'],
  ['null', 'null'],
])('a kept value that is %s counts as nothing kept', (_, text) => {
  expect(recallLastEntry(memoryStorage({ 'mavrel.lastEntry': text }))).toBeNull()
})

test('storage that throws or is missing neither fails nor recalls', () => {
  const refusing = {
    getItem: () => {
      throw new Error('denied')
    },
    setItem: () => {
      throw new Error('quota')
    },
  }
  expect(() => rememberLastEntry({ type: 'expense', category_id: 1 }, refusing)).not.toThrow()
  expect(recallLastEntry(refusing)).toBeNull()
  expect(recallLastEntry(null)).toBeNull()
})
