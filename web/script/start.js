// The page's life: it loads the module, reads its address, then runs the animation or goes to the
// frame asked for, and applies its address again whenever the fragment changes; a picture from the
// address, a dropped file or the file chooser starts the animation over with it.

import { hasWebAssembly, loadAnimation } from './animation.js';
import { CanvasView } from './canvas-view.js';
import { watchDisplayArea } from './display-area.js';
import { FrameRateDisplay } from './frame-rate.js';
import { listenForFullScreen } from './full-screen.js';
import { goToFrame } from './go-to-frame.js';
import { ImageError } from './image-pixels.js';
import { clearMessage, showMessage, showNotice } from './messages.js';
import { readParameters, usage } from './parameters.js';
import { listenForPictures } from './picture-choice.js';
import { fetchImage, importPicture } from './picture-import.js';
import { ProgressDisplay } from './progress-display.js';
import { RefreshLoop } from './refresh-loop.js';

const refusalSeconds = 8; // how long the notice about a file that gave no picture shows
const warningSeconds = 6; // and the one about what a picture taken breaks

// Starts the page; returns it, for the measuring hook.
export function start() {
  const page = new Page();
  page.begin();
  watchDisplayArea(document.documentElement, (area) => page.setArea(area));
  listenForFullScreen();
  listenForPictures(document.getElementById('picture-file'), (file) => page.chooseFile(file));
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
    this.loading = null; // the animation, loaded or on its way
    this.stopTrip = () => {}; // stops the trip to a frame under way
    this.applied = 0; // counts the settings applied, so that only the latest acts after a wait
    this.settings = null; // the settings applied last
    this.addressPicture = null; // the picture= address applied last
    this.pictureTurn = 0; // counts the pictures asked for, so that only the latest is taken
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
      this.apply(readParameters(new URL(window.location.href), this.largestScale));
    applyAddress();
    window.addEventListener('hashchange', applyAddress);
  }

  setArea(area) {
    this.view.setArea(area);
    this.onFirstArea();
  }

  // Applies settings from readParameters, at the start and after each change of the fragment:
  // the messages of a bad value, else the scale, the frame-rate display, a new picture= (from
  // frame 0), and then the frame asked for, or the animation running on from the frame it is at.
  async apply(settings) {
    const applied = ++this.applied;
    this.settings = settings;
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
      if (settings.picture !== this.addressPicture)
        await this.useAddressPicture(animation, settings);
      await this.areaKnown;
    } catch (reason) {
      showCannotStart(reason);
      return;
    }
    if (applied !== this.applied) return;
    this.show(animation);
  }

  // The animation, loaded the first time, at no frame past `frame` (null: any frame): started
  // over at frame 0 when it has gone past it.
  async animationFor(frame) {
    if (!this.loading)
      this.loading = loadAnimation().then((animation) => {
        this.animation = animation;
        this.view.setAnimation(animation);
        return animation;
      });
    let animation;
    try {
      animation = await this.loading;
    } catch (reason) {
      this.loading = null; // the next try loads again
      throw reason;
    }
    if (frame !== null && frame < animation.frameNumber) animation.startOver();
    return animation;
  }

  // Runs the animation, or goes to the frame, as the settings say.
  show(animation) {
    if (this.settings.frame === null) this.run(animation);
    else this.goTo(animation, this.settings.frame);
  }

  // The picture of the address's picture=, or the embedded one again when it has none.
  async useAddressPicture(animation, settings) {
    this.addressPicture = settings.picture;
    if (settings.picture === null) {
      ++this.pictureTurn;
      animation.showEmbeddedPicture();
      delete document.documentElement.dataset.picture;
      return;
    }
    await this.usePicture(animation, settings.picture, fileName(settings.picture));
  }

  // A file dropped or chosen (null: something else was dropped): its picture from frame 0, then
  // the animation as the address says.
  async chooseFile(file) {
    if (!file) {
      showNotice(['Drop an image file to make it the picture.'], refusalSeconds);
      return;
    }
    let animation;
    try {
      animation = await this.animationFor(null);
    } catch {
      return; // the page says already that the module cannot start
    }
    if (!(await this.usePicture(animation, file, file.name))) return;
    if (this.settings && !this.settings.error) {
      this.view.draw(); // frame 0, black, until the first step
      this.show(animation);
    }
  }

  // Makes the picture of `source` (a Blob, or the address of one) and has `animation` show it from
  // frame 0; returns whether it does. A file that gives no picture leaves the animation as it
  // was, with a notice that names it (`name`) and says why; so does one overtaken by a later
  // choice, without a notice.
  async usePicture(animation, source, name) {
    const turn = ++this.pictureTurn;
    const isStale = () => turn !== this.pictureTurn;
    let result;
    try {
      const blob = typeof source === 'string' ? await fetchImage(source) : source;
      result = await importPicture(animation, blob, isStale);
    } catch (error) {
      if (!(error instanceof ImageError)) throw error;
      result = { refusal: error.message };
    }
    if (!result || isStale()) return false;
    if (result.refusal) {
      showNotice([`No picture from ${name}: ${result.refusal}.`], refusalSeconds);
      return false;
    }
    document.documentElement.dataset.picture = name;
    if (result.warnings.length > 0)
      showNotice([`The picture ${name}:`, ...result.warnings.map((w) => w + '.')], warningSeconds);
    return true;
  }

  run(animation) {
    document.title = 'zafimu';
    delete document.documentElement.dataset.frame;
    this.loop.start(animation);
  }

  // Steps to frame `target`, showing the frames passed and the progress, then shows it and says
  // so in the title.
  goTo(animation, target) {
    this.stopTrip();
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

// The last part of an address's path, as a person would name the file.
function fileName(address) {
  const path = new URL(address).pathname;
  return decodeURIComponent(path.slice(path.lastIndexOf('/') + 1)) || address;
}

function showCannotStart(reason) {
  showMessage('zafimu: cannot start', [`zafimu could not start its module: ${reason}`]);
}
