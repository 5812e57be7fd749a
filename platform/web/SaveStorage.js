// The browser save's storage, run before the game (linked with --pre-js): IndexedDB, because a
// transaction that completes with durability "strict" is on disk, where localStorage is written
// out whenever the browser likes and a killed browser loses the last minute of it.
//
// Before main, the page's pre-run opens the database and reads the save, holding the start with a
// run dependency, so platform/web/WebPreferenceStore.cpp takes the text synchronously. A save an
// earlier build kept in localStorage is read from there when the database has none; the store
// writes it into the database and the localStorage copy goes once that write has completed.
(function () {
  const DB = "factory", STORE = "saves", KEY = "factory.prefs";
  const OPEN_TIMEOUT_MS = 5000;  // a database that does not open by then counts as refused
  // state: "open" (db is the database) or "refused"; text: the save found, from "indexedDB" or
  // "localStorage"; why: what refused the database.
  const save = { state: "loading", db: null, text: null, from: "", why: "" };
  Module["factorySave"] = save;

  function readLocal() {
    try {
      const text = window.localStorage.getItem(KEY);
      if (text !== null) { save.text = text; save.from = "localStorage"; }
    } catch (e) {}
  }

  function load(done) {
    let settled = false;
    const finish = (state, why) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      save.state = state;
      save.why = why || "";
      if (save.text === null) readLocal();
      done();
    };
    const timer = setTimeout(() => finish("refused", "it did not open within " + OPEN_TIMEOUT_MS + " ms"), OPEN_TIMEOUT_MS);
    let request;
    try {
      request = window.indexedDB.open(DB, 1);
    } catch (e) {
      return finish("refused", String(e));
    }
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onerror = () => finish("refused", String(request.error));
    request.onsuccess = () => {
      const db = request.result;
      try {
        const get = db.transaction(STORE, "readonly").objectStore(STORE).get(KEY);
        get.onsuccess = () => {
          if (typeof get.result === "string") { save.text = get.result; save.from = "indexedDB"; }
          // A newer build's page upgrading the database wins: this page's writes then fail, and
          // its player is told that progress is not being saved.
          db.onversionchange = () => db.close();
          save.db = db;
          finish("open");
        };
        get.onerror = () => finish("refused", String(get.error));
      } catch (e) {
        finish("refused", String(e));
      }
    };
  }

  Module["preRun"] = [].concat(Module["preRun"] || [], [() => {
    addRunDependency("factory-save");
    load(() => removeRunDependency("factory-save"));
  }]);

  // Writes the whole save as one strict transaction and calls _WebSaveDone(write, ok) once the
  // browser has it on disk (ok 1) or has refused it (0). migrate: the localStorage copy goes too,
  // after the write has completed.
  Module["factorySaveWrite"] = (write, text, migrate) => {
    const ended = (ok) => _WebSaveDone(write, ok ? 1 : 0);
    try {
      const tx = save.db.transaction(STORE, "readwrite", { durability: "strict" });
      tx.objectStore(STORE).put(text, KEY);
      tx.oncomplete = () => {
        if (migrate) try { window.localStorage.removeItem(KEY); } catch (e) {}
        ended(true);
      };
      tx.onabort = () => ended(false);
    } catch (e) {
      setTimeout(() => ended(false), 0);  // the store hears of it after this call, as of any write
    }
  };

  // Keeps an unreadable save under KEY.unreadable where it was found; one that was in localStorage
  // leaves KEY there, so that it is set aside once. True when it is kept.
  Module["factorySaveAside"] = (text) => {
    const aside = KEY + ".unreadable";
    if (save.from === "localStorage") {
      try {
        window.localStorage.setItem(aside, text);
        window.localStorage.removeItem(KEY);
        return true;
      } catch (e) {
        return false;
      }
    }
    try {
      save.db.transaction(STORE, "readwrite", { durability: "strict" }).objectStore(STORE).put(text, aside);
      return true;
    } catch (e) {
      return false;
    }
  };
})();
