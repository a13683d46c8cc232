// Messages shown in place of the animation, with the tab's title saying what happened, and
// notices shown over the running animation for a few seconds.

const messageElement = () => document.getElementById('message');
const noticeElement = () => document.getElementById('notice');
let noticeTimer = null;

// Shows `lines`, one paragraph each, in the middle of the page, and `title` as the tab's title.
export function showMessage(title, lines) {
  messageElement().replaceChildren(...lines.map(paragraph));
  document.title = title;
}

// Takes the message away (the page's style hides the empty element).
export function clearMessage() {
  messageElement().replaceChildren();
}

// Shows `lines` over the animation, one paragraph each, for `seconds`; a new notice replaces the
// one showing.
export function showNotice(lines, seconds) {
  clearTimeout(noticeTimer);
  noticeElement().replaceChildren(...lines.map(paragraph));
  noticeTimer = setTimeout(() => noticeElement().replaceChildren(), seconds * 1000);
}

function paragraph(line) {
  const element = document.createElement('p');
  element.textContent = line;
  return element;
}
