// How many display refreshes a page gets per second: the frames it can show, since a page whose
// work at each refresh outlasts the refresh period gets fewer. Shared by the page's test and its
// benchmark.

// Counts the refresh callbacks of `page` over `seconds` of its time; returns { count, ms, rate }
// (refreshes per second).
export function measureRefreshRate(page, seconds) {
  return page.evaluate(
    (seconds) =>
      new Promise((resolve) => {
        let start = null;
        let count = 0;
        const onRefresh = (now) => {
          start ??= now;
          if (now - start < seconds * 1000) {
            count += 1;
            requestAnimationFrame(onRefresh);
          } else resolve({ count, ms: now - start, rate: (count * 1000) / (now - start) });
        };
        requestAnimationFrame(onRefresh);
      }),
    seconds,
  );
}
