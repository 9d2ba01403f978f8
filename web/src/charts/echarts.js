// Only the parts of ECharts that the charts draw with. Loaded through
// load.js only, so it stays a chunk of its own.
import * as echarts from 'echarts/core'
import { BarChart, PieChart } from 'echarts/charts'
// The simple grid is all the bars need (axis pointers would only add
// weight); the ring's legend is the page's own list, not a drawn one.
import { GridSimpleComponent, TooltipComponent } from 'echarts/components'
import { CanvasRenderer } from 'echarts/renderers'

echarts.use([
  PieChart,
  BarChart,
  TooltipComponent,
  GridSimpleComponent,
  CanvasRenderer,
])

export default echarts
