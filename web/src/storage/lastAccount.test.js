import { expect, test } from 'vitest'
import { recallLastAccount, rememberLastAccount } from './lastAccount'

function memoryStorage(initial = {}) {
  const items = new Map(Object.entries(initial))
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
  }
}

test('the last account saved is recalled, and saving without one forgets it', () => {
  const storage = memoryStorage()
  expect(recallLastAccount(storage)).toBeNull()
  rememberLastAccount(4, storage)
  expect(recallLastAccount(storage)).toBe(4)
  rememberLastAccount(null, storage)
  expect(recallLastAccount(storage)).toBeNull()
})

test.each([
  ['not JSON', '{'],
  ['a text', '"4"'],
  ['a fraction', '4.5'],
  ['an object', '{"id":4}'],
])('a kept value that is %s recalls nothing', (_, text) => {
  expect(recallLastAccount(memoryStorage({ 'mavrel.lastAccount': text }))).toBeNull()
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
  expect(() => rememberLastAccount(1, refusing)).not.toThrow()
  expect(recallLastAccount(refusing)).toBeNull()
  expect(recallLastAccount(null)).toBeNull()
})
