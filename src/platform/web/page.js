// The program's side of the web page (linked in before the program's own start-up code):
// the command line from the page's address, the stored settings in the browser's storage,
// sound and full screen after the first touch, and the page's console.
//
//   index.html?scene=Map_0&seed=7    options as on the command line (--scene Map_0 --seed 7);
//                                    a name without a value is a flag (?fps)
//   index.html?cmd=...&cmd=...       console commands run once the game has started
//   index.html?touch=0               play with the mouse even on a touch screen
//   Module.nightfallConsole(line)    one console command now; its answer as an object
//   Module.nightfallLog              every line the program printed
//   Module.nightfallVibrate(ms)      the rumble, through navigator.vibrate where the browser has it
//   Module.nightfallStoreInUse       true in a tab that found the stored settings held by another
//                                    tab of the game: it reads them but never writes them

(function () {
  var query = new URLSearchParams(window.location.search);
  var storage = '/stored';
  var args = ['--data-dir', storage];
  var commands = [];
  var touchAsked = null;
  query.forEach(function (value, name) {
    if (name === 'cmd') {
      commands.push(value);
    } else if (name === 'touch') {
      touchAsked = value !== '0';
    } else {
      args.push('--' + name);
      if (value !== '') args.push(value);
    }
  });
  // A phone or tablet plays by touch; so does any page told to.
  var touchScreen = (navigator.maxTouchPoints || 0) > 0 || 'ontouchstart' in window;
  if (touchAsked === null ? touchScreen : touchAsked) args.push('--touch');
  if (!query.has('window')) {
    args.push('--window', Math.max(64, Math.round(window.innerWidth)) + 'x' +
                          Math.max(64, Math.round(window.innerHeight)));
  }
  Module['arguments'] = args;

  Module['nightfallLog'] = [];
  Module['print'] = function (text) {
    Module['nightfallLog'].push(text);
    console.log(text);
  };
  Module['printErr'] = function (text) {
    Module['nightfallLog'].push(text);
    console.warn(text);
  };

  // The stored settings live in IndexedDB: read back before the program starts, copied there
  // after each frame that committed a change, one copy at a time (a change made during a copy
  // waits for the next one). One tab of the game owns them, by holding a Web Lock for as long as
  // it lives; a second tab would copy its own older settings over the first one's, so it reads
  // them, says so, and never copies anything back.
  // Module.nightfallPersisted counts the copies made, and Module.nightfallPersisting tells
  // whether one is under way or waiting, so that a test can wait for the settings to be stored.
  var persisting = false, again = false;
  Module['nightfallStoreInUse'] = false;
  function persist() {
    if (Module['nightfallStoreInUse']) return;
    Module['nightfallPersisting'] = true;
    if (persisting) {
      again = true;
      return;
    }
    persisting = true;
    FS.syncfs(false, function (error) {
      persisting = false;
      if (error) console.warn('nightfall: the settings could not be stored in the browser: ' + error);
      Module['nightfallPersisted'] = (Module['nightfallPersisted'] || 0) + (error ? 0 : 1);
      if (again) {
        again = false;
        persist();
      } else {
        Module['nightfallPersisting'] = false;
      }
    });
  }
  Module['nightfallPersist'] = persist;

  // The phone's vibration, where the browser has the call: the game's rumble buzzes through it,
  // and where it is missing the game hides its vibration option.
  Module['nightfallCanVibrate'] = function () {
    return typeof navigator.vibrate === 'function';
  };
  Module['nightfallVibrate'] = function (ms) {
    try {
      return navigator.vibrate(ms) !== false;
    } catch (e) {
      return false;
    }
  };

  // Shown over the game in a tab that does not own the stored settings.
  function tellStoreInUse() {
    var text = 'Nightfall Outpost is open in another tab: this tab plays with the stored ' +
               'settings but keeps none of its changes. Close it and play in the other tab.';
    console.warn('nightfall: ' + text);
    var notice = document.createElement('div');
    notice.id = 'store-in-use';
    notice.textContent = text;
    document.body.appendChild(notice);
  }

  // Answers `done(owner)`: whether this tab holds the settings' lock now (it keeps it until the
  // page goes). A browser without Web Locks cannot tell, and this tab owns them.
  function claimStore(done) {
    if (!navigator.locks || !navigator.locks.request) {
      done(true);
      return;
    }
    navigator.locks.request('nightfall-outpost-settings', { ifAvailable: true }, function (lock) {
      done(lock !== null);
      // Held while this promise is pending: for the page's whole life.
      return lock ? new Promise(function () {}) : undefined;
    }).catch(function (error) {
      console.warn('nightfall: cannot tell whether another tab holds the settings: ' + error);
      done(true);
    });
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(storage);
    FS.mount(IDBFS, {}, storage);
    addRunDependency('nightfall-storage');
    addRunDependency('nightfall-store-owner');
    FS.syncfs(true, function (error) {
      if (error) console.warn('nightfall: the stored settings could not be read: ' + error);
      removeRunDependency('nightfall-storage');
    });
    claimStore(function (owner) {
      if (!owner) {
        Module['nightfallStoreInUse'] = true;
        // The program reads this same list of arguments when it starts, after this.
        args.push('--settings-in-use');
        tellStoreInUse();
      }
      removeRunDependency('nightfall-store-owner');
    });
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && Module['calledRun']) persist();
  });
  window.addEventListener('pagehide', function () {
    if (Module['calledRun']) persist();
  });
  // Browsers start sound, and allow full screen, only from a touch, click or key.
  var unlocked = false;
  function firstGesture() {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    if (unlocked) return;
    unlocked = true;
    var page = document.documentElement;
    if (touchScreen && !document.fullscreenElement && page.requestFullscreen) {
      page.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
    }
  }
  ['pointerup', 'touchend', 'keydown'].forEach(function (name) {
    window.addEventListener(name, firstGesture, { capture: true, passive: true });
  });

  // A touch the browser could not hold back (it marks some as not cancelable while it is busy)
  // is followed by the mouse events it imitates from it; on the touch platform the mouse is a
  // finger too, so that one touch would press twice. Those imitations never reach the game.
  var lastTouch = -Infinity;
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (name) {
    window.addEventListener(name, function () { lastTouch = performance.now(); },
                            { capture: true, passive: true });
  });
  ['mousedown', 'mouseup', 'mousemove', 'click'].forEach(function (name) {
    window.addEventListener(name, function (event) {
      var imitated = event.sourceCapabilities ? event.sourceCapabilities.firesTouchEvents
                                              : performance.now() - lastTouch < 1000;
      if (imitated) event.stopImmediatePropagation();
    }, { capture: true });
  });

  Module['nightfallConsole'] = function (line) {
    return JSON.parse(Module.ccall('nightfall_console', 'string', ['string'], [line]));
  };
  Module['postRun'] = Module['postRun'] || [];
  Module['postRun'].push(function () {
    var status = document.getElementById('status');
    if (status) status.remove();
    commands.forEach(function (line) {
      var answer = Module['nightfallConsole'](line);
      if (!answer.ok) console.warn('nightfall: ' + line + ': ' + JSON.stringify(answer));
    });
    Module['nightfallReady'] = true;
  });
})();
