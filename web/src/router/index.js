import { createRouter, createWebHashHistory } from 'vue-router'
import TransactionListView from '../views/TransactionListView.vue'
import { lazyViews } from './lazyViews'

// Fragment routes; a path that matches none shows only the navigation bar.
// The list is the first screen and comes with the page.
export const routes = [
  { path: '/', component: TransactionListView },
  { path: '/edit', component: lazyViews.form },
  { path: '/categories', component: lazyViews.categories },
  { path: '/statistics', component: lazyViews.statistics },
  { path: '/import', component: lazyViews.import },
  { path: '/accounts', component: lazyViews.accounts },
  { path: '/accounts/:id(\\d+)', component: lazyViews.account },
  { path: '/transfer', component: lazyViews.transfer },
]

export function createAppRouter() {
  return createRouter({ history: createWebHashHistory(), routes })
}
