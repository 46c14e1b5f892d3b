#!/usr/bin/env node
// Plays an installed wallpaper page in headless Chromium, with Ruffle standing in for the Flash Player, and checks
// from screenshots that it shows what it should.
//
//   node tests/browser/check-wallpaper.mjs WALLPAPER_DIR PAGE.htm --expect movie|video [--loop] [--overlay]
//        [--live] --shots OUTDIR
//
// The folder is served on 127.0.0.1 (Ruffle does not run from file: pages). Ruffle's script is added to the page
// as it is served; the file on disk is not touched.
// --live plays the page as the live wallpaper host does: the wallpapers' base folder (the parent of WALLPAPER_DIR,
// holding the installed ruffle folder) is served as https://wallpapers.tessary.example/, and the only thing added
// is live/RuffleBootstrap.js, run at document creation. Every file fetched is listed in the shots folder.
// Checks:
//   - the movie is drawn over the page's background colour, and it moves (the frames change);
//   - video: the player fetched the video file; with --loop the picture still changes after the video's end,
//     without it the picture comes to rest on its last frame;
//   - --overlay: the overlay link is visible at the lower right, above the movie;
//   - --live: hidden (as the host hides a covered or paused view), the movie stops; shown again, it plays on.
// Exit code 0 when every check passes, 1 when one fails, 2 on bad usage or a setup failure.
import { createServer } from 'node:http';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..', '..');
const ruffleDir = join(root, 'node_modules', '@ruffle-rs', 'ruffle');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const viewport = { width: 800, height: 600 };

// What a file server answers for file: its bytes, or 404 for a missing file or one outside base.
function served(file, base) {
    if (!resolve(file).startsWith(resolve(base) + sep) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
        return { status: 404, body: Buffer.from('not found') };
    }
    return { status: 200, body: readFileSync(file) };
}

function usage(message) {
    console.error(`check-wallpaper: ${message}`);
    console.error('usage: check-wallpaper.mjs WALLPAPER_DIR PAGE.htm --expect movie|video [--loop] [--overlay] [--live] --shots OUTDIR');
    process.exit(2);
}

function parseArgs(argv) {
    const opts = { loop: false, overlay: false, live: false, positional: [] };
    for (let i = 0; i < argv.length; i++) {
        const a = argv[i];
        if (a === '--expect') opts.expect = argv[++i];
        else if (a === '--shots') opts.shots = argv[++i];
        else if (a === '--loop') opts.loop = true;
        else if (a === '--overlay') opts.overlay = true;
        else if (a === '--live') opts.live = true;
        else if (a.startsWith('--')) usage(`unknown option ${a}`);
        else opts.positional.push(a);
    }
    if (opts.positional.length !== 2) usage('need WALLPAPER_DIR and PAGE.htm');
    if (opts.expect !== 'movie' && opts.expect !== 'video') usage('--expect must be movie or video');
    if (!opts.shots) usage('--shots OUTDIR is required');
    [opts.dir, opts.page] = opts.positional;
    return opts;
}

// ---- PNG decoding (8-bit RGB or RGBA, not interlaced: what Chromium writes) ----

function decodePng(buf) {
    if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
    let pos = 8, width = 0, height = 0, channels = 0;
    const idat = [];
    while (pos < buf.length) {
        const len = buf.readUInt32BE(pos);
        const type = buf.toString('latin1', pos + 4, pos + 8);
        const data = buf.subarray(pos + 8, pos + 8 + len);
        if (type === 'IHDR') {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            const depth = data[8], colorType = data[9], interlace = data[12];
            if (depth !== 8 || (colorType !== 2 && colorType !== 6) || interlace !== 0) {
                throw new Error(`unsupported PNG form (depth ${depth}, colour type ${colorType})`);
            }
            channels = colorType === 6 ? 4 : 3;
        } else if (type === 'IDAT') {
            idat.push(data);
        }
        pos += 12 + len;
    }
    const raw = inflateSync(Buffer.concat(idat));
    const stride = width * channels;
    const pixels = Buffer.alloc(width * height * 3);
    const prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; x++) {
            const a = x >= channels ? line[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
            let v = src[x];
            if (filter === 1) v += a;
            else if (filter === 2) v += b;
            else if (filter === 3) v += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            line[x] = v & 0xff;
        }
        for (let x = 0; x < width; x++) {
            line.copy(pixels, (y * width + x) * 3, x * channels, x * channels + 3);
        }
        line.copy(prev);
    }
    return { width, height, pixels };
}

const close = (p, i, rgb, tol) =>
    Math.abs(p[i] - rgb[0]) <= tol && Math.abs(p[i + 1] - rgb[1]) <= tol && Math.abs(p[i + 2] - rgb[2]) <= tol;

// Share of the pixels in the box that are not the given colour.
function shareNotColour(img, rgb, box = { x: 0, y: 0, w: img.width, h: img.height }) {
    let other = 0;
    for (let y = box.y; y < box.y + box.h; y++) {
        for (let x = box.x; x < box.x + box.w; x++) {
            if (!close(img.pixels, (y * img.width + x) * 3, rgb, 12)) other++;
        }
    }
    return other / (box.w * box.h);
}

function countNear(img, rgb, box, tol = 40) {
    let n = 0;
    for (let y = box.y; y < box.y + box.h; y++) {
        for (let x = box.x; x < box.x + box.w; x++) {
            if (close(img.pixels, (y * img.width + x) * 3, rgb, tol)) n++;
        }
    }
    return n;
}

// Share of the pixels that differ between two pictures of the same size.
function shareChanged(a, b) {
    let changed = 0;
    for (let i = 0; i < a.pixels.length; i += 3) {
        if (!close(a.pixels, i, [b.pixels[i], b.pixels[i + 1], b.pixels[i + 2]], 12)) changed++;
    }
    return changed / (a.width * a.height);
}

const hexColour = (text) => {
    const m = /^#?([0-9a-f]{6})$/i.exec(String(text || '').trim());
    if (!m) return null;
    const v = parseInt(m[1], 16);
    return [v >> 16, (v >> 8) & 0xff, v & 0xff];
};

// Duration in seconds from a video's onMetaData, or null.
function flvDuration(file) {
    const data = readFileSync(file);
    const key = data.indexOf(Buffer.from('\x00\x08duration', 'latin1'));
    if (key < 0 || data[key + 10] !== 0) return null;
    return data.readDoubleBE(key + 11);
}

// ---- the server ----

const types = {
    '.htm': 'text/html', '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.swf': 'application/x-shockwave-flash', '.dat': 'application/x-shockwave-flash', '.flv': 'video/x-flv',
    '.css': 'text/css', '.png': 'image/png', '.gif': 'image/gif', '.jpg': 'image/jpeg', '.map': 'application/json',
};

const ruffleTags =
    '<script>window.RufflePlayer = window.RufflePlayer || {}; window.RufflePlayer.config = {' +
    ' publicPath: "/__ruffle__/", autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,' +
    ' warnOnUnsupportedContent: false, contextMenu: "off", logLevel: "warn" };</script>' +
    '<script src="/__ruffle__/ruffle.js"></script>';

function startServer(dir) {
    const requests = [];
    const server = createServer((req, res) => {
        const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
        if (path === '/favicon.ico') {
            res.writeHead(204);
            res.end();
            return;
        }
        let file;
        if (path.startsWith('/__ruffle__/')) file = join(ruffleDir, path.slice('/__ruffle__/'.length));
        else file = join(dir, path);
        const base = path.startsWith('/__ruffle__/') ? ruffleDir : dir;
        let { status, body } = served(file, base);
        const ext = extname(file).toLowerCase();
        if (status === 200 && (ext === '.htm' || ext === '.html') && !path.startsWith('/__ruffle__/')) {
            // Before anything of the page's own, so Ruffle is ready when the page writes its movie.
            body = Buffer.concat([Buffer.from(ruffleTags), body]);
        }
        if (!path.startsWith('/__ruffle__/')) requests.push({ path, status });
        res.writeHead(status, { 'Content-Type': types[extname(file).toLowerCase()] || 'application/octet-stream',
            'Cache-Control': 'no-store' });
        res.end(body);
    });
    return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({ server, requests, port: server.address().port })));
}

// ---- the live host's folder mapping ----

const liveHost = 'wallpapers.tessary.example';
const bootstrap = join(root, 'live', 'RuffleBootstrap.js');

// Answers every request to the mapped host from the base folder, as WebView2's folder mapping does. Paths inside the
// wallpaper's folder are recorded relative to it ("/Wallpaper.flv"), others as they are ("/ruffle/ruffle.js").
async function mapLiveHost(context, base, folderName) {
    const requests = [];
    const folderPrefix = `/${folderName}/`;
    await context.route(`https://${liveHost}/**`, async (route) => {
        const path = decodeURIComponent(new URL(route.request().url()).pathname);
        const file = join(base, path);
        const { status, body } = served(file, base);
        requests.push({ path: path.startsWith(folderPrefix) ? path.slice(folderPrefix.length - 1) : path, status });
        await route.fulfill({ status, body, headers: { 'Content-Type': types[extname(file).toLowerCase()] ||
            'application/octet-stream', 'Cache-Control': 'no-store' } });
    });
    return requests;
}

// ---- the run ----

async function main() {
    const opts = parseArgs(process.argv.slice(2));
    const dir = resolve(opts.dir);
    if (!statSync(join(dir, opts.page), { throwIfNoEntry: false })?.isFile()) usage(`no page ${opts.page} in ${dir}`);
    if (!statSync(join(ruffleDir, 'ruffle.js'), { throwIfNoEntry: false })) usage('Ruffle is not installed (npm ci)');
    mkdirSync(opts.shots, { recursive: true });

    let chromium;
    try {
        ({ chromium } = await import('playwright-core'));
    } catch {
        usage('playwright-core is not installed (npm ci)');
    }

    const failures = [];
    const check = (ok, text) => {
        console.log(`${ok ? 'ok  ' : 'FAIL'} ${text}`);
        if (!ok) failures.push(text);
    };

    const { server, requests: served, port } = await startServer(dir);
    const profile = mkdtempSync(join(tmpdir(), 'wallpaper-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath,
        headless: true,
        viewport,
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--autoplay-policy=no-user-gesture-required'],
    });
    try {
        let requests = served;
        let url = `http://127.0.0.1:${port}/${encodeURIComponent(opts.page)}`;
        if (opts.live) {
            const folderName = basename(dir);
            if (!statSync(join(dirname(dir), 'ruffle', 'ruffle.js'), { throwIfNoEntry: false })) {
                usage(`no ruffle folder beside ${dir}`);
            }
            requests = await mapLiveHost(context, dirname(dir), folderName);
            await context.addInitScript({ path: bootstrap });
            url = `https://${liveHost}/${encodeURIComponent(folderName)}/${encodeURIComponent(opts.page)}`;
        }
        const page = context.pages()[0] || (await context.newPage());
        page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
        page.on('console', (m) => { if (m.type() === 'error') console.log(`console: ${m.text()}`); });
        await page.goto(url, { waitUntil: 'load' });

        const bg = hexColour(await page.evaluate(() => document.body.getAttribute('bgcolor')));
        if (!bg) throw new Error('the page has no body colour');
        console.log(`page ${opts.page}: background #${bg.map((v) => v.toString(16).padStart(2, '0')).join('')}`);

        let n = 0;
        const shoot = async (label) => {
            const file = join(opts.shots, `${String(n++).padStart(2, '0')}-${label}.png`);
            const png = await page.screenshot({ path: file });
            return { file, t: Date.now(), img: decodePng(png) };
        };

        // Wait for the player: the page shows more than its background colour.
        const start = Date.now();
        let first;
        for (;;) {
            first = await shoot('start');
            if (shareNotColour(first.img, bg) > 0.2 || Date.now() - start > 30000) break;
            await page.waitForTimeout(500);
        }
        const covered = shareNotColour(first.img, bg);
        check(covered > 0.2, `the movie is drawn over the background (${(covered * 100).toFixed(0)}% of the window)`);

        // A few seconds of play, timed from the first change of the picture (a video starts a little after
        // its player has appeared).
        const shots = [first];
        const changes = [];
        const duration = opts.expect === 'video' ? flvDuration(join(dir, 'Wallpaper.flv')) : null;
        const watchFor = opts.expect === 'video' && duration ? (duration + 3) * 1000 : 3000;
        let playStart = null;
        // Enough shots on both sides of the end however slow the machine takes them, within a minute and a half.
        const enough = () => {
            if (playStart === null) return changes.length > 10;
            if (Date.now() - playStart <= watchFor || changes.length < 3) return false;
            if (opts.expect !== 'video' || !duration) return true;
            return shots.filter((s) => s.t - playStart > (duration + 1) * 1000).length >= 3;
        };
        while (Date.now() - first.t < 90000) {
            await page.waitForTimeout(400);
            const shot = await shoot('play');
            const change = shareChanged(shots[shots.length - 1].img, shot.img);
            if (playStart === null && change > 0.002) playStart = shots[shots.length - 1].t;
            shots.push(shot);
            changes.push(change);
            if (enough()) break;
        }
        const moving = changes.filter((c) => c > 0.002).length;
        check(moving >= 2, `the picture changes while it plays (${moving} of ${changes.length} steps changed)`);

        if (opts.expect === 'video') {
            const fetched = (name) => requests.some((r) => r.path === `/${name}` && r.status === 200);
            check(fetched('FLVPlayer.swf'), 'the page loaded FLVPlayer.swf');
            check(fetched('Wallpaper.flv'), 'the player fetched Wallpaper.flv');
            check(duration !== null, `the video carries its duration (${duration} s)`);
            if (duration !== null) {
                // Shots from one second past the end on: a looping video keeps changing, one that plays once rests.
                const after = shots.filter((s) => playStart !== null && s.t - playStart > (duration + 1) * 1000);
                const later = after.slice(1).map((s, i) => shareChanged(after[i].img, s.img));
                const still = later.every((c) => c <= 0.002);
                if (opts.loop) check(after.length >= 2 && !still, 'the video plays again after its end');
                else check(after.length >= 2 && still, 'the video stops at its end');
            }
        }

        if (opts.overlay) {
            const box = await page.evaluate(() => {
                const layer = document.querySelector('div.Layer');
                const link = layer && layer.querySelector('a');
                if (!link) return null;
                const r = layer.getBoundingClientRect();
                // Whatever is hit at the corners and the centre of the box must belong to the overlay.
                const points = [[r.left + 1, r.top + 1], [r.right - 1, r.bottom - 1], [r.left + r.width / 2, r.top + r.height / 2]];
                const onTop = points.every(([x, y]) => layer.contains(document.elementFromPoint(x, y)));
                const font = link.querySelector('font');
                return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, onTop,
                    colour: font ? font.getAttribute('color') : null, text: link.textContent };
            });
            check(box !== null, 'the page has the overlay link');
            if (box) {
                const nearRight = box.right <= viewport.width && box.right >= viewport.width - 60;
                const nearBottom = box.bottom <= viewport.height && box.bottom >= viewport.height - 60;
                check(nearRight && nearBottom && box.right > box.left && box.bottom > box.top,
                    `the overlay sits at the lower right (${Math.round(box.left)},${Math.round(box.top)} to ` +
                    `${Math.round(box.right)},${Math.round(box.bottom)})`);
                check(box.onTop, 'the overlay is above the movie');
                const textColour = hexColour(box.colour);
                if (textColour && box.text.trim() !== '') {
                    const last = shots[shots.length - 1].img;
                    const area = { x: Math.floor(box.left), y: Math.floor(box.top),
                        w: Math.ceil(box.right - box.left), h: Math.ceil(box.bottom - box.top) };
                    const inked = countNear(last, textColour, area);
                    check(inked > 10, `the overlay text shows in its colour ${box.colour} (${inked} pixels)`);
                }
            }
        }

        if (opts.live) {
            // The host hides its view before it suspends it; Ruffle must stop there and then rather than keep the
            // movie (and its sound) running in the background.
            const playing = () => page.evaluate(() => {
                const players = [...document.querySelectorAll('ruffle-player, ruffle-object, ruffle-embed')];
                return players.length ? players.every((p) => p.isPlaying) : null;
            });
            const setHidden = (hidden) => page.evaluate((h) => {
                Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
                Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
                document.dispatchEvent(new Event('visibilitychange'));
            }, hidden);
            check(await playing() === true, 'the movie plays while the page is visible');
            await setHidden(true);
            await page.waitForTimeout(300);
            const before = await shoot('hidden');
            await page.waitForTimeout(1200);
            const after = await shoot('hidden');
            check(await playing() === false, 'hidden, the movie is paused');
            check(shareChanged(before.img, after.img) <= 0.002, 'hidden, the picture stands still');
            await setHidden(false);
            await page.waitForTimeout(300);
            check(await playing() === true, 'shown again, the movie plays on');
        }

        const missing = requests.filter((r) => r.status !== 200).map((r) => r.path);
        check(missing.length === 0, `every file the page asked for was there${missing.length ? ': missing ' + missing.join(', ') : ''}`);
        writeFileSync(join(opts.shots, 'requests.txt'), requests.map((r) => `${r.status} ${r.path}`).join('\n') + '\n');
    } finally {
        await context.close();
        server.close();
        rmSync(profile, { recursive: true, force: true });
    }
    console.log(failures.length === 0 ? 'wallpaper page: all checks passed' : `wallpaper page: ${failures.length} check(s) failed`);
    process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((e) => {
    console.error(`check-wallpaper: ${e.stack || e}`);
    process.exit(2);
});
