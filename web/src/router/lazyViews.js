// Every view but the list is a chunk of its own, so the first screen waits
// for none of their code (the statistics view's charting library least).
import { loadCharts } from '../charts/load'
import { whenIdle } from '../idle'

export const lazyViews = {
  home: () => import('../views/HomeView.vue'),
  form: () => import('../views/TransactionFormView.vue'),
  categories: () => import('../views/CategoryManageView.vue'),
  // The view's charts need the chart code: asking for it here fetches both
  // at once rather than one after the other.
  statistics: () => {
    loadCharts().catch(() => {})
    return import('../views/StatisticsView.vue')
  },
  budgets: () => import('../views/BudgetView.vue'),
  recurring: () => import('../views/RecurringView.vue'),
  import: () => import('../views/ImportView.vue'),
  // The net-worth chart needs the chart code, as the statistics view does.
  accounts: () => {
    loadCharts().catch(() => {})
    return import('../views/AccountsView.vue')
  },
  account: () => import('../views/AccountView.vue'),
  transfer: () => import('../views/TransferFormView.vue'),
}

// prefetchViews fetches their chunks (the chart code with the statistics
// view's) when the browser is next idle: once the first screen has shown,
// every view opens even if the server has gone.
export function prefetchViews() {
  whenIdle(() => {
    for (const load of Object.values(lazyViews)) {
      load().catch(() => {})
    }
  })
}
