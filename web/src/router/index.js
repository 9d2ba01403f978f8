import { createRouter, createWebHashHistory } from 'vue-router'
import { summary } from '../api'
import TransactionListView from '../views/TransactionListView.vue'
import { lazyViews } from './lazyViews'
import { isBareAddress, openOnOverview } from './opening'

// Fragment routes; a path that matches none shows only the navigation bar.
// The list is the first screen and comes with the page.
export const routes = [
  { path: '/', component: TransactionListView },
  { path: '/home', component: lazyViews.home },
  { path: '/edit', component: lazyViews.form },
  { path: '/categories', component: lazyViews.categories },
  { path: '/statistics', component: lazyViews.statistics },
  { path: '/budgets', component: lazyViews.budgets },
  { path: '/recurring', component: lazyViews.recurring },
  { path: '/import', component: lazyViews.import },
  { path: '/accounts', component: lazyViews.accounts },
  { path: '/accounts/:id(\\d+)', component: lazyViews.account },
  { path: '/transfer', component: lazyViews.transfer },
]

const hasEntries = async () => ((await summary())?.count ?? 0) > 0

export function createAppRouter() {
  const bare = isBareAddress(window.location)
  const router = createRouter({ history: createWebHashHistory(), routes })
  openOnOverview(router, { bare, hasEntries })
  return router
}
