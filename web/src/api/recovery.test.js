import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { createRecovery, RETRY_MS } from './recovery'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

// A probe whose answers the test decides one by one.
function heldProbe() {
  const pending = []
  const probe = vi.fn(
    () =>
      new Promise((resolve, reject) => {
        pending.push({ resolve, reject })
      }),
  )
  return {
    probe,
    answer: (ok) => (ok ? pending.shift().resolve() : pending.shift().reject(new Error('down'))),
  }
}

test('asks every few seconds, one question at a time, and tells each listener once it answers', async () => {
  const { probe, answer } = heldProbe()
  const recovery = createRecovery({ probe })
  const back = vi.fn()
  recovery.onBack(back)

  recovery.lost()
  recovery.lost()
  expect(recovery.down.value).toBe(true)
  await vi.advanceTimersByTimeAsync(RETRY_MS - 1)
  expect(probe).toHaveBeenCalledTimes(0)
  await vi.advanceTimersByTimeAsync(1)
  expect(probe).toHaveBeenCalledTimes(1)

  // A slow question is never joined by another.
  await vi.advanceTimersByTimeAsync(RETRY_MS * 3)
  expect(probe).toHaveBeenCalledTimes(1)
  answer(false)
  await vi.advanceTimersByTimeAsync(RETRY_MS)
  expect(probe).toHaveBeenCalledTimes(2)
  expect(back).not.toHaveBeenCalled()

  answer(true)
  await vi.advanceTimersByTimeAsync(0)
  expect(recovery.down.value).toBe(false)
  expect(back).toHaveBeenCalledTimes(1)
  await vi.advanceTimersByTimeAsync(RETRY_MS * 3)
  expect(probe).toHaveBeenCalledTimes(2)

  // A second outage starts again; a listener that left is not told.
  const stopListening = recovery.onBack(vi.fn())
  stopListening()
  recovery.lost()
  await vi.advanceTimersByTimeAsync(RETRY_MS)
  answer(true)
  await vi.advanceTimersByTimeAsync(0)
  expect(back).toHaveBeenCalledTimes(2)
})

test('stop ends the questions', async () => {
  const { probe } = heldProbe()
  const recovery = createRecovery({ probe })
  recovery.lost()
  recovery.stop()
  await vi.advanceTimersByTimeAsync(RETRY_MS * 2)
  expect(probe).not.toHaveBeenCalled()
  expect(recovery.down.value).toBe(false)
})
