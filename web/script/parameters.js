// The page's settings from its address: the frame to go to, the scale and the frame-rate display,
// read from the query and the fragment. The largest scale is the module's (Animation's
// largestScale).

export const largestFrame = 1000000;

// The list of parameters, for the message of a bad one.
export function usage(largestScale) {
  return (
    'Parameters, in the query (?) or the fragment (#): ' +
    `frame=N (0 to ${largestFrame.toLocaleString('en')}) shows frame N and stops; ` +
    `scale=K (1 to ${largestScale}, or auto) fixes the scale; fps shows the frame rate.`
  );
}

// The settings { frame (null: run the animation), scale (0: auto), fps } from the address's
// query and fragment, or { error } for the first value that cannot be taken. The query is read
// first, then the fragment, so the fragment wins; other names are left alone (hosts may add
// their own).
export function readParameters(search, hash, largestScale) {
  const settings = { frame: null, scale: 0, fps: false };
  const pairs = [
    ...new URLSearchParams(search.replace(/^\?/, '')),
    ...new URLSearchParams(hash.replace(/^#/, '')),
  ];
  for (const [name, value] of pairs) {
    const error = readParameter(settings, name, value, largestScale);
    if (error) return { error };
  }
  return settings;
}

// Sets one parameter into `settings`; returns the message for a value it cannot take.
function readParameter(settings, name, value, largestScale) {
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
  }
  return null;
}
