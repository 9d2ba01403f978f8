// Helpers for the API tests: one real executable per test file (through the
// shared harness) and raw HTTP calls that show status, headers and bytes.
import http from 'node:http'
import { after, before } from 'node:test'
import { startServer } from '../lib/server.mjs'

// useServer starts the executable from a fresh directory before the file's
// tests and stops it after them. The returned object's `base` is filled in
// once the server is up.
export function useServer() {
  const state = { base: '', server: null }
  before(async () => {
    state.server = await startServer()
    state.base = state.server.url.replace(/\/$/, '')
  })
  after(async () => {
    await state.server?.stop()
  })
  return state
}

// call sends one request with node:http (so Host and Origin are ours to set)
// and resolves to { status, headers, body (Buffer), text, json }.
export function call(base, method, path, { body, headers = {} } = {}) {
  const url = new URL(base + path)
  return new Promise((resolve, reject) => {
    const req = http.request(
      {
        host: url.hostname,
        port: url.port,
        method,
        path: path,
        headers: { ...headers },
        agent: false,
      },
      (res) => {
        const chunks = []
        res.on('data', (c) => chunks.push(c))
        res.on('end', () => {
          const buf = Buffer.concat(chunks)
          const text = buf.toString('utf8')
          let json
          try {
            json = JSON.parse(text)
          } catch {
            json = undefined
          }
          resolve({ status: res.statusCode, headers: res.headers, body: buf, text, json })
        })
        res.on('error', reject)
      },
    )
    req.on('error', reject)
    if (body !== undefined) req.write(typeof body === 'string' ? body : JSON.stringify(body))
    req.end()
  })
}

// api binds call to a base address: api.get('/api/x'), api.post('/api/x', body), ...
export function client(state) {
  const send = (method) => (path, body, headers) => call(state.base, method, path, { body, headers })
  return {
    get: send('GET'),
    head: send('HEAD'),
    post: send('POST'),
    put: send('PUT'),
    patch: send('PATCH'),
    del: send('DELETE'),
  }
}
