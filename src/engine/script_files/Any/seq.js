// SEQ fields (numbered captions): each sequence is counted in the order of the
// page. Switches: \c repeats the last number, \r n starts again at n, \h hides the
// number, \* ALPHABETIC, alphabetic, ROMAN or roman chooses its form.
var _seqValues = {};

function _seqText(value, form) {
  if (form === "ALPHABETIC" || form === "alphabetic") {
    var text = "";
    for (var n = value; n > 0; n = Math.floor((n - 1) / 26))
      text = String.fromCharCode(65 + (n - 1) % 26) + text;
    return form === "alphabetic" ? text.toLowerCase() : text;
  }
  if (form === "ROMAN" || form === "roman") {
    var numerals = [[1000, "M"], [900, "CM"], [500, "D"], [400, "CD"], [100, "C"], [90, "XC"],
                    [50, "L"], [40, "XL"], [10, "X"], [9, "IX"], [5, "V"], [4, "IV"], [1, "I"]];
    var roman = "";
    for (var i = 0; numerals.length > i; i += 1) {
      while (value >= numerals[i][0]) {
        roman += numerals[i][1];
        value -= numerals[i][0];
      }
    }
    return form === "roman" ? roman.toLowerCase() : roman;
  }
  return String(value);
}

_fieldScripts.seq = function (element, code) {
  var words = code.replace(/^\s+|\s+$/g, "").split(/\s+/);
  var name = words.length > 1 ? words[1] : "";
  var value = _seqValues.hasOwnProperty(name) ? _seqValues[name] : 0;
  var repeat = false, hidden = false, restart = null, form = "ARABIC";
  for (var i = 2; words.length > i; i += 1) {
    if (words[i] === "\\c") repeat = true;
    else if (words[i] === "\\h") hidden = true;
    else if (words[i] === "\\r") restart = parseInt(words[i + 1], 10);
    else if (words[i] === "\\*") form = words[i + 1] || form;
  }
  if (restart !== null) {
    if (!isNaN(restart)) value = restart;
  } else if (!repeat) {
    value += 1;
  }
  _seqValues[name] = value;
  element.textContent = hidden ? "" : _seqText(value, form);
};
