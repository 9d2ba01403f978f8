import { createRouter, createWebHashHistory } from 'vue-router'
import TransactionListView from '../views/TransactionListView.vue'
import TransactionFormView from '../views/TransactionFormView.vue'
import CategoryManageView from '../views/CategoryManageView.vue'
import StatisticsView from '../views/StatisticsView.vue'
import ImportView from '../views/ImportView.vue'

// Fragment routes; a path that matches none shows only the navigation bar.
export const routes = [
  { path: '/', component: TransactionListView },
  { path: '/edit', component: TransactionFormView },
  { path: '/categories', component: CategoryManageView },
  { path: '/statistics', component: StatisticsView },
  { path: '/import', component: ImportView },
]

export function createAppRouter() {
  return createRouter({ history: createWebHashHistory(), routes })
}
