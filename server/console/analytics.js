// The console's audience section: plays, watched time and votes of every content, most played
// first; for one film its mean watched share, the completion curve and the server's heatmap of
// where viewers looked over a chosen range of the film's seconds. It reads only (GET calls).
"use strict";

let audienceFilm = null;

async function audienceCall(path) {
    const answer = await fetch("/console/api/analytics" + path, { credentials: "same-origin" });
    const reply = await answer.json();
    return { ok: answer.ok && reply.status === "OK", data: reply.data, message: reply.message };
}

function watchedText(seconds) {
    const whole = Math.round(seconds);
    const h = Math.floor(whole / 3600), m = Math.floor(whole / 60) % 60, s = whole % 60;
    return (h > 0 ? h + ":" + String(m).padStart(2, "0") : String(m)) + ":" + String(s).padStart(2, "0");
}

function cell(row, text, className) {
    const td = row.insertCell();
    td.textContent = text;
    if (className) {
        td.className = className;
    }
    return td;
}

async function showAudience() {
    const reply = await audienceCall("");
    document.getElementById("audience-message").textContent = reply.ok ? "" : reply.message;
    if (!reply.ok) {
        return;
    }
    const body = document.querySelector("#audience-table tbody");
    body.replaceChildren();
    for (const content of reply.data.contents) {
        if (content.type !== "VIDEO") {
            continue;
        }
        const row = body.insertRow();
        cell(row, content.name);
        cell(row, content.view);
        cell(row, String(content.plays), "number");
        cell(row, watchedText(content.watched_seconds), "number");
        cell(row, content.votes.total === 0 ? "–" : (content.votes.mean * 5).toFixed(1) + " ★ (" + content.votes.total + ")",
             "votes");
        const details = document.createElement("button");
        details.type = "button";
        details.textContent = "Details";
        details.title = "Completion and heatmap of " + content.name;
        details.addEventListener("click", () => showFilm(content.id));
        row.insertCell().appendChild(details);
    }
}

function drawCompletion(points) {
    const svg = document.getElementById("completion");
    const ns = "http://www.w3.org/2000/svg";
    svg.replaceChildren();
    const x = (i) => 20 + i * 190 / (points.length - 1);
    const y = (share) => 105 - share * 95;
    for (const share of [0, 0.5, 1]) {
        const line = document.createElementNS(ns, "line");
        line.setAttribute("x1", 20); line.setAttribute("x2", 210);
        line.setAttribute("y1", y(share)); line.setAttribute("y2", y(share));
        svg.appendChild(line);
        const label = document.createElementNS(ns, "text");
        label.setAttribute("x", 0); label.setAttribute("y", y(share) + 3);
        label.textContent = Math.round(share * 100) + "%";
        svg.appendChild(label);
    }
    for (const [i, text] of [[0, "start"], [points.length - 1, "end"]]) {
        const label = document.createElementNS(ns, "text");
        label.setAttribute("x", x(i) - 8); label.setAttribute("y", 117);
        label.textContent = text;
        svg.appendChild(label);
    }
    const curve = document.createElementNS(ns, "polyline");
    curve.setAttribute("points", points.map((share, i) => x(i) + "," + y(share)).join(" "));
    svg.appendChild(curve);
}

function rangeQuery() {
    const from = document.getElementById("heat-from").value || "0";
    const to = document.getElementById("heat-to").value;
    return "id=" + encodeURIComponent(audienceFilm) + "&from=" + encodeURIComponent(from) +
           (to ? "&to=" + encodeURIComponent(to) : "");
}

async function showFilm(id) {
    audienceFilm = id;
    const reply = await audienceCall("/film?" + rangeQuery());
    document.getElementById("audience-message").textContent = reply.ok ? "" : reply.message;
    if (!reply.ok) {
        return;
    }
    const film = reply.data;
    document.getElementById("film-audience").hidden = false;
    document.getElementById("film-title").textContent = film.name;
    document.getElementById("film-summary").textContent =
        film.plays + (film.plays === 1 ? " play" : " plays") + ", " + Math.round(film.mean_watched_share * 100) +
        "% of the film watched on average";
    drawCompletion(film.completion);
    const to = document.getElementById("heat-to").value;
    document.getElementById("heat-range").textContent =
        "(" + (document.getElementById("heat-from").value || "0") + " s to " + (to ? to + " s" : "the end") + ")";
    document.getElementById("heatmap").src = "/console/api/analytics/heatmap.png?" + rangeQuery();
}

function watchSignIn() {
    const signedIn = document.getElementById("signed-in");
    const follow = () => {
        if (!signedIn.hidden) {
            showAudience();
        }
    };
    new MutationObserver(follow).observe(signedIn, { attributes: true, attributeFilter: ["hidden"] });
    follow();
    document.getElementById("heat-form").addEventListener("submit", (event) => {
        event.preventDefault();
        if (audienceFilm !== null) {
            showFilm(audienceFilm);
        }
    });
}

watchSignIn();
