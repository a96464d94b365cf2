// Group viewing: lists the devices the server hears over MQTT, starts one film on the chosen ones
// at one moment, pauses, moves and stops the group, and shows where each device is looking, drawn
// over the film's frame. The page asks the server for the devices twice a second.
"use strict";

let contents = [];
let frame = null;
let frameOf = 0;
const chosen = new Set();
const colours = ["#e6194b", "#3cb44b", "#4363d8", "#f58231", "#911eb4", "#42d4f4", "#f032e6", "#9a6324"];

function seconds(ms) {
    return (ms / 1000).toFixed(1) + " s";
}

function contentName(id) {
    const content = contents.find((known) => known.id === id);
    return content ? content.name : id === 0 ? "–" : String(id);
}

function showDevices(devices) {
    const rows = document.querySelector("#devices tbody");
    rows.replaceChildren();
    devices.forEach((device, index) => {
        const row = rows.insertRow();
        row.dataset.device = device.device;
        const tick = document.createElement("input");
        tick.type = "checkbox";
        tick.disabled = !device.reachable;
        tick.checked = device.reachable && chosen.has(device.device);
        tick.addEventListener("change", () => tick.checked ? chosen.add(device.device) : chosen.delete(device.device));
        row.insertCell().append(tick);
        const name = row.insertCell();
        name.textContent = device.name || "(no name)";
        name.style.color = colours[index % colours.length];
        const looking = device.yaw === null ? "–" : device.yaw.toFixed(0) + "°, " + device.pitch.toFixed(0) + "°";
        const playing = device.reachable && device.state === "playing";
        // Each device says where it was when it sent its state: carried on to now, the rows compare.
        const position = device.position_ms + (Date.now() - device.sampled_at) * device.speed;
        for (const text of ["…" + device.device.slice(-8), device.state, contentName(device.content),
            playing ? seconds(position) : "–", playing ? device.offset_ms.toFixed(0) + " ms" : "–",
            playing ? looking : "–"]) {
            row.insertCell().textContent = text;
        }
        if (!device.reachable) {
            row.className = "away";
        }
    });
}

function showGroup(group) {
    const state = document.getElementById("group-state");
    state.textContent = group === null ? "No group is playing." :
        contentName(group.content) + " on " + group.devices.length + " devices, " +
        (group.playing ? "playing at " : "paused at ") + seconds(group.position_ms);
    for (const id of ["pause", "resume", "seek", "stop"]) {
        document.getElementById(id).disabled = group === null;
    }
}

// The film's frame (its thumbnail: the whole equirectangular picture of a 360° film) with a dot per
// device playing it: yaw -180°..180° across, pitch 90°..-90° down.
function drawLooking(devices, group) {
    const canvas = document.getElementById("looking");
    const context = canvas.getContext("2d");
    const content = group === null ? null : contents.find((known) => known.id === group.content);
    if (content && frameOf !== content.id) {
        frameOf = content.id;
        frame = new Image();
        frame.src = "/media/" + content.thumbnail.split("/").map(encodeURIComponent).join("/");
        frame.addEventListener("load", () => drawLooking(devices, group));
    }
    context.fillStyle = "#222";
    context.fillRect(0, 0, canvas.width, canvas.height);
    const framed = content && frame && frame.complete && frame.naturalWidth > 0;
    if (framed) {
        context.drawImage(frame, 0, 0, canvas.width, canvas.height);
    }
    // Which film's frame is drawn now, for whoever waits for the picture.
    canvas.dataset.frame = framed ? String(content.id) : "";
    context.font = "16px sans-serif";
    devices.forEach((device, index) => {
        if (!device.reachable || device.yaw === null || device.state !== "playing") {
            return;
        }
        const x = (device.yaw + 180) / 360 * canvas.width;
        const y = (90 - device.pitch) / 180 * canvas.height;
        context.fillStyle = colours[index % colours.length];
        context.strokeStyle = "#fff";
        context.lineWidth = 2;
        context.beginPath();
        context.arc(x, y, 10, 0, 2 * Math.PI);
        context.fill();
        context.stroke();
        context.fillStyle = "#fff";
        context.fillText(device.name || device.device.slice(0, 8), x + 14, y + 5);
    });
}

async function refresh() {
    const reply = await call("GET", "group");
    if (!reply.ok) {
        return;
    }
    document.getElementById("no-broker").hidden = reply.data.broker;
    document.getElementById("start-button").disabled = !reply.data.broker;
    showDevices(reply.data.devices);
    showGroup(reply.data.group);
    drawLooking(reply.data.devices, reply.data.group);
}

async function change(path, body) {
    const reply = await call("POST", "group/" + path, body === undefined ? {} : body);
    document.getElementById("group-message").textContent = reply.ok ? "" : reply.message;
    if (reply.ok) {
        showDevices(reply.data.devices);
        showGroup(reply.data.group);
    }
}

async function start() {
    const session = await call("GET", "session");
    document.getElementById("signed-out").hidden = session.ok;
    document.getElementById("group-page").hidden = !session.ok;
    if (!session.ok) {
        return;
    }
    csrfToken = session.data.csrf_token;
    const catalog = await call("GET", "catalog");
    contents = catalog.ok ? catalog.data.contents : [];
    const films = document.getElementById("film");
    for (const content of contents) {
        films.add(new Option(content.id + " – " + content.name, content.id));
    }
    document.getElementById("start").addEventListener("submit", (event) => {
        event.preventDefault();
        change("start", { content: Number(films.value), devices: [...chosen] });
    });
    document.getElementById("pause").addEventListener("click", () => change("pause"));
    document.getElementById("resume").addEventListener("click", () => change("resume"));
    document.getElementById("seek").addEventListener("click", () =>
        change("seek", { position_ms: Math.round(Number(document.getElementById("seek-to").value) * 1000) }));
    document.getElementById("stop").addEventListener("click", () => change("stop"));
    await refresh();
    setInterval(refresh, 500);
}

start();
