// DATE fields: today's date in the field's picture (\@ "d MMMM yyyy"), or in the
// browser's own form when the field has none.
function _pad2(n) {
  return 10 > n ? "0" + n : String(n);
}

function _formatDate(date, picture) {
  if (!picture) return date.toLocaleDateString();
  var tokens = /yyyy|yy|MMMM|MMM|MM|M|dddd|ddd|dd|d|HH|H|hh|h|mm|m|ss|s|AM\/PM|am\/pm|'[^']*'/g;
  return picture.replace(tokens, function (t) {
    var hour12 = date.getHours() % 12 || 12;
    switch (t) {
      case "yyyy": return String(date.getFullYear());
      case "yy": return _pad2(date.getFullYear() % 100);
      case "MMMM": return date.toLocaleString(undefined, { month: "long" });
      case "MMM": return date.toLocaleString(undefined, { month: "short" });
      case "MM": return _pad2(date.getMonth() + 1);
      case "M": return String(date.getMonth() + 1);
      case "dddd": return date.toLocaleString(undefined, { weekday: "long" });
      case "ddd": return date.toLocaleString(undefined, { weekday: "short" });
      case "dd": return _pad2(date.getDate());
      case "d": return String(date.getDate());
      case "HH": return _pad2(date.getHours());
      case "H": return String(date.getHours());
      case "hh": return _pad2(hour12);
      case "h": return String(hour12);
      case "mm": return _pad2(date.getMinutes());
      case "m": return String(date.getMinutes());
      case "ss": return _pad2(date.getSeconds());
      case "s": return String(date.getSeconds());
      case "AM/PM": return date.getHours() >= 12 ? "PM" : "AM";
      case "am/pm": return date.getHours() >= 12 ? "pm" : "am";
      default: return t.slice(1, t.length - 1);
    }
  });
}

_fieldScripts.date = function (element, code) {
  var at = code.indexOf("\\@");
  element.textContent = _formatDate(new Date(), at === -1 ? "" : _fieldArgument(code, at + 2));
};
