// ESLint's rules for the project's JavaScript: the page's script (browser modules, bundled into
// zafimu.html) and the page's test and benchmark (Node, with functions that run in the page).
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    rules: {
      camelcase: 'error',
      eqeqeq: 'error',
      'no-var': 'error',
      'prefer-const': 'error',
    },
  },
  {
    files: ['web/script/**/*.js'],
    languageOptions: {
      // createZafimuModule: the module's script, before the page's in zafimu.html.
      globals: { ...globals.browser, createZafimuModule: 'readonly' },
    },
  },
  {
    files: ['tests/web/**/*.mjs', 'bench/**/*.mjs', 'eslint.config.js'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
