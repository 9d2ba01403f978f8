import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

// One page, one script and one style sheet with relative paths: the server
// embeds exactly these three files.
export default defineConfig({
  base: './',
  plugins: [vue()],
  build: {
    modulePreload: false,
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
