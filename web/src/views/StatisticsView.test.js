// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { mountView, stubApi } from '../testing/mountView'
import StatisticsView from './StatisticsView.vue'

// The charts draw into stand-ins: the page has no canvas.
const drawnOptions = []
vi.mock('../charts/load', () => ({
  loadCharts: async () => ({
    init: (dom) => ({
      getDom: () => dom,
      on() {},
      getZr: () => ({ on() {} }),
      clear() {},
      setOption: (options) => drawnOptions.push(options),
      resize() {},
      dispose() {},
    }),
  }),
}))

const months = [
  { month: '1924-06', income: 0, expense: 100, net: -100, count: 1 },
  { month: '2024-05', income: 500, expense: 0, net: 500, count: 1 },
]

beforeEach(() => {
  drawnOptions.length = 0
  if (!('ResizeObserver' in window)) {
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        disconnect() {}
      },
    )
  }
})

let view
afterEach(() => {
  view?.unmount()
  vi.unstubAllGlobals()
})

describe('the monthly trend', () => {
  test.each([
    ['a clamped range says so', { 'X-Mavrel-Range-Clamped': '1' }, true],
    ['a whole range says nothing', {}, false],
  ])('%s', async (_, headers, said) => {
    stubApi((url) => {
      if (url.startsWith('/api/statistics/summary'))
        return { body: { income: 500, expense: 100, net: 400, count: 2 } }
      if (url.startsWith('/api/statistics/monthly')) return { body: months, headers }
      return { body: [] }
    })
    view = mountView(StatisticsView)
    await vi.waitFor(() => expect(drawnOptions.some((o) => o.xAxis?.data?.length === 2)).toBe(true))
    const note = view.el.querySelector('.clamped')
    expect(note?.textContent ?? null).toBe(said ? '仅显示最近 100 年' : null)
    if (said) {
      // The note stands with the trend chart.
      expect(note.closest('.chart-wrap').querySelector('.chart.trend')).not.toBeNull()
    }
  })
})
