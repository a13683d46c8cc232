// Choosing a picture: an image file dropped onto the page, or one picked in the file chooser that
// the o key opens. The file is read where it is; nothing leaves the machine.

// Calls `onFile(file)` with each file chosen, or `onFile(null)` when something that is not a
// file was dropped.
export function listenForPictures(input, onFile) {
  // The chooser's click is not a click on the page, which toggles full screen.
  input.addEventListener('click', (event) => event.stopPropagation());
  input.addEventListener('change', () => {
    const file = input.files[0];
    input.value = ''; // the same file chosen again is a choice again
    if (file) onFile(file);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key.toLowerCase() === 'o' && !event.ctrlKey && !event.metaKey && !event.altKey)
      input.click();
  });
  // Without these the browser would open a dropped file in place of the page.
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    onFile(event.dataTransfer.files[0] || null);
  });
}
