// The page around the module: its parameters, the canvas's size and place, the refresh loop,
// going to one frame, full screen, the frame-rate display and the messages.
// Sections: parameters, messages, canvas, animation, going to a frame, full screen, start.
'use strict';
(function () {
  // ---- parameters ------------------------------------------------------------------------------

  const largest_frame = 1000000;
  const largest_scale = 8;
  const usage = 'Parameters, in the query (?) or the fragment (#): frame=N (0 to ' +
    largest_frame.toLocaleString('en') + ') shows frame N and stops; scale=K (1 to ' +
    largest_scale + ', or auto) fixes the scale; fps shows the frame rate.';

  // The page's settings from its address, or { error } for the first value it cannot take.
  // The query is read first, then the fragment, so the fragment wins; other names are left alone
  // (hosts may add their own).
  function read_parameters(search, hash) {
    const settings = { frame: null, scale: 0, fps: false };
    const pairs = [...new URLSearchParams(search.replace(/^\?/, '')),
                   ...new URLSearchParams(hash.replace(/^#/, ''))];
    for (const [name, value] of pairs) {
      if (name === 'frame') {
        if (!/^[0-9]{1,7}$/.test(value) || Number(value) > largest_frame)
          return { error: 'frame must be a whole number from 0 to ' +
                          largest_frame.toLocaleString('en') + ', not \u201c' + value + '\u201d.' };
        settings.frame = Number(value);
      } else if (name === 'scale') {
        if (value === 'auto') {
          settings.scale = 0;
        } else if (/^[1-9]$/.test(value) && Number(value) <= largest_scale) {
          settings.scale = Number(value);
        } else {
          return { error: 'scale must be a whole number from 1 to ' + largest_scale +
                          ' or auto, not \u201c' + value + '\u201d.' };
        }
      } else if (name === 'fps') {
        if (['', '1', 'on', 'yes', 'true'].includes(value)) settings.fps = true;
        else if (['0', 'off', 'no', 'false'].includes(value)) settings.fps = false;
        else return { error: 'fps takes no value (or on or off), not \u201c' + value + '\u201d.' };
      }
    }
    return settings;
  }

  // ---- messages --------------------------------------------------------------------------------

  const message = document.getElementById('message');

  function show_message(title, lines) {
    message.replaceChildren(...lines.map((line) => {
      const paragraph = document.createElement('p');
      paragraph.textContent = line;
      return paragraph;
    }));
    document.title = title;
  }

  // ---- canvas ----------------------------------------------------------------------------------

  const canvas = document.getElementById('frame');
  const context = canvas.getContext('2d', { alpha: false });
  let module = null;
  let requested_scale = 0;
  let fitted = { width: -1, height: -1, ratio: -1 };
  let image = null;

  // The window in device pixels: the scale is chosen so that one frame pixel is exactly K x K of
  // them, whatever the device pixel ratio.
  function window_in_device_pixels() {
    const ratio = window.devicePixelRatio || 1;
    const root = document.documentElement;
    return { width: Math.round(root.clientWidth * ratio),
             height: Math.round(root.clientHeight * ratio), ratio };
  }

  // Sizes the canvas image for the window when it changed, and places the canvas in the middle,
  // at the size that gives each canvas pixel one device pixel. Returns whether it changed.
  function fit_to_window() {
    const area = window_in_device_pixels();
    if (area.width === fitted.width && area.height === fitted.height &&
        area.ratio === fitted.ratio)
      return false;
    fitted = area;
    module._zafimu_fit(requested_scale, area.width, area.height);
    const width = module._zafimu_image_width();
    const height = module._zafimu_image_height();
    // Made after the fit: a larger image may have grown the module's memory.
    image = new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer,
                                                module._zafimu_image_pixels(), width * height * 4),
                          width, height);
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width / area.ratio + 'px';
    canvas.style.height = height / area.ratio + 'px';
    canvas.style.left = Math.floor((area.width - width) / 2) / area.ratio + 'px';
    canvas.style.top = Math.floor((area.height - height) / 2) / area.ratio + 'px';
    canvas.dataset.multiple = module._zafimu_image_multiple();
    canvas.dataset.divisor = module._zafimu_image_divisor();
    return true;
  }

  function draw() {
    context.putImageData(image, 0, 0);
  }

  // ---- animation -------------------------------------------------------------------------------

  const fps_display = document.getElementById('fps');
  let show_fps = false;
  let fps_window_start = null;
  let frames_shown = 0;

  // The measured rate of frames shown, once a second, as the X11 saver's -fps shows it.
  function count_frame(now) {
    if (fps_window_start === null) fps_window_start = now;
    frames_shown += 1;
    const elapsed = now - fps_window_start;
    if (elapsed >= 1000) {
      fps_display.textContent = (frames_shown * 1000 / elapsed).toFixed(1).padStart(6) + ' fps';
      fps_window_start = now;
      frames_shown = 0;
    }
  }

  function on_refresh(now) {
    const refitted = fit_to_window();
    const steps = module._zafimu_refresh(now);
    if (steps > 0 || refitted) draw();
    if (show_fps && steps > 0) count_frame(now);
    window.requestAnimationFrame(on_refresh);
  }

  // A hidden page gets no refreshes; when it shows again the animation goes on where it was.
  function on_visibility_change() {
    module._zafimu_restart_pace();
    fps_window_start = null;
    frames_shown = 0;
  }

  // ---- going to a frame ------------------------------------------------------------------------

  // Steps to frame `target` in slices of about a display refresh, so the page stays responsive,
  // then shows it and says so in the title.
  function go_to_frame(target) {
    document.title = 'zafimu: going to frame ' + target;
    function slice() {
      const started = performance.now();
      let remaining = target - module._zafimu_frame_number();
      while (remaining > 0 && performance.now() - started < 15) {
        const count = Math.min(remaining, 20);
        module._zafimu_advance(count);
        remaining -= count;
      }
      if (remaining > 0) {
        document.title = 'zafimu: going to frame ' + target + ' (' +
          Math.floor(100 * module._zafimu_frame_number() / target) + '%)';
        setTimeout(slice, 0);
        return;
      }
      fit_to_window();
      draw();
      document.title = 'zafimu: frame ' + target;
      document.documentElement.dataset.frame = String(target);
      window.addEventListener('resize', () => { if (fit_to_window()) draw(); });
    }
    slice();
  }

  // ---- full screen -----------------------------------------------------------------------------

  const pointer_hide_ms = 2000;
  let pointer_timer = null;

  function in_full_screen() {
    return Boolean(document.fullscreenElement || document.webkitFullscreenElement);
  }

  function toggle_full_screen() {
    const root = document.documentElement;
    let request;
    if (in_full_screen())
      request = (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    else if (root.requestFullscreen || root.webkitRequestFullscreen)
      request = (root.requestFullscreen || root.webkitRequestFullscreen).call(root);
    // A refusal (no user gesture, a host without full screen) leaves the page as it is.
    if (request && request.catch) request.catch(() => {});
  }

  // In full screen the pointer hides after a moment of stillness and comes back when it moves.
  function on_pointer_move() {
    document.body.classList.remove('still');
    clearTimeout(pointer_timer);
    if (in_full_screen())
      pointer_timer = setTimeout(() => document.body.classList.add('still'), pointer_hide_ms);
  }

  function listen_for_full_screen() {
    document.addEventListener('click', toggle_full_screen);
    document.addEventListener('keydown', (event) => {
      if ((event.key === 'f' || event.key === 'F') && !event.ctrlKey && !event.metaKey &&
          !event.altKey)
        toggle_full_screen();
    });
    document.addEventListener('mousemove', on_pointer_move);
    document.addEventListener('fullscreenchange', on_pointer_move);
    document.addEventListener('webkitfullscreenchange', on_pointer_move);
  }

  // ---- start -----------------------------------------------------------------------------------

  function start() {
    const settings = read_parameters(location.search, location.hash);
    if (settings.error) {
      show_message('zafimu: bad parameter', [settings.error, usage]);
      return;
    }
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      show_message('zafimu: no WebAssembly', [
        'zafimu needs WebAssembly, which this browser does not have or has turned off.',
        'Any current browser (Chrome, Edge, Firefox, Safari) can show it.']);
      return;
    }
    requested_scale = settings.scale;
    show_fps = settings.fps;
    createZafimuModule().then((ready) => {
      module = ready;
      fit_to_window();
      draw();
      listen_for_full_screen();
      if (settings.frame !== null) {
        go_to_frame(settings.frame);
      } else {
        document.addEventListener('visibilitychange', on_visibility_change);
        window.requestAnimationFrame(on_refresh);
      }
    }, (reason) => {
      show_message('zafimu: cannot start', ['zafimu could not start its module: ' + reason]);
    });
  }

  // For tests and measurements: the frame shown, the module's memory, and `count` frames stepped
  // and drawn one at a time with the time each part took in milliseconds per frame.
  window.zafimu = {
    frame_number: () => (module ? module._zafimu_frame_number() : 0),
    memory_bytes: () => (module ? module.HEAPU8.length : 0),
    measure(count) {
      let step_ms = 0;
      let draw_ms = 0;
      for (let i = 0; i < count; ++i) {
        const before_step = performance.now();
        module._zafimu_advance(1);
        const before_draw = performance.now();
        draw();
        step_ms += before_draw - before_step;
        draw_ms += performance.now() - before_draw;
      }
      return { step_ms: step_ms / count, draw_ms: draw_ms / count };
    },
  };

  start();
})();
