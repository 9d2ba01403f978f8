import { describe, expect, test, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { isBareAddress, openOnOverview } from './opening'

const blank = { render: () => null }

async function opened(bare, hasEntries) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: ['/', '/home', '/edit'].map((path) => ({ path, component: blank })),
  })
  openOnOverview(router, { bare, hasEntries })
  await router.push('/')
  return router
}

describe('openOnOverview', () => {
  test.each([
    ['a bare address of a book with entries', true, async () => true, '/home'],
    ['a bare address of an empty book', true, async () => false, '/'],
    ['a bare address when the question fails', true, () => Promise.reject(new Error('gone')), '/'],
    ['an address naming the list', false, async () => true, '/'],
  ])('%s opens %s', async (_, bare, hasEntries, path) => {
    expect((await opened(bare, hasEntries)).currentRoute.value.path).toBe(path)
  })

  test('asks once: the list stays one click away', async () => {
    const hasEntries = vi.fn(async () => true)
    const router = await opened(true, hasEntries)
    await router.push('/')
    expect(router.currentRoute.value.path).toBe('/')
    expect(hasEntries).toHaveBeenCalledTimes(1)
  })
})

test.each([
  ['', true],
  ['#', true],
  ['#/', false],
  ['#/home', false],
])('the fragment %j is bare: %s', (hash, bare) => {
  expect(isBareAddress({ hash })).toBe(bare)
})
