import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

// One page, one style sheet and a few scripts with relative paths: the entry
// (Vue, the router, the API module and the list view) and one chunk per
// other view, the charting library apart. The server embeds whatever the
// build yields.
export default defineConfig({
  base: './',
  plugins: [vue()],
  // Every component uses <script setup>: the Options API support can go.
  define: {
    __VUE_OPTIONS_API__: 'false',
  },
  build: {
    // The charting library's chunk is large by nature.
    chunkSizeWarningLimit: 700,
    modulePreload: false,
    // Terser packs the script a little tighter than the default minifier.
    minify: 'terser',
    terserOptions: { ecma: 2020, compress: { passes: 3 }, format: { comments: false } },
    cssCodeSplit: false,
    rolldownOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'node',
  },
})
