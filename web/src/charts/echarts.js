// Only the parts of ECharts that the charts draw with. Loaded through
// load.js only, so it stays a chunk of its own; only init leaves it, which
// lets the bundler drop the rest of the library's exports.
import { init, use } from 'echarts/core'
import { BarChart, LineChart, PieChart } from 'echarts/charts'
// The simple grid is all the bars and the trend need; the ring's legend and
// the tooltips are the page's own (tip.js), not drawn ones.
import { GridSimpleComponent } from 'echarts/components'
import { CanvasRenderer } from 'echarts/renderers'

use([PieChart, BarChart, LineChart, GridSimpleComponent, CanvasRenderer])

export default { init }
