// Recording fakes for what jsdom does not have: web notifications, web audio and vibration.
// The real host's notification server and audio are checked end to end under Xvfb.

// Installs FakeNotification, FakeAudioContext and a recording navigator.vibrate on `win`
// and returns the record they write into.
export function installFakeAlarmMedia(win, { permission = 'granted', audioState = 'running' } = {}) {
  const record = { notifications: [], oscillators: [], contexts: [], resumes: 0, vibrations: [], permissionRequests: 0 };

  class FakeNotification {
    static permission = permission;

    static requestPermission() {
      record.permissionRequests += 1;
      FakeNotification.permission = 'granted';
      return Promise.resolve('granted');
    }

    constructor(title, options) {
      record.notifications.push({ title, body: options?.body });
    }
  }

  class FakeAudioContext {
    constructor() {
      this.state = audioState;
      this.currentTime = 12.5;
      this.destination = { kind: 'destination' };
      record.contexts.push(this);
    }

    resume() {
      record.resumes += 1;
      this.state = 'running';
      return Promise.resolve();
    }

    createOscillator() {
      const osc = {
        type: 'square',
        frequency: { value: 440 },
        connect(node) {
          osc.connectedTo = node;
        },
        start(at) {
          osc.startAt = at;
        },
        stop(at) {
          osc.stopAt = at;
        },
      };
      record.oscillators.push(osc);
      return osc;
    }
  }

  win.Notification = FakeNotification;
  win.AudioContext = FakeAudioContext;
  delete win.__alarmCtx;
  Object.defineProperty(win.navigator, 'vibrate', {
    value: (pattern) => {
      record.vibrations.push(pattern);
      return true;
    },
    configurable: true,
    writable: true,
  });
  return record;
}
