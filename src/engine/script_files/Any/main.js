// Field scripts: the placeholders of the fields a page holds carry the class
// "script", the field's keyword and "_" as their id, and the field code as their
// text. main() (run when the page has loaded) hands each placeholder, in the order
// of the page, to the function its field's script registered in _fieldScripts.
var _fieldScripts = {};

function _fieldCode(element) {
  return element.textContent || element.innerText || "";
}

function main() {
  if (!document.getElementsByClassName) return;
  var found = document.getElementsByClassName("script");
  var placeholders = [];
  for (var i = 0; found.length > i; i += 1) placeholders.push(found[i]);
  for (var j = 0; placeholders.length > j; j += 1) {
    var element = placeholders[j];
    var id = element.getAttribute("id") || "";
    var keyword = id.slice(0, id.length - 1);
    var fill = _fieldScripts.hasOwnProperty(keyword) ? _fieldScripts[keyword] : null;
    if (!fill) continue;
    try {
      fill(element, _fieldCode(element));
      element.className = "field " + keyword;
    } catch (e) {
      // A field the script cannot fill keeps its code.
    }
  }
}

// The first quoted argument of a field code (straight or curly quotes), or the
// first word after the switch.
function _fieldArgument(code, after) {
  var rest = code.slice(after).replace(/^\s+/, "");
  var quoted = /^["\u201C\u201D]([^"\u201C\u201D]*)/.exec(rest);
  if (quoted) return quoted[1];
  var word = /^\S+/.exec(rest);
  return word ? word[0] : "";
}
