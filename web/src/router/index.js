import { createRouter, createWebHashHistory } from 'vue-router'
import TransactionListView from '../views/TransactionListView.vue'

// Fragment routes; a path that matches none shows only the navigation bar.
// The list is the first screen and comes with the page; every other view is
// a chunk of its own, fetched when first opened, so the first screen waits
// for none of their code (the statistics view's charting library least).
export const routes = [
  { path: '/', component: TransactionListView },
  { path: '/edit', component: () => import('../views/TransactionFormView.vue') },
  { path: '/categories', component: () => import('../views/CategoryManageView.vue') },
  { path: '/statistics', component: () => import('../views/StatisticsView.vue') },
]

export function createAppRouter() {
  return createRouter({ history: createWebHashHistory(), routes })
}
