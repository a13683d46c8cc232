// The page's life: it loads the module, reads its address, then runs the animation or goes to the
// frame asked for, and applies its address again whenever the fragment changes.

import { hasWebAssembly, loadAnimation } from './animation.js';
import { CanvasView } from './canvas-view.js';
import { watchDisplayArea } from './display-area.js';
import { FrameRateDisplay } from './frame-rate.js';
import { listenForFullScreen } from './full-screen.js';
import { goToFrame } from './go-to-frame.js';
import { clearMessage, showMessage } from './messages.js';
import { readParameters, usage } from './parameters.js';
import { ProgressDisplay } from './progress-display.js';
import { RefreshLoop } from './refresh-loop.js';

// Starts the page; returns it, for the measuring hook.
export function start() {
  const page = new Page();
  page.begin();
  watchDisplayArea(document.documentElement, (area) => page.setArea(area));
  listenForFullScreen();
  return page;
}

class Page {
  constructor() {
    this.view = new CanvasView(document.getElementById('frame'));
    this.frameRate = new FrameRateDisplay(document.getElementById('fps'));
    this.loop = new RefreshLoop(this.view, this.frameRate);
    this.progress = new ProgressDisplay(document.getElementById('progress'));
    this.animation = null;
    this.largestScale = null; // the module's, once it is loaded
    this.loading = null; // a new animation on its way
    this.stopTrip = () => {}; // stops the trip to a frame under way
    this.applied = 0; // counts the settings applied, so that only the latest acts after a wait
    this.areaKnown = new Promise((resolve) => (this.onFirstArea = resolve));
  }

  // Loads the module, whose limits the address is read against, then applies the address, now
  // and whenever the fragment changes.
  async begin() {
    if (!hasWebAssembly()) {
      showMessage('zafimu: no WebAssembly', [
        'zafimu needs WebAssembly, which this browser does not have or has turned off.',
        'Any current browser (Chrome, Edge, Firefox, Safari) can show it.',
      ]);
      return;
    }
    try {
      this.largestScale = (await this.animationFor(null)).largestScale;
    } catch (reason) {
      showCannotStart(reason);
      return;
    }
    const applyAddress = () =>
      this.apply(readParameters(window.location.search, window.location.hash, this.largestScale));
    applyAddress();
    window.addEventListener('hashchange', applyAddress);
  }

  setArea(area) {
    this.view.setArea(area);
    this.onFirstArea();
  }

  // Applies settings from readParameters, at the start and after each change of the fragment:
  // the messages of a bad value, else the scale, the frame-rate display and then the frame asked
  // for, or the animation running on from the frame it is at.
  async apply(settings) {
    const applied = ++this.applied;
    this.stopTrip();
    this.progress.hide();
    if (settings.error || settings.frame !== null) this.loop.stop();
    if (settings.error) {
      this.view.setHidden(true);
      this.frameRate.setVisible(false);
      showMessage('zafimu: bad parameter', [settings.error, usage(this.largestScale)]);
      return;
    }
    clearMessage();
    this.view.setHidden(false);
    this.view.setRequestedScale(settings.scale);
    this.frameRate.setVisible(settings.fps);
    let animation;
    try {
      animation = await this.animationFor(settings.frame);
      await this.areaKnown;
    } catch (reason) {
      showCannotStart(reason);
      return;
    }
    if (applied !== this.applied) return;
    if (settings.frame === null) this.run(animation);
    else this.goTo(animation, settings.frame);
  }

  // The animation that can show `frame` (null: the running animation): the one there is, or a
  // new one from frame 0 when there is none or it has gone past that frame.
  animationFor(frame) {
    if (this.loading) return this.loading; // a new one, at frame 0, serves any frame
    const current = this.animation;
    if (current && (frame === null || frame >= current.frameNumber))
      return Promise.resolve(current);
    this.loading = loadAnimation().then(
      (animation) => {
        this.loading = null;
        this.animation = animation;
        this.view.setAnimation(animation);
        return animation;
      },
      (reason) => {
        this.loading = null;
        throw reason;
      },
    );
    return this.loading;
  }

  run(animation) {
    document.title = 'zafimu';
    delete document.documentElement.dataset.frame;
    this.loop.start(animation);
  }

  // Steps to frame `target`, showing the frames passed and the progress, then shows it and says
  // so in the title.
  goTo(animation, target) {
    document.title = `zafimu: going to frame ${target}`;
    delete document.documentElement.dataset.frame;
    this.stopTrip = goToFrame(animation, target, {
      onSlice: (report) => {
        this.view.draw();
        this.progress.show(report);
      },
      onArrive: () => {
        this.stopTrip = () => {};
        this.progress.hide();
        this.view.draw();
        document.title = `zafimu: frame ${target}`;
        document.documentElement.dataset.frame = String(target);
      },
    });
  }
}

function showCannotStart(reason) {
  showMessage('zafimu: cannot start', [`zafimu could not start its module: ${reason}`]);
}
