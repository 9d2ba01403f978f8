// Test helpers for views under a simulated page (happy-dom): mount one with
// a router of its own, and answer its API requests from a table.
import { createApp } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'
import { vi } from 'vitest'

// mountView mounts a view on a fresh element of the page; every path is a
// blank route, so the view may move elsewhere. Unmount with unmount().
export function mountView(component) {
  return mountWith(component, blankRouter())
}

// mountViewAt mounts a view once its router stands at `path` (a view that
// reads its address's query from the start).
export async function mountViewAt(component, path) {
  const router = blankRouter()
  await router.push(path)
  return mountWith(component, router)
}

function blankRouter() {
  return createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:rest(.*)*', component: { render: () => null } }],
  })
}

function mountWith(component, router) {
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

// stubApi answers fetch with answer(url, options) -> { body, headers,
// status } (body as JSON, status 200 unless given) and gives the mock,
// whose calls list the requests.
export function stubApi(answer) {
  const fetchMock = vi.fn(async (url, options) => {
    const { body, headers = {}, status = 200 } = answer(url, options ?? {})
    return new Response(status === 204 ? null : JSON.stringify(body), {
      status,
      headers: { 'Content-Type': 'application/json', ...headers },
    })
  })
  vi.stubGlobal('fetch', fetchMock)
  return fetchMock
}
