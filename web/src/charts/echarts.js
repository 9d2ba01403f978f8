// Only the parts of ECharts that the charts draw with. Loaded through
// load.js only, so it stays a chunk of its own.
import * as echarts from 'echarts/core'
import { BarChart, PieChart } from 'echarts/charts'
// The plain legend and the simple grid are all the two charts use; their
// full forms (scrolling legend, axis pointers) would only add weight.
import {
  GridSimpleComponent,
  LegendPlainComponent,
  TooltipComponent,
} from 'echarts/components'
import { CanvasRenderer } from 'echarts/renderers'

echarts.use([
  PieChart,
  BarChart,
  TooltipComponent,
  LegendPlainComponent,
  GridSimpleComponent,
  CanvasRenderer,
])

export default echarts
