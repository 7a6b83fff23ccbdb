// The end of the game: no more messages, timers, tasks, listeners, windows or boxes, and
// the page says that the game has ended and offers to start again.
// Uses: the state of every other part, which it empties.

function pageEnded() {
  ended = true;
  wake = null;
  queue = [];
  timers.forEach(function (interval) { clearInterval(interval); });
  timers.clear();
  pendingTasks.forEach(function (timeout) { clearTimeout(timeout); });
  pendingTasks.clear();
  listeners.forEach(function (entry) { entry[0].removeEventListener(entry[1], entry[2], entry[3]); });
  listeners = [];
  windows.forEach(function (record) { record.frame.remove(); });
  windows.clear();
  boxes.forEach(function (record) { record.frame.remove(); });
  boxes.clear();
  openOrder = [];
  textContext = null;
  frameCanvas = null;
  enlargedCanvases.clear();
  nearestImages.clear();
  var notice = document.getElementById("kolvane-ended");
  notice.hidden = false;
  var again = notice.querySelector("a");
  if (again) again.focus();
}
