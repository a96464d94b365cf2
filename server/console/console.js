// The operator console: signs in, keeps the session's CSRF token for the changes it sends, and
// edits the catalog through the console's calls, each of which answers the catalog as it is after.
"use strict";

let contents = [];

function button(text, title, action) {
    const made = document.createElement("button");
    made.type = "button";
    made.textContent = text;
    made.title = title;
    made.addEventListener("click", action);
    return made;
}

// The players' votes for a content: mean stars out of five, and how many voted.
function votes(content) {
    const total = content.votes.total;
    return total === 0 ? "–" : (content.votes.mean * 5).toFixed(1) + " ★ (" + total + ")";
}

function showContents(data) {
    contents = data.contents;
    const views = document.getElementById("edit-view");
    if (views.options.length === 0) {
        for (const view of data.views) {
            views.add(new Option(view, view));
        }
    }
    const rows = document.querySelector("#catalog tbody");
    rows.replaceChildren();
    contents.forEach((content, index) => {
        const row = rows.insertRow();
        row.dataset.id = content.id;
        const order = row.insertCell();
        order.className = "buttons";
        order.append(button("↑", "Move up", () => move(index, -1)), button("↓", "Move down", () => move(index, 1)));
        row.insertCell().textContent = content.id;
        const picture = document.createElement("img");
        picture.alt = "";
        picture.src = "/media/" + content.thumbnail.split("/").map(encodeURIComponent).join("/");
        row.insertCell().append(picture);
        for (const text of [content.name, content.view, content.tags.join(" "), content.media]) {
            row.insertCell().textContent = text;
        }
        const voted = row.insertCell();
        voted.className = "votes";
        voted.textContent = votes(content);
        const actions = row.insertCell();
        actions.className = "buttons";
        actions.append(button("Edit", "Edit " + content.name, () => openEditor(content)),
            button("Remove", "Remove " + content.name, () => remove(content)));
    });
}

// Shows the answer of a change: the new catalog, or what went wrong.
function changed(reply) {
    document.getElementById("message").textContent = reply.ok ? "" : reply.message;
    if (reply.ok) {
        showContents(reply.data);
    }
    return reply.ok;
}

async function showCatalog() {
    changed(await call("GET", "catalog"));
}

async function move(index, step) {
    const target = index + step;
    if (target < 0 || target >= contents.length) {
        return;
    }
    const ids = contents.map((content) => content.id);
    [ids[index], ids[target]] = [ids[target], ids[index]];
    changed(await call("POST", "catalog/order", { ids }));
}

async function remove(content) {
    if (confirm("Remove \"" + content.name + "\" from the catalog? Its film file goes too unless another content uses it.")) {
        changed(await call("POST", "catalog/remove", { id: content.id }));
    }
}

function openEditor(content) {
    const editor = document.getElementById("editor");
    editor.dataset.id = content.id;
    document.getElementById("editor-id").textContent = content.id;
    document.getElementById("edit-name").value = content.name;
    document.getElementById("edit-info").value = content.info;
    document.getElementById("edit-tags").value = content.tags.join(" ");
    document.getElementById("edit-view").value = content.view;
    editor.hidden = false;
    document.getElementById("edit-name").focus();
}

async function saveEdit(event) {
    event.preventDefault();
    const editor = document.getElementById("editor");
    const change = {
        id: Number(editor.dataset.id),
        name: document.getElementById("edit-name").value,
        info: document.getElementById("edit-info").value,
        tags: document.getElementById("edit-tags").value.split(/[ ,]+/).filter((tag) => tag !== ""),
        view: document.getElementById("edit-view").value,
    };
    if (changed(await call("POST", "catalog/edit", change))) {
        editor.hidden = true;
    }
}

// Sends the chosen film as the body of one request, showing its progress; the server imports it
// (thumbnail, view, catalog record) once it has all of it.
function upload(event) {
    event.preventDefault();
    const file = document.getElementById("upload-file").files[0];
    const progress = document.getElementById("upload-progress");
    const message = document.getElementById("upload-message");
    const send = document.getElementById("upload-send");
    const request = new XMLHttpRequest();
    request.open("POST", "/console/api/films");
    request.setRequestHeader("X-CSRF-Token", csrfToken);
    request.setRequestHeader("X-File-Name", encodeURIComponent(file.name));
    request.upload.addEventListener("progress", (sent) => {
        if (sent.lengthComputable) {
            progress.value = sent.loaded / sent.total;
        }
    });
    request.addEventListener("load", () => {
        let reply = { status: "ERROR", message: "the server's answer is not JSON (" + request.status + ")" };
        try {
            reply = JSON.parse(request.responseText);
        } catch (ignored) { }
        const ok = request.status === 200 && reply.status === "OK";
        message.className = ok ? "message done" : "message";
        message.textContent = ok ? "Added " + file.name : reply.message;
        if (ok) {
            showContents(reply.data);
            document.getElementById("upload").reset();
        }
        progress.hidden = true;
        send.disabled = false;
    });
    request.addEventListener("error", () => {
        message.className = "message";
        message.textContent = "the upload of " + file.name + " failed: the connection was lost";
        progress.hidden = true;
        send.disabled = false;
    });
    progress.value = 0;
    progress.hidden = false;
    send.disabled = true;
    message.textContent = "";
    request.send(file);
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
    document.getElementById("editor").addEventListener("submit", saveEdit);
    document.getElementById("edit-cancel").addEventListener("click", () => {
        document.getElementById("editor").hidden = true;
    });
    document.getElementById("upload").addEventListener("submit", upload);
    const reply = await call("GET", "session");
    if (reply.ok) {
        csrfToken = reply.data.csrf_token;
    }
    show(reply.ok);
}

start();
