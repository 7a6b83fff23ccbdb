// The page's side of the conformance suite's web driver: the player's input as the
// browser's events at the focused element, and what the player sees read from the page's
// windows and boxes (their data-serial, data-owner and data-control attributes).
mergeInto(LibraryManager.library, {
  $ConformancePage: {
    // The open windows and boxes, innermost last: each is added to the page when it opens.
    openFrames: function () {
      return Array.from(document.querySelectorAll(".kolvane-window")).filter(function (frame) {
        return frame.tagName === "DIALOG" ? frame.open : !frame.hidden;
      });
    },
    frameOf: function (serial) {
      return document.querySelector('.kolvane-window[data-serial="' + serial + '"]');
    },
    // Where the keyboard is: the focused element, else the innermost open frame.
    keyboardTarget: function () {
      var focused = document.activeElement;
      if (focused && focused !== document.body) return focused;
      var frames = ConformancePage.openFrames();
      return frames.length > 0 ? frames[frames.length - 1] : document.body;
    },
    // modifiers: true for Ctrl+Alt+Shift, or "ctrl" for Ctrl alone.
    key: function (target, key, code, modifiers) {
      var all = modifiers === true;
      var event = new KeyboardEvent("keydown", {
        key: key, code: code, bubbles: true, cancelable: true, composed: true,
        ctrlKey: all || modifiers === "ctrl", altKey: all, shiftKey: all,
      });
      target.dispatchEvent(event);
      target.dispatchEvent(new KeyboardEvent("keyup", { key: key, code: code, bubbles: true, composed: true }));
    },
    insert: function (text) {
      var field = document.activeElement;
      if (!field || field.tagName !== "INPUT") return;
      field.setRangeText(text, field.selectionStart, field.selectionEnd, "end");
      field.dispatchEvent(new InputEvent("input", { inputType: "insertText", data: text, bubbles: true }));
    },
  },

  conformance_press__deps: ["$ConformancePage"],
  conformance_press: function (key) {
    var target = ConformancePage.keyboardTarget();
    if (key === 0) ConformancePage.key(target, "Enter", "Enter", false);
    else if (key === 1) ConformancePage.key(target, "Escape", "Escape", false);
    else if (key === 2) ConformancePage.key(target, "Tab", "Tab", false);
    else if (key === 3) ConformancePage.key(target, "F2", "F2", true);
    else if (key === 4) ConformancePage.key(target, "ArrowRight", "ArrowRight", false);
    else if (key === 5) ConformancePage.key(target, " ", "Space", false);
    else ConformancePage.key(target, "n", "KeyN", "ctrl");
  },

  conformance_type__deps: ["$ConformancePage"],
  conformance_type: function (text, length, atOnce) {
    var value = String.fromCharCode.apply(null, HEAPU16.subarray(text >> 1, (text >> 1) + length));
    if (atOnce) {
      ConformancePage.insert(value);
      return;
    }
    // A character at a time, a surrogate pair being one character.
    for (var index = 0; index < value.length; ++index) {
      var unit = value.charCodeAt(index);
      var character = unit >= 0xD800 && unit <= 0xDBFF ? value.substr(index++, 2) : value[index];
      ConformancePage.key(ConformancePage.keyboardTarget(), character, "", false);
      ConformancePage.insert(character);
    }
  },

  conformance_close_active__deps: ["$ConformancePage"],
  conformance_close_active: function () {
    var frames = ConformancePage.openFrames();
    if (frames.length > 0) frames[frames.length - 1].querySelector(".kolvane-close").click();
  },

  conformance_focused_control__deps: ["$ConformancePage"],
  conformance_focused_control: function (serial) {
    var frame = ConformancePage.frameOf(serial);
    var focused = document.activeElement;
    if (!frame || !focused || !frame.contains(focused) || !focused.dataset.control) return 0;
    return Number(focused.dataset.control);
  },

  conformance_is_enabled__deps: ["$ConformancePage"],
  conformance_is_enabled: function (serial) {
    var frame = ConformancePage.frameOf(serial);
    return frame && !frame.inert ? 1 : 0;
  },

  conformance_owner__deps: ["$ConformancePage"],
  conformance_owner: function (serial) {
    var frame = ConformancePage.frameOf(serial);
    return frame && frame.dataset.owner ? Number(frame.dataset.owner) : 0;
  },

  conformance_active_box__deps: ["$ConformancePage"],
  conformance_active_box: function (textLength, captionLength) {
    var boxes = ConformancePage.openFrames().filter(function (frame) { return frame.classList.contains("kolvane-box"); });
    if (boxes.length === 0) return 0;
    var box = boxes[boxes.length - 1];
    ConformancePage.box = { text: box.querySelector(".kolvane-box-text").textContent,
                            caption: box.querySelector(".kolvane-title").textContent };
    HEAP32[textLength >> 2] = ConformancePage.box.text.length;
    HEAP32[captionLength >> 2] = ConformancePage.box.caption.length;
    return Number(box.dataset.owner);
  },

  conformance_box_texts__deps: ["$ConformancePage"],
  conformance_box_texts: function (text, caption) {
    var box = ConformancePage.box;
    for (var index = 0; index < box.text.length; ++index) HEAPU16[(text >> 1) + index] = box.text.charCodeAt(index);
    for (index = 0; index < box.caption.length; ++index)
      HEAPU16[(caption >> 1) + index] = box.caption.charCodeAt(index);
  },

  conformance_answer_boxes__deps: ["$ConformancePage"],
  conformance_answer_boxes: function () {
    var boxes = ConformancePage.openFrames().filter(function (frame) { return frame.classList.contains("kolvane-box"); });
    boxes.reverse().forEach(function (box) {
      var button = box.querySelector("button.kolvane-button");
      if (button) button.click();
    });
  },

  conformance_use_language: function (language) { KolvaneBoot.useLanguage(UTF8ToString(language)); },

  conformance_measure_controls__deps: ["$ConformancePage"],
  conformance_measure_controls: function (serial, measures, capacity) {
    var frame = ConformancePage.frameOf(serial);
    if (!frame) return 0;
    var shown = Array.from(frame.querySelectorAll(".kolvane-client > .kolvane-static, .kolvane-client > .kolvane-button"));
    shown.slice(0, capacity).forEach(function (element, index) {
      var at = (measures >> 2) + 5 * index;
      HEAP32[at] = element.dataset.control ? Number(element.dataset.control) : -1;
      HEAP32[at + 1] = element.clientWidth;
      HEAP32[at + 2] = element.clientHeight;
      // A button's label needs its scroll size. A static text's lines are laid out at its
      // width: they need their number of line boxes, less the leading of the last, which
      // holds no glyph (a line box of 15 pixels holds glyphs of 12).
      if (element.classList.contains("kolvane-button")) {
        HEAP32[at + 3] = element.scrollWidth;
        HEAP32[at + 4] = element.scrollHeight;
        return;
      }
      var style = getComputedStyle(element);
      var lineHeight = parseFloat(style.lineHeight);
      var range = document.createRange();
      range.selectNodeContents(element);
      var lines = Math.max(1, Math.round(range.getBoundingClientRect().height / lineHeight));
      HEAP32[at + 3] = element.scrollWidth;
      HEAP32[at + 4] = Math.ceil(lines * lineHeight - (lineHeight - parseFloat(style.fontSize)));
    });
    return shown.length;
  },
});
