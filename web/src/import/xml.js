// A minimal reader of the few spreadsheet parts an .xlsx bill needs. Those
// parts are machine-written and their elements of interest never nest in
// themselves (a cell holds no cell, a row no row), so each is found by one
// pattern; a prefix (x:c) is allowed. Much faster than building a document
// for a sheet of many thousand rows, and the same in every environment.

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" }

// unescapeXml turns the five named entities and numeric references into
// their characters; an unknown reference stays as written.
export function unescapeXml(text) {
  if (!text.includes('&')) return text
  return text.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, (whole, ref) => {
    if (ref[0] !== '#') return ENTITIES[ref] ?? whole
    const code = ref[1] === 'x' || ref[1] === 'X' ? parseInt(ref.slice(2), 16) : parseInt(ref.slice(1), 10)
    return code <= 0x10ffff ? String.fromCodePoint(code) : whole
  })
}

// Compiled once per name and kind: a sheet asks for the same few names
// hundreds of thousands of times.
const compiled = new Map()

function pattern(name, flags) {
  const key = `${flags}:${name}`
  if (!compiled.has(key)) {
    const source =
      flags === 'attr'
        ? `(?:^|\\s)(?:[\\w.-]+:)?${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`
        : `<(?:[\\w.-]+:)?${name}(\\s[^>]*?)?(?:/>|>([\\s\\S]*?)</(?:[\\w.-]+:)?${name}>)`
    compiled.set(key, new RegExp(source, flags === 'g' ? 'g' : ''))
  }
  return compiled.get(key)
}

// elements gives each element `name` within xml as { attrs, inner }: the
// text of its start tag's attributes, and its content ('' when empty).
export function elements(xml, name) {
  const re = pattern(name, 'g')
  const found = []
  re.lastIndex = 0
  for (let m = re.exec(xml); m !== null; m = re.exec(xml)) {
    found.push({ attrs: m[1] ?? '', inner: m[2] ?? '' })
  }
  return found
}

// firstElement gives the first element `name` within xml, or null.
export function firstElement(xml, name) {
  const m = pattern(name, '').exec(xml)
  return m === null ? null : { attrs: m[1] ?? '', inner: m[2] ?? '' }
}

// attribute gives the value of attribute `name` (a prefix allowed) in a
// start tag's attribute text, unescaped, or null when it is absent.
export function attribute(attrs, name) {
  const m = pattern(name, 'attr').exec(attrs)
  return m === null ? null : unescapeXml(m[1] ?? m[2])
}

// texts gives the joined text of the <t> elements within xml, leaving out
// phonetic runs (<rPh>), which are readings and not the cell's text.
export function texts(xml) {
  const shown = xml.includes('rPh')
    ? xml.replace(/<(?:[\w.-]+:)?rPh\b[\s\S]*?<\/(?:[\w.-]+:)?rPh>/g, '')
    : xml
  let out = ''
  for (const t of elements(shown, 't')) out += unescapeXml(t.inner)
  return out
}
