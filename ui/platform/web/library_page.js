// The functions that the C++ half of the web backend calls (declared in page.h), each
// handing on to the page's half in page.js; kolvane_wait_message and the storage's calls
// that wait for the browser (load, usable, replace, lock) sleep through Asyncify.
mergeInto(LibraryManager.library, {
  kolvane_take_message: function (message) { return KolvanePage.take(message); },
  kolvane_message_text: function (buffer, count) { KolvanePage.messageText(buffer, count); },
  kolvane_wait_message__deps: ["$Asyncify"],
  kolvane_wait_message: function () {
    return Asyncify.handleSleep(function (wakeUp) { KolvanePage.sleep(wakeUp); });
  },

  kolvane_create_window: function (serial, templateId, caption, captionLength, width, height, owner, hasControls) {
    KolvanePage.createWindow(serial, templateId, KolvanePage.stringAt(caption, captionLength), width, height, owner,
                             hasControls !== 0);
  },
  kolvane_add_control: function (serial, id, kind, left, top, width, height, text, textLength) {
    KolvanePage.addControl(serial, id, kind, left, top, width, height, KolvanePage.stringAt(text, textLength));
  },
  kolvane_show_window: function (serial) { KolvanePage.showWindow(serial); },
  kolvane_destroy_window: function (serial) { KolvanePage.destroyWindow(serial); },
  kolvane_set_enabled: function (serial, enabled) { KolvanePage.setEnabled(serial, enabled !== 0); },
  kolvane_set_client_size: function (serial, width, height) { KolvanePage.setClientSize(serial, width, height); },
  kolvane_activate: function (serial) { KolvanePage.activate(serial); },
  kolvane_set_focus: function (serial, id) { KolvanePage.setFocus(serial, id); },
  kolvane_set_edit_text: function (serial, id, text, length, caret) {
    KolvanePage.setEditText(serial, id, KolvanePage.stringAt(text, length), caret);
  },
  kolvane_set_cursor: function (serial, hand) { KolvanePage.setCursor(serial, hand); },
  kolvane_set_icon: function (serial, pixels, width, height) { KolvanePage.setIcon(serial, pixels, width, height); },
  kolvane_wants_text_runs: function (serial) { return KolvanePage.wantsTextRuns(serial) ? 1 : 0; },
  kolvane_show_text_run: function (serial, x, y, text, length, bandColour, textColour, left, top, right, bottom) {
    KolvanePage.showTextRun(serial, x, y, KolvanePage.stringAt(text, length), bandColour, textColour,
                            left, top, right, bottom);
  },
  kolvane_show_frame: function (serial, rgba, width, height) { KolvanePage.showFrame(serial, rgba, width, height); },
  kolvane_arrange_part: function (templateId, kind, left, top, right, bottom, unit) {
    KolvanePage.arrangePart(templateId, kind, left, top, right, bottom, unit);
  },

  kolvane_post_task: function (task, milliseconds) { KolvanePage.postTask(task, milliseconds); },
  kolvane_start_timer: function (serial, id, period) { KolvanePage.startTimer(serial, id, period); },
  kolvane_stop_timer: function (serial, id) { KolvanePage.stopTimer(serial, id); },
  kolvane_watch_hot_key: function (modifiers, virtualKey) { KolvanePage.watchHotKey(modifiers, virtualKey); },
  kolvane_unwatch_hot_key: function (modifiers, virtualKey) { KolvanePage.unwatchHotKey(modifiers, virtualKey); },

  kolvane_open_message_box: function (box, owner, text, textLength, caption, captionLength, icon, dismissAnswer) {
    KolvanePage.openBox(box, owner, KolvanePage.stringAt(text, textLength),
                        KolvanePage.stringAt(caption, captionLength), icon, dismissAnswer);
  },
  kolvane_add_box_button: function (box, label, answer) { KolvanePage.addBoxButton(box, UTF8ToString(label), answer); },
  kolvane_show_message_box: function (box) { KolvanePage.showBox(box); },
  kolvane_close_message_box: function (box) { KolvanePage.closeBox(box); },

  kolvane_page_ended: function () { KolvanePage.pageEnded(); },
  kolvane_page_catalog: function (buffer, capacity) { return KolvanePage.pageCatalog(buffer, capacity); },

  kolvane_measure_text: function (text, length) { return KolvanePage.measureText(KolvanePage.stringAt(text, length)); },
  kolvane_text_pixels: function (pixels, width, height, originX, baseline, text, length, textColour) {
    KolvanePage.textPixels(pixels, width, height, originX, baseline, KolvanePage.stringAt(text, length),
                           textColour);
  },

  kolvane_storage_load__deps: ["$Asyncify"],
  kolvane_storage_load: function (key, limit, length) {
    var name = UTF8ToString(key);
    return Asyncify.handleSleep(function (wakeUp) { KolvanePage.storageLoad(name, limit, length, wakeUp); });
  },
  kolvane_storage_take: function (buffer, length) { KolvanePage.storageTake(buffer, length); },
  kolvane_storage_usable__deps: ["$Asyncify"],
  kolvane_storage_usable: function () {
    return Asyncify.handleSleep(function (wakeUp) { KolvanePage.storageUsable(wakeUp); });
  },
  kolvane_storage_replace__deps: ["$Asyncify"],
  kolvane_storage_replace: function (key, text, length, keepOldAside) {
    var name = UTF8ToString(key);
    return Asyncify.handleSleep(function (wakeUp) {
      KolvanePage.storageReplace(name, text, length, keepOldAside !== 0, wakeUp);
    });
  },
  kolvane_storage_lock__deps: ["$Asyncify"],
  kolvane_storage_lock: function (name, milliseconds) {
    var lockName = UTF8ToString(name);
    return Asyncify.handleSleep(function (wakeUp) { KolvanePage.storageLock(lockName, milliseconds >>> 0, wakeUp); });
  },
  kolvane_storage_unlock: function (name) { KolvanePage.storageUnlock(UTF8ToString(name)); },
});
