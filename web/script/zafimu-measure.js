// The script of zafimu-measure.html: the page's, with the measuring hook.
import { installMeasureHook } from './measure-hook.js';
import { start } from './start.js';

installMeasureHook(start());
