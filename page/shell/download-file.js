// Saves text as an ordinary download of the web view: an in-memory file behind an object address,
// a link carrying the download name, clicked once. The address is released a second later.
const RELEASE_AFTER_MS = 1000;

export function downloadTextFile(name, text, type) {
  const address = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), RELEASE_AFTER_MS);
}
