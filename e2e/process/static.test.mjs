// The web client's files and every other path the API does not take, over
// real HTTP against the built executable.
import assert from 'node:assert/strict'
import net from 'node:net'
import os from 'node:os'
import zlib from 'node:zlib'
import { after, before, describe, test } from 'node:test'
import { rawRequest } from '../lib/http.mjs'
import { PORT, startServer } from '../lib/server.mjs'

const NOT_FOUND = '404 page not found\n'
// fetch would take any compressed form and unpack it: ask for the plain bytes.
const PLAIN = { 'Accept-Encoding': 'identity' }

describe('static files and routing fallbacks', () => {
  let server
  let base
  let assets // { js, css } paths taken from the page: the entry script and the style sheet

  before(async () => {
    server = await startServer()
    base = server.url.replace(/\/$/, '')
  })
  after(async () => {
    await server.stop()
  })

  test('"/" answers the page, which names one entry script and one style sheet', async () => {
    const res = await fetch(`${base}/`, { headers: PLAIN })
    assert.equal(res.status, 200)
    assert.equal(res.headers.get('content-type'), 'text/html; charset=utf-8')
    assert.equal(res.headers.get('accept-ranges'), 'bytes')
    assert.equal(res.headers.get('last-modified'), null)
    const page = await res.text()
    assert.equal(Number(res.headers.get('content-length')), Buffer.byteLength(page))
    assert.match(page, /<div id="app"><\/div>/)
    const js = page.match(/<script type="module" crossorigin src="\.(\/assets\/index-[^"]+\.js)"><\/script>/)
    const css = page.match(/<link rel="stylesheet" crossorigin href="\.(\/assets\/index-[^"]+\.css)">/)
    assert.ok(js && css, page)
    assets = { js: js[1], css: css[1] }

    const post = await fetch(`${base}/`, { method: 'POST', body: 'x', headers: PLAIN })
    assert.equal(post.status, 200)
    assert.equal(await post.text(), page)
  })

  test('assets are typed by extension and honour HEAD and byte ranges', async () => {
    for (const [file, type] of [
      [assets.js, 'text/javascript; charset=utf-8'],
      [assets.css, 'text/css; charset=utf-8'],
    ]) {
      const full = await fetch(base + file, { headers: PLAIN })
      assert.equal(full.status, 200)
      assert.equal(full.headers.get('content-type'), type)
      assert.equal(full.headers.get('last-modified'), null)
      const bytes = Buffer.from(await full.arrayBuffer())
      assert.equal(Number(full.headers.get('content-length')), bytes.length)

      const head = await rawRequest('HEAD', file)
      assert.equal(head.status, 200)
      assert.equal(head.headers['content-length'], String(bytes.length))
      assert.equal(head.headers['content-type'], type)
      assert.equal(head.body.length, 0)

      const part = await fetch(base + file, { headers: { Range: 'bytes=0-9' } })
      assert.equal(part.status, 206)
      assert.equal(part.headers.get('content-range'), `bytes 0-9/${bytes.length}`)
      assert.deepEqual(Buffer.from(await part.arrayBuffer()), bytes.subarray(0, 10))

      const tail = await fetch(base + file, { headers: { Range: 'bytes=-5' } })
      assert.equal(tail.status, 206)
      assert.deepEqual(Buffer.from(await tail.arrayBuffer()), bytes.subarray(bytes.length - 5))

      const beyond = await fetch(base + file, { headers: { Range: `bytes=${bytes.length}-` } })
      assert.equal(beyond.status, 416)
      assert.equal(beyond.headers.get('content-range'), `bytes */${bytes.length}`)
    }
  })

  test('the page, script and style go out compressed as accepted; the page revalidates', async () => {
    for (const [file, caching] of [
      ['/', 'no-cache'],
      [assets.js, 'public, max-age=31536000, immutable'],
      [assets.css, 'public, max-age=31536000, immutable'],
    ]) {
      const plain = await rawRequest('GET', file)
      assert.equal(plain.headers['content-encoding'], undefined, file)
      assert.equal(plain.headers['cache-control'], caching, file)
      assert.equal(plain.headers.vary, 'Accept-Encoding', file)
      for (const [accept, coding, unpack] of [
        ['gzip', 'gzip', zlib.gunzipSync],
        ['gzip, deflate, br', 'br', zlib.brotliDecompressSync],
      ]) {
        const packed = await rawRequest('GET', file, { headers: { 'Accept-Encoding': accept } })
        assert.equal(packed.status, 200, `${file} ${accept}`)
        assert.equal(packed.headers['content-encoding'], coding, `${file} ${accept}`)
        assert.equal(packed.headers['cache-control'], caching, `${file} ${accept}`)
        assert.equal(Number(packed.headers['content-length']), packed.body.length)
        assert.ok(packed.body.length < plain.body.length, `${file} ${accept}`)
        assert.deepEqual(unpack(packed.body), plain.body, `${file} ${accept}`)
        assert.notEqual(packed.headers.etag, plain.headers.etag)

        const again = await rawRequest('GET', file, {
          headers: { 'Accept-Encoding': accept, 'If-None-Match': packed.headers.etag },
        })
        assert.equal(again.status, 304, `${file} ${accept}`)
        assert.equal(again.body.length, 0)
        assert.equal(again.headers.etag, packed.headers.etag)
      }
    }
  })

  test('every script the entry reaches is served; "/assets/" lists exactly those and the style sheet', async () => {
    // Scripts name each other as "./name-hash.js" (imports and chunks loaded
    // on demand); the walk follows those names from the entry.
    const scripts = new Set([assets.js.slice('/assets/'.length)])
    for (const name of scripts) {
      const res = await fetch(`${base}/assets/${name}`, { headers: PLAIN })
      assert.equal(res.status, 200, name)
      assert.equal(res.headers.get('content-type'), 'text/javascript; charset=utf-8', name)
      for (const [, next] of (await res.text()).matchAll(/["']\.\/([\w.-]+\.js)["']/g)) scripts.add(next)
    }
    assert.ok(scripts.size > 1, 'the views beyond the first screen come as chunks of their own')

    const listing = await fetch(`${base}/assets/`)
    assert.equal(listing.status, 200)
    assert.equal(listing.headers.get('content-type'), 'text/html; charset=utf-8')
    const names = [...scripts, assets.css.slice('/assets/'.length)].sort()
    assert.equal(
      await listing.text(),
      '<!doctype html>\n<meta name="viewport" content="width=device-width">\n<pre>\n' +
        names.map((n) => `<a href="${n}">${n}</a>\n`).join('') +
        '</pre>\n',
    )
  })

  test('redirects keep paths canonical', async () => {
    for (const [target, location] of [
      ['/index.html', './'],
      ['/assets', 'assets/'],
      [`${assets.js}/`, `../${assets.js.slice('/assets/'.length)}`],
    ]) {
      const res = await fetch(base + target, { redirect: 'manual' })
      assert.equal(res.status, 301, target)
      assert.equal(res.headers.get('location'), location, target)
    }
  })

  test('unclean paths are redirected (307) to the clean one with the query', async () => {
    for (const [target, location] of [
      ['//api/categories?type=income', '/api/categories?type=income'],
      ['/api/./categories', '/api/categories'],
      ['/assets/../api/x/..//categories', '/api/categories'],
    ]) {
      const res = await rawRequest('GET', target)
      assert.equal(res.status, 307, target)
      assert.equal(res.headers.location, location, target)
    }
  })

  test('whatever no API route takes answers 404 "404 page not found", never 405', async () => {
    for (const [method, target] of [
      ['DELETE', '/api/categories'],
      ['PATCH', '/api/transactions/1'],
      ['GET', '/api/categories/1'],
      ['GET', '/api/categories/'],
      ['PUT', '/api/transactions/'],
      ['PUT', '/api/transactions/12/x'],
      ['GET', '/api/statistics/by-category'],
      ['GET', '/nothing-here.js'],
    ]) {
      const res = await fetch(base + target, { method, redirect: 'manual' })
      assert.equal(res.status, 404, `${method} ${target}`)
      assert.equal(res.headers.get('content-type'), 'text/plain; charset=utf-8')
      assert.equal(res.headers.get('x-content-type-options'), 'nosniff')
      assert.equal(await res.text(), NOT_FOUND)
    }
  })

  test('HEAD /api/categories answers like GET without a body', async () => {
    const res = await rawRequest('HEAD', '/api/categories')
    assert.equal(res.status, 200)
    assert.equal(res.headers['content-type'], 'application/json; charset=utf-8')
    assert.equal(res.body.length, 0)
    assert.ok(res.headers.date)
  })

  test('the port is bound on IPv4 loopback only', async () => {
    const others = Object.values(os.networkInterfaces())
      .flat()
      .filter((a) => !a.internal)
      .map((a) => a.address)
    for (const host of ['::1', ...others]) {
      const reached = await new Promise((resolve) => {
        const socket = net.connect({ host, port: PORT })
        socket.once('connect', () => {
          socket.destroy()
          resolve(true)
        })
        socket.once('error', () => resolve(false))
      })
      assert.equal(reached, false, `reachable on ${host}`)
    }
  })
})
