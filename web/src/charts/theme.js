// The chart colours of the page's scheme in force, read from its CSS
// variables (the light scheme's where one is missing).
import { LIGHT_THEME } from './options'

export const DARK_MEDIA = '(prefers-color-scheme: dark)'

export function chartTheme() {
  const css = getComputedStyle(document.documentElement)
  const read = (name, fallback) => css.getPropertyValue(name).trim() || fallback
  return {
    text: read('--text', LIGHT_THEME.text),
    muted: read('--muted', LIGHT_THEME.muted),
    line: read('--line', LIGHT_THEME.line),
    income: read('--income', LIGHT_THEME.income),
    expense: read('--expense', LIGHT_THEME.expense),
    net: read('--link', LIGHT_THEME.net),
  }
}
