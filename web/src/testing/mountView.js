// Test helpers for views under a simulated page (happy-dom): mount one with
// a router of its own, and answer its API requests from a table.
import { createApp } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'
import { vi } from 'vitest'

// mountView mounts a view on a fresh element of the page; every path is a
// blank route, so the view may move elsewhere. Unmount with unmount().
export function mountView(component) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:rest(.*)*', component: { render: () => null } }],
  })
  const el = document.createElement('div')
  document.body.appendChild(el)
  const app = createApp(component)
  app.use(router)
  app.mount(el)
  return {
    el,
    router,
    unmount() {
      app.unmount()
      el.remove()
    },
  }
}

// stubApi answers fetch with answer(url, init) -> { body, headers } (body as
// JSON) and gives the mock, whose calls list the requests.
export function stubApi(answer) {
  const fetchMock = vi.fn(async (url, init) => {
    const { body, headers = {} } = answer(url, init)
    return new Response(JSON.stringify(body), {
      status: 200,
      headers: { 'Content-Type': 'application/json', ...headers },
    })
  })
  vi.stubGlobal('fetch', fetchMock)
  return fetchMock
}
