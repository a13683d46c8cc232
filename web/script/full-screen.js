// Full screen: a click or the f key toggles it, and there the pointer hides after two seconds of
// stillness.

const pointerHideMs = 2000;
let pointerTimer = null;

function inFullScreen() {
  return Boolean(document.fullscreenElement || document.webkitFullscreenElement);
}

function toggleFullScreen() {
  const root = document.documentElement;
  let request;
  if (inFullScreen())
    request = (document.exitFullscreen || document.webkitExitFullscreen).call(document);
  else if (root.requestFullscreen || root.webkitRequestFullscreen)
    request = (root.requestFullscreen || root.webkitRequestFullscreen).call(root);
  // A refusal (no user gesture, a host without full screen) leaves the page as it is.
  if (request && request.catch) request.catch(() => {});
}

// In full screen the pointer hides after a moment of stillness and comes back when it moves.
function onPointerMove() {
  document.body.classList.remove('still');
  clearTimeout(pointerTimer);
  if (inFullScreen())
    pointerTimer = setTimeout(() => document.body.classList.add('still'), pointerHideMs);
}

function onKeyDown(event) {
  if (event.key.toLowerCase() === 'f' && !event.ctrlKey && !event.metaKey && !event.altKey)
    toggleFullScreen();
}

export function listenForFullScreen() {
  document.addEventListener('click', toggleFullScreen);
  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('mousemove', onPointerMove);
  document.addEventListener('fullscreenchange', onPointerMove);
  document.addEventListener('webkitfullscreenchange', onPointerMove);
}
