import { describe, expect, test } from 'vitest'
import { recallImportAccounts, rememberImportAccount } from './importAccounts'

function memory(initial = {}) {
  const items = { ...initial }
  return {
    getItem: (k) => items[k] ?? null,
    setItem: (k, v) => {
      items[k] = v
    },
  }
}

describe('import accounts kept per payment text', () => {
  test('remembers, replaces and forgets one text at a time', () => {
    const storage = memory()
    rememberImportAccount('零钱', 2, storage)
    rememberImportAccount('工商银行(1234)', 3, storage)
    rememberImportAccount('零钱', 4, storage)
    expect(recallImportAccounts(storage)).toEqual({ 零钱: 4, '工商银行(1234)': 3 })
    rememberImportAccount('零钱', null, storage)
    expect(recallImportAccounts(storage)).toEqual({ '工商银行(1234)': 3 })
  })

  test.each([['not json'], ['[1,2]'], ['null'], ['{"零钱":"2"}']])(
    'anything else kept counts as nothing: %s',
    (text) => {
      expect(recallImportAccounts(memory({ 'mavrel.importAccounts': text }))).toEqual({})
    },
  )

  test('a storage that refuses is passed over', () => {
    const refusing = {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('denied')
      },
    }
    expect(() => rememberImportAccount('零钱', 2, refusing)).not.toThrow()
    expect(recallImportAccounts(refusing)).toEqual({})
  })
})
