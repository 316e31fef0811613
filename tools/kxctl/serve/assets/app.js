// The dashboard: one card per controller, kept up to date by the server's event stream.
"use strict";

const AXIS_NAMES = ["X", "Y", "Z", "U", "5", "6", "7", "8"];
const SVG_NS = "http://www.w3.org/2000/svg";
const cards = new Map();  // controller id -> card

// A request to the API; answers the parsed JSON, or throws an Error with the server's
// message (and the library function and status when a call failed).
async function api(method, path, body) {
  const options = { method, headers: {} };
  if (body instanceof FormData) {
    options.body = body;
  } else if (body !== undefined || method !== "GET") {
    options.headers["Content-Type"] = "application/json";
    options.body = JSON.stringify(body ?? {});
  }
  const response = await fetch(path, options);
  const type = response.headers.get("Content-Type") || "";
  const data = type.startsWith("application/json") ? await response.json() : await response.text();
  if (!response.ok) {
    let text = (data && data.error) || `${method} ${path}: HTTP ${response.status}`;
    throw new Error(text);
  }
  return data;
}

class Card {
  constructor(state) {
    this.id = state.id;
    this.root = document.getElementById("card-template").content.firstElementChild.cloneNode(true);
    this.root.dataset.controller = String(state.id);
    this.$ = (selector) => this.root.querySelector(selector);
    this.shownJob = null;      // the job id whose preview is drawn
    this.trail = [];
    this.lastRunning = false;
    this.buildAxes(state.position.length || 8);
    this.wire();
    document.getElementById("cards").append(this.root);
    this.update(state);
    this.refreshDocuments();
  }

  buildAxes(count) {
    const head = this.$(".axes thead tr"), body = this.$(".axes tbody tr");
    for (let i = 0; i < count; ++i) {
      const th = document.createElement("th");
      th.textContent = AXIS_NAMES[i] ?? String(i + 1);
      head.append(th);
      const td = document.createElement("td");
      td.className = `pos pos-${(AXIS_NAMES[i] ?? String(i + 1)).toLowerCase()}`;
      body.append(td);
    }
  }

  base() { return `/api/controllers/${this.id}`; }

  // Runs an action, showing its failure on the card.
  async act(what, method, path, body) {
    this.problem("");
    try {
      return await api(method, path, body);
    } catch (error) {
      this.problem(`${what}: ${error.message}`);
      return null;
    }
  }

  problem(text) { this.$(".problem").textContent = text; }

  wire() {
    const step = () => Number(this.$(".step").value);
    for (const button of this.root.querySelectorAll(".jog")) {
      button.addEventListener("click", () => this.act("jog", "POST", `${this.base()}/jog`,
        { axis: button.dataset.axis, distance: Number(button.dataset.sign) * step() }));
    }
    this.$(".home").addEventListener("click", () => this.act("home", "POST", `${this.base()}/home`, { axis: "xy" }));
    for (const action of ["pause", "resume", "stop"]) {
      this.$(`.${action}`).addEventListener("click", () => this.act(action, "POST", `${this.base()}/${action}`));
    }
    this.$(".start").addEventListener("click", () => {
      const list = this.documents;
      const shown = list && list.documents.find((d) => d.job_id !== null && d.job_id === this.shownJob);
      const index = shown ? shown.index : list && list.selected;
      if (!index) { this.problem("start: start a document from the list"); return; }
      this.start(index);
    });
    this.$(".frame").addEventListener("click", () => {
      if (!this.shownJob) { this.problem("frame: show a job first"); return; }
      this.act("frame", "POST", `${this.base()}/frame`, { job: this.shownJob });
    });
    this.$(".upload").addEventListener("submit", (event) => { event.preventDefault(); this.upload(); });
    this.$(".refresh").addEventListener("click", () => this.refreshDocuments());
    this.$(".backup").href = `${this.base()}/parameters?download=1`;
    this.$(".parameters").addEventListener("toggle", () => {
      if (this.$(".parameters").open) this.showParameters();
    });
  }

  async start(index) {
    if (await this.act("start", "POST", `${this.base()}/start`, { index })) {
      this.trail = [];
      await this.refreshDocuments();
    }
  }

  async upload() {
    const file = this.$(".file").files[0];
    if (!file) { this.problem("send: choose a job file"); return; }
    const form = new FormData();
    form.append("file", file, file.name);
    const name = this.$(".docname").value.trim();
    if (name) form.append("name", name);
    const sent = await this.act("send", "POST", `${this.base()}/jobs`, form);
    if (!sent) return;
    this.$(".transfer-text").textContent = `sent "${sent.document}" in ${sent.frames} frames`;
    this.$(".transfer-fill").style.width = "100%";
    await this.showJob(sent.job.id, sent.job.name, `/api/jobs/${sent.job.id}/preview`);
    await this.refreshDocuments();
  }

  async refreshDocuments() {
    const list = await this.act("documents", "GET", `${this.base()}/documents`);
    if (!list) return;
    this.documents = list;
    const body = this.$(".docs tbody");
    body.replaceChildren();
    for (const doc of list.documents) {
      const row = document.createElement("tr");
      row.dataset.name = doc.name;
      if (doc.index === list.selected) row.classList.add("selected");
      for (const text of [doc.index, doc.name, doc.pages]) {
        const td = document.createElement("td");
        td.textContent = String(text);
        row.append(td);
      }
      const actions = document.createElement("td");
      actions.className = "row-actions";
      const button = (label, handler) => {
        const b = document.createElement("button");
        b.className = `small doc-${label.toLowerCase()}`;
        b.textContent = label;
        b.addEventListener("click", handler);
        actions.append(b);
      };
      const docBase = `${this.base()}/documents/${doc.index}`;
      // Selecting a document for work is what starts it on the controller.
      button("Start", () => this.start(doc.index));
      button("Preview", () => this.showJob(doc.job_id, doc.name, `${docBase}/preview`));
      const pull = document.createElement("a");
      pull.className = "small doc-pull";
      pull.textContent = "Pull";
      pull.href = `${docBase}/file`;
      pull.download = `${doc.name}.u`;
      actions.append(pull);
      button("Delete", async () => {
        if (!confirm(`Delete "${doc.name}" from the controller?`)) return;
        if (await this.act("delete", "DELETE", docBase)) await this.refreshDocuments();
      });
      row.append(actions);
      body.append(row);
    }
    if (list.documents.length === 0) {
      const row = document.createElement("tr");
      const td = document.createElement("td");
      td.colSpan = 4;
      td.className = "empty";
      td.textContent = "none stored";
      row.append(td);
      body.append(row);
    }
  }

  // Draws a job's preview with the head and its trail over it.
  async showJob(jobId, name, url) {
    this.problem("");
    let svgText;
    try {
      svgText = await api("GET", url);
    } catch (error) {
      this.problem(`preview: ${error.message}`);
      return;
    }
    const parsed = new DOMParser().parseFromString(svgText, "image/svg+xml");
    const svg = parsed.documentElement;
    if (svg.nodeName !== "svg") { this.problem("preview: the server sent no drawing"); return; }
    svg.removeAttribute("width");
    svg.removeAttribute("height");
    const box = svg.viewBox.baseVal;
    const size = Math.max(box.width, box.height) || 100;
    const overlay = document.createElementNS(SVG_NS, "g");
    overlay.setAttribute("class", "overlay");
    const trail = document.createElementNS(SVG_NS, "polyline");
    trail.setAttribute("class", "trail");
    trail.setAttribute("fill", "none");
    trail.setAttribute("stroke", "#00a0a0");
    trail.setAttribute("stroke-width", String(size / 150));
    const head = document.createElementNS(SVG_NS, "circle");
    head.setAttribute("class", "head");
    head.setAttribute("r", String(size / 60));
    head.setAttribute("fill", "#e0006080");
    head.setAttribute("stroke", "#e00060");
    head.setAttribute("stroke-width", String(size / 300));
    overlay.append(trail, head);
    svg.append(overlay);
    const preview = this.$(".preview");
    preview.replaceChildren(document.importNode(svg, true));
    this.shownJob = jobId ?? (await this.jobIdByName(name));
    this.$(".job-name").textContent = name ? `“${name}”` : "";
    this.drawHead();
  }

  async jobIdByName(name) {
    const jobs = await this.act("jobs", "GET", "/api/jobs");
    const found = (jobs || []).filter((j) => j.name === name).pop();
    return found ? found.id : null;
  }

  drawHead() {
    const svg = this.$(".preview svg");
    if (!svg || !this.position) return;
    const head = svg.querySelector(".head");
    head.setAttribute("cx", String(this.position[0]));
    head.setAttribute("cy", String(this.position[1]));
    svg.querySelector(".trail").setAttribute("points", this.trail.map((p) => `${p[0]},${p[1]}`).join(" "));
  }

  async showParameters() {
    const backup = await this.act("parameters", "GET", `${this.base()}/parameters`);
    if (!backup) return;
    const list = this.$(".param-list");
    list.replaceChildren();
    for (const [record, fields] of Object.entries(backup)) {
      const table = document.createElement("table");
      table.className = "params";
      const caption = document.createElement("caption");
      caption.textContent = `${record} record`;
      table.append(caption);
      for (const [id, value] of Object.entries(fields)) {
        const row = table.insertRow();
        row.insertCell().textContent = id;
        row.insertCell().textContent = String(value);
      }
      list.append(table);
    }
  }

  update(state) {
    const $ = this.$;
    $(".title").textContent = `Controller ${state.id} · ${state.address}`;
    const link = $(".link");
    link.textContent = state.connected ? "connected" : "not connected";
    link.classList.toggle("on", state.connected);
    link.classList.toggle("off", !state.connected);
    link.title = state.error || "";
    for (const flag of ["moving", "running", "paused", "framing"]) $(`.${flag}`).classList.toggle("on", !!state[flag]);
    $(".model").textContent = state.model || "–";
    $(".board").textContent = state.board_id || "–";
    $(".version").textContent = state.version || "–";
    $(".warning").textContent = state.warning || "–";
    $(".warning").classList.toggle("alarm", !!state.warning && state.warning !== "0x00000000");
    const cells = this.root.querySelectorAll(".pos");
    state.position.forEach((mm, i) => { if (cells[i]) cells[i].textContent = mm.toFixed(3); });
    if (state.error && !state.connected) this.problem(state.error);

    this.position = state.position;
    if (state.running && !this.lastRunning) this.loadTrail();
    if (state.running && state.position.length >= 2) {
      const last = this.trail[this.trail.length - 1];
      const p = [state.position[0], state.position[1]];
      if (!last || Math.hypot(p[0] - last[0], p[1] - last[1]) >= 0.05) this.trail.push(p);
    }
    this.lastRunning = state.running;
    const job = state.job;
    if (job && job.job_id && job.job_id !== this.shownJob) {
      this.showJob(job.job_id, job.document, `/api/jobs/${job.job_id}/preview`);
    }
    const progress = job && job.progress !== null ? job.progress : null;
    $(".progress-fill").style.width = progress === null ? "0%" : `${progress}%`;
    $(".progress-text").textContent = job
      ? `${job.document}: ${progress === null ? "progress unknown" : progress.toFixed(1) + " %"}${state.running ? "" : " (not running)"}`
      : "";
    const transfer = state.transfer;
    if (transfer) {
      const percent = (100 * transfer.sent) / transfer.total;
      $(".transfer-fill").style.width = `${percent}%`;
      $(".transfer-text").textContent = `sending "${transfer.name}": ${percent.toFixed(0)} %`;
    }
    this.drawHead();
  }

  async loadTrail() {
    const trail = await api("GET", `${this.base()}/trail`).catch(() => null);
    if (trail) this.trail = trail;
  }
}

function showStream(on) {
  const pill = document.getElementById("stream");
  pill.textContent = on ? "live" : "reconnecting…";
  pill.classList.toggle("on", on);
  pill.classList.toggle("off", !on);
}

function apply(states) {
  for (const state of states) {
    const card = cards.get(state.id);
    if (card) card.update(state);
    else cards.set(state.id, new Card(state));
  }
}

async function start() {
  try {
    apply(await api("GET", "/api/controllers"));
  } catch (error) {
    document.getElementById("cards").textContent = `The server did not answer: ${error.message}`;
  }
  const events = new EventSource("/api/events");
  events.onopen = () => showStream(true);
  events.onerror = () => showStream(false);
  events.onmessage = (event) => apply(JSON.parse(event.data).controllers);
}

start();
