// Saves an in-memory file as an ordinary download of the web view: an object address, a link
// carrying the download name, clicked once. The host's download handling puts it in the user's
// Downloads folder under a name of its own.

// Long enough for the web view to have read the file, even a large one on a busy machine.
const RELEASE_AFTER_MS = 30000;

export function downloadFile(name, blob) {
  const address = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), RELEASE_AFTER_MS);
}

export function downloadTextFile(name, text, type) {
  downloadFile(name, new Blob([text], { type }));
}
