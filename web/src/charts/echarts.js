// Only the parts of ECharts that the statistics view draws with, so the
// script stays one file of moderate size.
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
