// Added by the live wallpaper host before the page's own scripts run (and by the browser test the same way): makes
// Ruffle the page's Flash player. The page file is the same one Active Desktop shows, so nothing in it changes.
//
// Ruffle is loaded synchronously from the mapped folder at document creation: the video page asks swfobject whether
// a Flash player is there while it is being parsed, and only a Ruffle already running answers yes (it adds the
// Flash plugin to navigator.plugins). A script element would run too late, after the page's own scripts.
(function () {
    'use strict';
    if (window.top !== window || window.RufflePlayer && window.RufflePlayer.tessaryLive) return;
    var base = '/ruffle/';
    window.RufflePlayer = window.RufflePlayer || {};
    window.RufflePlayer.tessaryLive = true;
    window.RufflePlayer.config = {
        // Evaluated code has no script element for Ruffle to find its other files by.
        publicPath: base,
        autoplay: 'on',
        splashScreen: false,
        unmuteOverlay: 'hidden',
        contextMenu: 'off',
        // Hidden (covered, paused, a locked session) means stopped: the default keeps the movie ticking in a worker
        // while the page is hidden, and the host's suspend is refused while it plays sound.
        backgroundExecutionMode: 'none',
        // A wallpaper has no one to read a message; a failure shows the page's colour instead.
        warnOnUnsupportedContent: false,
        logLevel: 'warn'
    };
    try {
        var request = new XMLHttpRequest();
        request.open('GET', base + 'ruffle.js', false);
        request.send();
        if (request.status !== 200) throw new Error('HTTP ' + request.status);
        // Indirect eval: the script runs in the global scope as it would from a script element.
        (0, eval)(request.responseText + '\n//# sourceURL=' + location.origin + base + 'ruffle.js');
    } catch (error) {
        console.error('Ruffle could not be loaded: ' + error);
    }
})();
