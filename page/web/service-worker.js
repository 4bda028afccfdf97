// The web edition's offline worker. The build bundles it with the list of every file of the build
// (__PRECACHE_FILES__, each with a revision) and the build's version (__BUILD_VERSION__), which
// names the cache: a new build installs into a new cache and deletes the one before it.
import { setCacheNameDetails, clientsClaim } from 'workbox-core';
import { cleanupOutdatedCaches, createHandlerBoundToURL, precacheAndRoute } from 'workbox-precaching';
import { NavigationRoute, registerRoute } from 'workbox-routing';

// The scope stays in the name, so two copies served under different paths of one site keep apart.
setCacheNameDetails({ prefix: 'qingribu', precache: 'precache', suffix: `${__BUILD_VERSION__}-${self.registration.scope}` });

// Files are answered from the cache only; the folder's own address is the document.
precacheAndRoute(__PRECACHE_FILES__, { directoryIndex: 'index.html', cleanURLs: false });
cleanupOutdatedCaches();

// Any other address opened inside the scope shows the app, as the desktop window does. A deeper
// one is sent to the scope's own address: the document there finds its script, style sheet,
// manifest and worker beside it (its addresses are relative), where at the deeper address they
// would be looked for in folders that do not exist. The scope's address itself, with a query of
// its own, is the document.
const showDocument = createHandlerBoundToURL('index.html');
const scopePath = new URL(self.registration.scope).pathname;
registerRoute(
  new NavigationRoute((options) =>
    options.url.pathname === scopePath ? showDocument(options) : Response.redirect(self.registration.scope, 302),
  ),
);

// A new build takes over at once; pages already open keep the files they have loaded, and the next
// start runs the new build.
self.skipWaiting();
clientsClaim();

// A click on a reminder brings the app's window to the front, or opens it.
self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  event.waitUntil(
    self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((windows) => {
      const open = windows.find((client) => client.url.startsWith(self.registration.scope));
      return open ? open.focus() : self.clients.openWindow(self.registration.scope);
    }),
  );
});
