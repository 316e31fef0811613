// Drives kxctl serve's page in Debian's chromium through playwright-core (never a
// downloaded browser) and checks what an operator sees.
//
//   node dashboard.mjs --url URL --controllers N --job FILE --screenshot PNG [--name NAME]
//
// Exits 0 when every check passed; prints each failure and exits 1 otherwise. The
// caller checks what the simulators received (the stop command).
import { chromium } from "playwright-core";
import { parseArgs } from "node:util";

const { values: args } = parseArgs({
  options: {
    url: { type: "string" },
    controllers: { type: "string", default: "1" },
    job: { type: "string" },
    name: { type: "string", default: "BROWSER1" },
    screenshot: { type: "string" },
    browser: { type: "string", default: "/usr/bin/chromium" },
  },
});

const failures = [];
function check(condition, text) {
  if (!condition) failures.push(text);
  console.log(`${condition ? "ok  " : "FAIL"} ${text}`);
}

const browser = await chromium.launch({
  executablePath: args.browser,
  headless: true,
  // Root in a container has no user namespaces for chromium's sandbox.
  args: ["--no-sandbox"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1500, height: 1300 } });
  const consoleErrors = [];
  page.on("console", (message) => { if (message.type() === "error") consoleErrors.push(message.text()); });
  page.on("pageerror", (error) => consoleErrors.push(String(error)));

  await page.goto(args.url);
  const expected = Number(args.controllers);
  await page.waitForFunction((n) => document.querySelectorAll(".card[data-controller]").length === n, expected,
    { timeout: 10000 }).catch(() => {});
  check(await page.locator(".card[data-controller]").count() === expected, `a card for each of ${expected} controllers`);
  await page.locator("#stream.on").waitFor({ timeout: 5000 }).catch(() => {});
  check(await page.locator("#stream.on").count() === 1, "the event stream is live");

  const card = page.locator('.card[data-controller="1"]');
  check((await card.locator(".model").textContent()).startsWith("M"), "the card shows the model");

  // A jog of 10 mm on X: the position shown changes within a second.
  const x = card.locator(".pos-x");
  const before = await x.textContent();
  await card.locator('.jog[data-axis="x"][data-sign="1"]').click();
  const started = Date.now();
  const moved = await page.waitForFunction(
    ([selector, old]) => document.querySelector(selector).textContent !== old,
    ['.card[data-controller="1"] .pos-x', before], { timeout: 1000 }).then(() => true, () => false);
  check(moved, `the X position shown moves within a second of the jog (${before} -> ${await x.textContent()}, ${Date.now() - started} ms)`);

  // Upload a job: it appears in the catalogue and its preview is drawn.
  await card.locator(".upload .file").setInputFiles(args.job);
  await card.locator(".upload .docname").fill(args.name);
  await card.locator('.upload button[type="submit"]').click();
  const row = card.locator(`.docs tr[data-name="${args.name}"]`);
  const listed = await row.waitFor({ timeout: 10000 }).then(() => true, () => false);
  check(listed, `the uploaded job "${args.name}" appears in the catalogue`);
  const drawn = await card.locator(".preview svg path.layer").first().waitFor({ timeout: 5000 }).then(() => true, () => false);
  check(drawn, "the job's preview is drawn with its layers");
  check(await card.locator(".preview svg .head").count() === 1, "the head is drawn over the preview");

  // Start it from the job view (it is the job shown), then stop.
  await card.locator(".start").click();
  await card.locator(".running.on").waitFor({ timeout: 3000 }).catch(() => {});
  check(await card.locator(".running.on").count() === 1, "the card shows the job running after start");
  await card.locator(`.docs tr.selected[data-name="${args.name}"]`).waitFor({ timeout: 3000 }).catch(() => {});
  check(await card.locator(`.docs tr.selected[data-name="${args.name}"]`).count() === 1,
    "the started document is the one selected in the catalogue");
  // The job runs on the simulator: the progress rises and the head's path is drawn.
  const percent = async () => Number((/([0-9.]+) %/.exec(await card.locator(".progress-text").textContent()) || [0, -1])[1]);
  const progressed = await page.waitForFunction((selector) => {
    const match = /([0-9.]+) %/.exec(document.querySelector(selector).textContent);
    return match && Number(match[1]) > 0;
  }, '.card[data-controller="1"] .progress-text', { timeout: 8000 }).then(() => true, () => false);
  const first = await percent();
  check(progressed && first < 50, `the progress rises from the job's start while it runs (${first} %)`);
  const trailed = await page.waitForFunction((selector) => {
    const trail = document.querySelector(selector);
    return trail && trail.getAttribute("points").trim().split(" ").length >= 5;
  }, '.card[data-controller="1"] .preview svg .trail', { timeout: 8000 }).then(() => true, () => false);
  check(trailed, "the head's path so far is drawn over the preview");
  const later = await percent();
  check(later >= first, `the progress does not fall back (${first} % then ${later} %)`);
  if (args.screenshot) await page.screenshot({ path: args.screenshot, fullPage: true });

  const stopAnswer = page.waitForResponse((r) => r.url().endsWith("/api/controllers/1/stop"), { timeout: 5000 });
  await card.locator(".stop").click();
  const answer = await stopAnswer.catch(() => null);
  check(answer !== null && answer.status() === 200, "the stop button is answered with 200");
  const cleared = await card.locator(".running:not(.on)").waitFor({ timeout: 2000 }).then(() => true, () => false);
  check(cleared, "the card no longer shows the job running after stop");

  check((await card.locator(".problem").textContent()) === "", `no failure shown on the card: ${await card.locator(".problem").textContent()}`);
  check(consoleErrors.length === 0, `no console error${consoleErrors.length ? ": " + consoleErrors.join(" | ") : ""}`);
} finally {
  await browser.close();
}
console.log(`${failures.length === 0 ? "all checks passed" : failures.length + " checks failed"}`);
process.exit(failures.length === 0 ? 0 : 1);
