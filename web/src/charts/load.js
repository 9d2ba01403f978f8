// The charting library is a chunk of its own: views load it through here,
// never with a static import, so that no screen waits for it but a chart.
import { UNREACHABLE } from '../api/messages'

// loadCharts resolves with the echarts object; the chunk loads once. A chunk
// that cannot be fetched means the server is gone, and says so.
export const loadCharts = () =>
  import('./echarts').then(
    (m) => m.default,
    () => {
      throw new Error(UNREACHABLE)
    },
  )
