// The script of zafimu.html.
import { start } from './start.js';

start();
