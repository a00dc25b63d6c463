// The content library page. It speaks to the program's own server through api.py; every request carries the token
// that the page's address brought, kept as a cookie so that pictures carry it too.
"use strict";

const token = new URLSearchParams(location.search).get("token") || "";
document.cookie = "libraryToken=" + encodeURIComponent(token) + "; path=/; SameSite=Strict";

const library = { config: {}, selectedFolder: null, selectedItem: null, projectLabel: "", myLibraryLabel: "",
                  lastDragEvent: 0, droppedOnPage: false, lastShowing: 0 };

// The item pane shows the answer to the last folder or search the user chose. A large folder's listing can come
// after that of a folder chosen later, and must not cover it.
function nextShowing() {
  return ++library.lastShowing;
}

function isLastShowing(ticket) {
  return ticket === library.lastShowing;
}

// An item is let go of on the page (on a folder it moves there) or elsewhere, as over the story. The browser tells
// neither where it was let go nor whether anything outside took it, only the point where the pointer last was on the
// page. Let go of on the page, the drag's last event there comes at once before its end; let go of elsewhere, that
// event came when the pointer left. One let go of within this time of leaving is sent with its point on the page, and
// the program, which knows where the pointer is, tells.
const kLeftPageMs = 250;
["dragenter", "dragover", "dragleave"].forEach(function (type) {
  document.addEventListener(type, function () { library.lastDragEvent = performance.now(); }, true);
});
document.addEventListener("drop", function () { library.droppedOnPage = true; }, true);

function command(op, vars) {
  const body = new URLSearchParams(Object.assign({ op: op }, vars || {}));
  return fetch("/apps/qks/api.py?token=" + encodeURIComponent(token), { method: "POST", body: body })
    .then(function (reply) { return reply.text(); })
    .then(function (text) { return new DOMParser().parseFromString(text, "text/xml").documentElement; });
}

function children(root, name) {
  return root ? Array.from(root.children).filter(function (e) { return e.tagName === name; }) : [];
}

function asset(name) {
  return library.config[name] || "";
}

/// A picture that cannot be shown gives way to the missing-preview picture, once.
function picture(src) {
  const img = document.createElement("img");
  img.addEventListener("load", function () { img.classList.add("shown"); });
  img.addEventListener("error", function () {
    img.classList.add("broken");
    if (img.src !== asset("missingPreviewImage"))
      img.src = asset("missingPreviewImage");
  });
  img.src = src;
  return img;
}

function makeFolder(id, label) {
  const li = document.createElement("li");
  li.className = "folder";
  li.dataset.id = id;
  const row = document.createElement("span");
  row.className = "label";
  const icon = picture(asset("defaultFolderImage"));
  const text = document.createElement("span");
  text.textContent = label;
  row.append(icon, text);
  const sub = document.createElement("ul");
  li.append(row, sub);
  row.addEventListener("click", function () { selectFolder(li, true); });
  row.addEventListener("dragover", function (event) { event.preventDefault(); });
  row.addEventListener("drop", function (event) {
    event.preventDefault();
    const moved = event.dataTransfer.getData("text/x-library-id");
    if (moved)
      command("moveItemsToFolder", { folderId: id, id: moved }).then(function () { refresh(id); });
  });
  row.draggable = id.indexOf("/") >= 0 && id.indexOf(library.myLibraryLabel) === 0;
  row.addEventListener("dragstart", function (event) { event.dataTransfer.setData("text/x-library-id", id); });
  return li;
}

function makeItem(element) {
  const id = element.getAttribute("id");
  const div = document.createElement("div");
  div.className = "item";
  div.dataset.id = id;
  div.draggable = true;
  const img = picture(element.getAttribute("thumbnail") || asset("missingPreviewImage"));
  const name = document.createElement("span");
  name.className = "name";
  name.textContent = element.getAttribute("label");
  div.append(img, name);
  div.addEventListener("click", function () {
    document.querySelectorAll(".item.selected").forEach(function (e) { e.classList.remove("selected"); });
    div.classList.add("selected");
    library.selectedItem = id;
    command("queryItemOps", { id: id });
  });
  div.addEventListener("dblclick", function () { command("doubleClickItem", { id: id }); });
  div.addEventListener("dragstart", function (event) {
    library.droppedOnPage = false;
    event.dataTransfer.setData("text/x-library-id", id);
    command("itemDragStart", { id: id });
  });
  div.addEventListener("dragend", function (event) {
    const outside = !library.droppedOnPage && performance.now() - library.lastDragEvent > kLeftPageMs;
    command("itemDragEnd", { x: outside ? -1 : event.clientX, y: outside ? -1 : event.clientY });
  });
  return div;
}

function fillFolder(li, root) {
  const sub = li.querySelector("ul");
  sub.replaceChildren();
  const items = [];
  children(root, "Folder").forEach(function (f) { sub.append(makeFolder(f.getAttribute("id"), f.getAttribute("label"))); });
  children(root, "Item").forEach(function (i) { items.push(makeItem(i)); });
  li.items = items;
}

function showItems(items) {
  const pane = document.getElementById("items");
  if (items.length) {
    pane.replaceChildren.apply(pane, items);
    return;
  }
  const empty = document.createElement("span");
  empty.className = "empty";
  empty.textContent = library.config.emptyItemLabel || "";
  pane.replaceChildren(empty);
}

function selectFolder(li, show) {
  document.querySelectorAll(".folder.selected").forEach(function (e) { e.classList.remove("selected"); });
  li.classList.add("selected");
  library.selectedFolder = li.dataset.id;
  library.selectedItem = null;
  command("queryItemOps", { id: li.dataset.id });
  const ticket = show ? nextShowing() : 0;
  return command("scanFolder", { id: li.dataset.id }).then(function (root) {
    fillFolder(li, root);
    if (show && isLastShowing(ticket))
      showItems(li.items);
  });
}

function folderNode(id) {
  return Array.from(document.querySelectorAll(".folder")).find(function (e) { return e.dataset.id === id; });
}

function refresh(id) {
  const li = folderNode(id);
  if (!li)
    return Promise.resolve();
  return command("scanFolder", { id: id }).then(function (root) {
    fillFolder(li, root);
    if (library.selectedFolder === id)
      showItems(li.items);
  });
}

function longPoll() {
  command("longPoll").then(function (root) {
    if (children(root, "LongPoll").length)
      return;  // the server is going away
    children(root, "RefreshItem").forEach(function (r) {
      const id = r.getAttribute("id");
      refresh(id);
      // What changed below a folder may be the folder on show.
      const shown = library.selectedFolder;
      if (shown && shown.indexOf(id + library.config.idDelimiter) === 0)
        refresh(shown);
    });
    children(root, "ExpandOrCollapse").forEach(function (r) {
      const li = folderNode(r.getAttribute("id"));
      if (li)
        li.querySelector("ul").replaceChildren();
    });
    longPoll();
  }, function () { setTimeout(longPoll, 1000); });
}

function search(event) {
  event.preventDefault();
  const ticket = nextShowing();
  command("search", { key: document.getElementById("searchKey").value }).then(function (root) {
    if (isLastShowing(ticket))
      showItems(children(root, "Item").map(makeItem));
  });
}

function start() {
  command("appConfig").then(function (root) {
    children(root, "Param").forEach(function (p) { library.config[p.getAttribute("name")] = p.getAttribute("value"); });
    document.body.style.background = library.config.backgroundColor || "";
    document.body.style.color = library.config.color || "";
    document.body.style.setProperty("--selection", library.config.selectionColor || "#7279b8");
    document.querySelectorAll("img[data-asset]").forEach(function (img) { img.src = asset(img.dataset.asset); });
    document.querySelectorAll("[data-tip]").forEach(function (e) { e.title = library.config[e.dataset.tip] || ""; });
    return command("scanCategory", { id: "currentproject" });
  }).then(function (root) {
    const tree = document.getElementById("tree");
    const tops = children(root, "Folder");
    library.projectLabel = tops.length ? tops[0].getAttribute("id") : "";
    library.myLibraryLabel = tops.length > 1 ? tops[1].getAttribute("id") : "";
    tops.forEach(function (f) { tree.append(makeFolder(f.getAttribute("id"), f.getAttribute("label"))); });
    return Promise.all(Array.from(tree.children).map(function (li) { return selectFolder(li, li === tree.lastChild); }));
  }).then(function () {
    document.body.dataset.ready = "true";
    longPoll();
  });
  document.getElementById("searchForm").addEventListener("submit", search);
  document.getElementById("addFolder").addEventListener("click", function () {
    const parent = library.selectedFolder || library.myLibraryLabel;
    command("addFolderClick", { folderId: parent }).then(function () { refresh(parent); });
  });
  document.getElementById("addToStory").addEventListener("click", function () {
    if (library.selectedItem)
      command("addItem", { id: library.selectedItem });
  });
  document.getElementById("addFiles").addEventListener("click", function () {
    command("saveItem", { folderId: library.selectedFolder || "" });
  });
  document.getElementById("delete").addEventListener("click", function () {
    const id = library.selectedItem || library.selectedFolder;
    if (id)
      command("delItem", { id: id }).then(function (root) {
        if (!root || root.tagName !== "OK")
          return;
        // A folder that went gives its place to the folder that held it, so that what is added next has a home.
        const parent = id === library.selectedFolder ? folderNode(id.substring(0, id.lastIndexOf("/"))) : null;
        if (parent)
          selectFolder(parent, true);
        else if (library.selectedFolder)
          refresh(library.selectedFolder);
      });
  });
  document.getElementById("reveal").addEventListener("click", function () {
    if (library.selectedItem)
      command("showInFinder", { id: library.selectedItem });
  });
}

start();
