// The console's calls to the server, shared by its pages: JSON in and out, and on every change the
// CSRF token of the session signed in.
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
