// A chart's tooltip drawn by the page rather than by the charting library,
// whose tooltip would double the weight of the chart chunk: a box of plain
// text (names typed by the user stay text) beside the pointer, inside the
// chart's element.

// attachTip gives { show(text, x, y), hide() } for the chart; x and y are
// the pointer's place within the chart's element.
export function attachTip(chart) {
  const host = chart.getDom()
  const box = document.createElement('div')
  box.className = 'chart-tip'
  box.hidden = true
  host.appendChild(box)
  const hide = () => {
    box.hidden = true
  }
  const show = (text, x, y) => {
    if (!text) {
      hide()
      return
    }
    box.textContent = text
    box.hidden = false
    const left = Math.min(x + 14, host.clientWidth - box.offsetWidth - 4)
    const top = y - box.offsetHeight - 10 < 4 ? y + 14 : y - box.offsetHeight - 10
    box.style.left = `${Math.max(4, left)}px`
    box.style.top = `${top}px`
  }
  chart.on('globalout', hide)
  return { show, hide }
}

// tipItems shows text(item) for the item (slice, bar) under the pointer.
export function tipItems(chart, text) {
  const tip = attachTip(chart)
  chart.on('mouseover', (p) => tip.show(text(p), p.event.offsetX, p.event.offsetY))
  chart.on('mouseout', tip.hide)
  return tip
}
