// The charting library is a chunk of its own: views load it through here,
// never with a static import, so that no screen waits for it but a chart.

// loadCharts resolves with the echarts object; the chunk loads once.
export const loadCharts = () => import('./echarts').then((m) => m.default)

// prefetchCharts loads the chunk when the browser is next idle, so that the
// first chart shown need not wait for it. A failure is left to the chart.
export function prefetchCharts() {
  const start = () => loadCharts().catch(() => {})
  if (typeof window.requestIdleCallback === 'function') {
    window.requestIdleCallback(start, { timeout: 2000 })
  } else {
    setTimeout(start, 200)
  }
}
