// The page's settings from its address: the frame to go to, the scale, the frame-rate display and
// the picture, read from the query and the fragment. The largest scale is the module's
// (Animation's largestScale).

export const largestFrame = 1000000;

// The list of parameters, for the message of a bad one.
export function usage(largestScale) {
  return (
    'Parameters, in the query (?) or the fragment (#): ' +
    `frame=N (0 to ${largestFrame.toLocaleString('en')}) shows frame N and stops; ` +
    `scale=K (1 to ${largestScale}, or auto) fixes the scale; fps shows the frame rate; ` +
    "picture=URL makes an image from the page's own server the picture. " +
    'To use an image of your own, drop it onto the page or press O to choose it.'
  );
}

// The settings { frame (null: run the animation), scale (0: auto), fps, picture (an absolute
// address, null: none) } from the page's address `page` (a URL), or { error } for the first value
// in its query or fragment that cannot be taken. The query is read first, then the fragment, so
// the fragment wins; other names are left alone (hosts may add their own).
export function readParameters(page, largestScale) {
  const { search, hash } = page;
  const settings = { frame: null, scale: 0, fps: false, picture: null };
  const pairs = [
    ...new URLSearchParams(search.replace(/^\?/, '')),
    ...new URLSearchParams(hash.replace(/^#/, '')),
  ];
  for (const [name, value] of pairs) {
    const error = readParameter(settings, name, value, largestScale, page);
    if (error) return { error };
  }
  return settings;
}

// Sets one parameter into `settings`; returns the message for a value it cannot take.
function readParameter(settings, name, value, largestScale, page) {
  const quoted = `\u201c${value}\u201d`;
  if (name === 'frame') {
    if (!/^[0-9]{1,7}$/.test(value) || Number(value) > largestFrame)
      return `frame must be a whole number from 0 to ${largestFrame.toLocaleString('en')}, not ${quoted}.`;
    settings.frame = Number(value);
  } else if (name === 'scale') {
    if (value === 'auto') settings.scale = 0;
    else if (/^[1-9][0-9]{0,2}$/.test(value) && Number(value) <= largestScale)
      settings.scale = Number(value);
    else return `scale must be a whole number from 1 to ${largestScale} or auto, not ${quoted}.`;
  } else if (name === 'fps') {
    if (['', '1', 'on', 'yes', 'true'].includes(value)) settings.fps = true;
    else if (['0', 'off', 'no', 'false'].includes(value)) settings.fps = false;
    else return `fps takes no value (or on or off), not ${quoted}.`;
  } else if (name === 'picture') {
    return readPicture(settings, value, page);
  }
  return null;
}

// picture=URL: an image from the page's own origin only, which the browser lets the page read and
// which is where the page came from; a page opened from a file has no origin to load from.
function readPicture(settings, value, page) {
  if (page.protocol === 'file:')
    return (
      'picture= cannot load an image into a page opened from a file, which browsers do not ' +
      'let read other files. Drop the image onto the page or press O to choose it, or serve ' +
      'the page and the image from one web server.'
    );
  let address = null;
  try {
    address = value === '' ? null : new URL(value, page);
  } catch {
    // not an address at all: refused below
  }
  if (!address || address.origin !== page.origin)
    return `picture must be the address of an image on ${page.origin}, not \u201c${value}\u201d.`;
  settings.picture = address.href;
  return null;
}
