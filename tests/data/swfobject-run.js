// Runs swfobject.js and then a page's script in a bare script context: no window, no navigator, only a document
// with one element, "container". Prints the value of the page script's last statement on the first line and the
// element's markup after it.
'use strict';
const fs = require('fs');
const vm = require('vm');

const [library, pageScript] = process.argv.slice(2);
const container = { innerHTML: '' };
const document = {
    getElementById: (id) => (id === 'container' ? container : null),
};
const context = vm.createContext({ document });
vm.runInContext(fs.readFileSync(library, 'latin1'), context, { filename: library });
const result = vm.runInContext(fs.readFileSync(pageScript, 'latin1'), context, { filename: pageScript });
process.stdout.write(String(result) + '\n' + container.innerHTML);
