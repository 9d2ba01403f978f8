// A raw HTTP/1.1 exchange over one TCP connection, for requests that fetch
// would rewrite (unclean paths) or answers it hides (HEAD framing).
import net from 'node:net'
import { HOST, PORT } from './server.mjs'

// Sends `method target` with `headers` and "Connection: close", reads until
// the server closes, and returns { status, headers (lower-case names), body
// (Buffer), head (text) }.
export function rawRequest(method, target, { headers = {}, body = '' } = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: HOST, port: PORT })
    const chunks = []
    socket.on('data', (c) => chunks.push(c))
    socket.on('error', reject)
    socket.on('end', () => {
      const all = Buffer.concat(chunks)
      const split = all.indexOf('\r\n\r\n')
      const head = all.subarray(0, split).toString('latin1')
      const [statusLine, ...lines] = head.split('\r\n')
      const fields = {}
      for (const line of lines) {
        const colon = line.indexOf(':')
        fields[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim()
      }
      resolve({ status: Number(statusLine.split(' ')[1]), headers: fields, body: all.subarray(split + 4), head })
    })
    const extra = Object.entries({ Host: `${HOST}:${PORT}`, ...headers, Connection: 'close' })
      .map(([k, v]) => `${k}: ${v}\r\n`)
      .join('')
    const length = body === '' ? '' : `Content-Length: ${Buffer.byteLength(body)}\r\n`
    socket.write(`${method} ${target} HTTP/1.1\r\n${extra}${length}\r\n${body}`)
  })
}
