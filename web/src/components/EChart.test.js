// @vitest-environment happy-dom
import { createApp, h, shallowRef } from 'vue'
import { afterEach, expect, test, vi } from 'vitest'
import EChart from './EChart.vue'

// Every instance made, as a log of the calls it got.
const instances = []
vi.mock('../charts/load', () => ({
  loadCharts: async () => ({
    init: (dom) => {
      const calls = []
      instances.push(calls)
      return {
        getDom: () => dom,
        on() {},
        getZr: () => ({ on() {} }),
        clear: () => calls.push('clear'),
        setOption: (o) => calls.push(`set ${o.name}`),
        resize: () => calls.push('resize'),
        dispose: () => calls.push('dispose'),
      }
    },
  }),
}))

afterEach(() => {
  instances.length = 0
  vi.unstubAllGlobals()
})

test('one instance from the first options to the unmount, resized with its element', async () => {
  const observed = []
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(callback) {
        this.callback = callback
      }
      observe(el) {
        observed.push(() => this.callback([{ target: el }]))
      }
      disconnect() {
        observed.length = 0
      }
    },
  )
  const options = shallowRef(undefined)
  const el = document.createElement('div')
  const app = createApp({ render: () => h(EChart, { class: 'chart', options: options.value }) })
  app.mount(el)
  expect(instances).toHaveLength(0)
  expect(el.firstElementChild.className).toBe('chart')

  options.value = { name: 'a' }
  await vi.waitFor(() => expect(instances).toEqual([['clear', 'set a']]))
  options.value = { name: 'b' }
  await vi.waitFor(() => expect(instances[0].at(-1)).toBe('set b'))
  // null clears what was drawn and draws nothing.
  options.value = null
  await vi.waitFor(() => expect(instances[0].at(-1)).toBe('clear'))
  expect(instances[0]).toEqual(['clear', 'set a', 'clear', 'set b', 'clear'])

  observed.forEach((fire) => fire())
  expect(instances[0].at(-1)).toBe('resize')
  app.unmount()
  expect(instances).toHaveLength(1)
  expect(instances[0].at(-1)).toBe('dispose')
  expect(observed).toHaveLength(0)
})
