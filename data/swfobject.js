/*
 * swfobject.js - writes the markup that embeds a Flash movie into a page element.
 *
 *   var s = new SWFObject("player.swf", "ply", "100%", "100%", "9", "#336699");
 *   s.addParam("wmode", "opaque");
 *   s.addParam("flashvars", "file=movie.flv&autostart=true");
 *   s.write("container");
 *
 * The markup is an <object> for the ActiveX control with an <embed> inside it for plug-in browsers; each
 * browser uses the one it understands. Every parameter goes into both. Written in plain old script so that
 * the oldest engine an Active Desktop may run it on understands it.
 */

/* Escapes a value for use inside a double-quoted attribute. */
function SWFObject_escape(value) {
    return String(value)
        .replace(/&/g, "&amp;")
        .replace(/"/g, "&quot;")
        .replace(/'/g, "&#39;")
        .replace(/</g, "&lt;")
        .replace(/>/g, "&gt;");
}

/*
 * swf: path of the movie; id: identifier of the player object; width, height: its size (pixels or "100%");
 * version: the player version the movie needs (kept for callers; the markup does not depend on it);
 * bgcolor: background colour as "#RRGGBB", optional.
 */
function SWFObject(swf, id, width, height, version, bgcolor) {
    this.swf = swf;
    this.id = id;
    this.width = width;
    this.height = height;
    this.version = version;
    this.params = [];     /* [name, value] pairs, in the order they were added */
    this.variables = [];  /* flash variables added one by one */
    if (bgcolor) {
        this.addParam("bgcolor", bgcolor);
    }
}

/* Adds (or replaces) a parameter of the movie. */
SWFObject.prototype.addParam = function (name, value) {
    for (var i = 0; i < this.params.length; i++) {
        if (this.params[i][0] == name) {
            this.params[i][1] = value;
            return;
        }
    }
    this.params.push([name, value]);
};

/* Adds one flash variable; they are passed to the movie after any "flashvars" parameter. */
SWFObject.prototype.addVariable = function (name, value) {
    this.variables.push(encodeURIComponent(name) + "=" + encodeURIComponent(value));
};

/* The parameters as they are written: the "flashvars" parameter carries the added variables too. */
SWFObject.prototype.getParams = function () {
    var list = [];
    var vars = null;
    for (var i = 0; i < this.params.length; i++) {
        if (this.params[i][0] == "flashvars") {
            vars = String(this.params[i][1]);
        } else {
            list.push(this.params[i]);
        }
    }
    if (this.variables.length > 0) {
        vars = (vars ? vars + "&" : "") + this.variables.join("&");
    }
    if (vars !== null) {
        list.push(["flashvars", vars]);
    }
    return list;
};

/* The complete markup for the movie. */
SWFObject.prototype.getHTML = function () {
    var e = SWFObject_escape;
    var params = this.getParams();
    var size = ' width="' + e(this.width) + '" height="' + e(this.height) + '"';
    var html = '<object classid="clsid:D27CDB6E-AE6D-11cf-96B8-444553540000" id="' + e(this.id) + '"' + size + '>';
    html += '<param name="movie" value="' + e(this.swf) + '">';
    for (var i = 0; i < params.length; i++) {
        html += '<param name="' + e(params[i][0]) + '" value="' + e(params[i][1]) + '">';
    }
    html += '<embed type="application/x-shockwave-flash" src="' + e(this.swf) + '" name="' + e(this.id) + '"' + size;
    for (var j = 0; j < params.length; j++) {
        html += ' ' + e(params[j][0]) + '="' + e(params[j][1]) + '"';
    }
    html += '></embed></object>';
    return html;
};

/* Puts the movie into the page element with the given id. Returns false when there is no such element. */
SWFObject.prototype.write = function (elementId) {
    var element = document.getElementById(elementId);
    if (!element) {
        return false;
    }
    element.innerHTML = this.getHTML();
    return true;
};
