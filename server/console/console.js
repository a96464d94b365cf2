// The operator console: signs in, keeps the session's CSRF token for the changes it sends.
"use strict";

let csrfToken = "";

async function call(method, path, body) {
    const headers = {};
    if (body !== undefined) {
        headers["Content-Type"] = "application/json";
    }
    if (method !== "GET") {
        headers["X-CSRF-Token"] = csrfToken;
    }
    const answer = await fetch("/console/api/" + path, {
        method, headers, body: body === undefined ? undefined : JSON.stringify(body), credentials: "same-origin",
    });
    const reply = await answer.json();
    return { ok: answer.ok && reply.status === "OK", data: reply.data, message: reply.message };
}

async function showCatalog() {
    const reply = await call("GET", "catalog");
    const rows = document.querySelector("#catalog tbody");
    rows.replaceChildren();
    for (const content of reply.ok ? reply.data.contents : []) {
        const row = rows.insertRow();
        for (const text of [content.id, content.name, content.view, content.tags.join(" "), content.media]) {
            row.insertCell().textContent = text;
        }
    }
}

function show(signedIn) {
    document.getElementById("sign-in").hidden = signedIn;
    document.getElementById("signed-in").hidden = !signedIn;
    document.getElementById("sign-out").hidden = !signedIn;
    if (signedIn) {
        showCatalog();
    }
}

async function signIn(event) {
    event.preventDefault();
    const password = document.getElementById("password");
    const reply = await call("POST", "sign-in", { password: password.value });
    password.value = "";
    document.getElementById("sign-in-message").textContent = reply.ok ? "" : reply.message;
    if (reply.ok) {
        csrfToken = reply.data.csrf_token;
        show(true);
    }
}

async function signOut() {
    await call("POST", "sign-out");
    csrfToken = "";
    show(false);
}

async function start() {
    document.getElementById("sign-in").addEventListener("submit", signIn);
    document.getElementById("sign-out").addEventListener("click", signOut);
    const reply = await call("GET", "session");
    if (reply.ok) {
        csrfToken = reply.data.csrf_token;
    }
    show(reply.ok);
}

start();
