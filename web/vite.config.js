import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

// One page, one script and one style sheet with relative paths: the server
// embeds exactly these three files.
export default defineConfig({
  base: './',
  plugins: [vue()],
  // Every component uses <script setup>: the Options API support can go.
  define: {
    __VUE_OPTIONS_API__: 'false',
  },
  build: {
    // echarts is most of the one script; it is meant to be one file.
    chunkSizeWarningLimit: 700,
    modulePreload: false,
    // Terser packs the script a little tighter than the default minifier.
    minify: 'terser',
    terserOptions: { compress: { passes: 2 }, format: { comments: false } },
    cssCodeSplit: false,
    rolldownOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'node',
  },
})
