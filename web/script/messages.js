// Messages shown in place of the animation, with the tab's title saying what happened.

const messageElement = () => document.getElementById('message');

// Shows `lines`, one paragraph each, in the middle of the page, and `title` as the tab's title.
export function showMessage(title, lines) {
  messageElement().replaceChildren(
    ...lines.map((line) => {
      const paragraph = document.createElement('p');
      paragraph.textContent = line;
      return paragraph;
    }),
  );
  document.title = title;
}

// Takes the message away (the page's style hides the empty element).
export function clearMessage() {
  messageElement().replaceChildren();
}
