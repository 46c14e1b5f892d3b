// Stand-in until the packaging side's bootstrap is merged (theirs replaces this file): loads the self-hosted Ruffle
// from the mapped folder before the page's own scripts run.
(function () {
    'use strict';
    if (window.top !== window) return;
    window.RufflePlayer = window.RufflePlayer || {};
    window.RufflePlayer.config = { publicPath: '/ruffle/', autoplay: 'on', splashScreen: false };
    var request = new XMLHttpRequest();
    request.open('GET', '/ruffle/ruffle.js', false);
    request.send();
    if (request.status === 200) (0, eval)(request.responseText);
})();
