// The texts a person reads when a request fails. The server's own messages
// are plain Chinese and pass through; what it can only word technically
// (reader messages, storage errors, status lines) gets a plain text here.

export const UNREACHABLE = '无法连接 Mavrel，请确认程序仍在运行'
export const UNREADABLE_ANSWER = 'Mavrel 的回答不完整，请重试'
export const BAD_BODY = '提交的内容无法识别，请检查填写的值'
export const SERVER_FAULT = 'Mavrel 内部出错，请稍后重试'
// The server answers so while it replaces the ledger with a backup.
export const RESTORING = '正在恢复备份，请稍候'

const BAD_BODY_PREFIX = '请求体解析失败'

// Storage errors carry SQLite's text; the few a person can act on are named.
const STORAGE_CAUSES = [
  [/disk is full|SQLITE_FULL/i, '磁盘已满，无法写入'],
  [/database is locked|SQLITE_BUSY/i, '数据库正忙，请稍后重试'],
  [/readonly/i, '数据库文件只读，无法写入'],
]

const STATUS_TEXTS = { 403: '请求来源不被允许', 404: '请求的内容不存在' }

// errorText gives the text for a failed answer: its status and the "error"
// member of its body (absent when the body had none).
export function errorText(status, message) {
  const text = typeof message === 'string' ? message : ''
  if (status === 503 && text === RESTORING) {
    return RESTORING
  }
  if (status >= 500) {
    return STORAGE_CAUSES.find(([pattern]) => pattern.test(text))?.[1] ?? SERVER_FAULT
  }
  if (text.startsWith(BAD_BODY_PREFIX)) {
    return BAD_BODY
  }
  if (text !== '') {
    return text
  }
  return STATUS_TEXTS[status] ?? `请求未成功（状态 ${status}）`
}
