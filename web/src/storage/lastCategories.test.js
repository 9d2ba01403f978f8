import { expect, test } from 'vitest'
import { recallLastCategory, rememberLastCategory } from './lastCategories'

// A stand-in for the browser's storage.
function memoryStorage(initial = {}) {
  const items = new Map(Object.entries(initial))
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
  }
}

test('each type keeps its own category: an income entry never changes the expense one', () => {
  const storage = memoryStorage()
  expect(recallLastCategory('expense', storage)).toBeNull()
  rememberLastCategory('expense', 3, storage)
  rememberLastCategory('income', 7, storage)
  expect([recallLastCategory('expense', storage), recallLastCategory('income', storage)]).toEqual([3, 7])
  rememberLastCategory('expense', 4, storage)
  expect([recallLastCategory('expense', storage), recallLastCategory('income', storage)]).toEqual([4, 7])
  rememberLastCategory('transfer', 9, storage)
  expect(recallLastCategory('transfer', storage)).toBeNull()
})

test.each([
  ['not JSON', '{', null],
  ['null', 'null', null],
  ['a category as text', '{"expense":"1"}', null],
  ['the other type only', '{"income":2}', null],
  ['beside other members', '{"expense":5,"x":1}', 5],
])('a kept value that is %s recalls %j for expenses', (_, text, id) => {
  expect(recallLastCategory('expense', memoryStorage({ 'mavrel.lastCategories': text }))).toBe(id)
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
  expect(() => rememberLastCategory('expense', 1, refusing)).not.toThrow()
  expect(recallLastCategory('expense', refusing)).toBeNull()
  expect(recallLastCategory('expense', null)).toBeNull()
})
