import { expect, test } from 'vitest'
import { latestWins } from './latest'

test('answers that come back out of order: only the newest request is shown', async () => {
  const begin = latestWins()
  const other = latestWins()
  const shown = []
  const settle = []
  async function load(label) {
    const isLatest = begin()
    await new Promise((resolve) => settle.push(resolve))
    if (isLatest()) {
      shown.push(label)
    }
  }
  const first = load('first')
  const second = load('second')
  // A request of another series does not count against this one.
  other()
  settle[1]()
  await second
  settle[0]()
  await first
  expect(shown).toEqual(['second'])
})
