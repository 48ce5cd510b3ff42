//block
// INDEX fields: the index entries of the page (XE fields, written as hidden anchors
// of the class "XE"), sorted, each with links to where it stands. "main:sub"
// entries are listed under their main entry.
_fieldScripts.index = function (element) {
  var anchors = document.getElementsByClassName("XE");
  var entries = {};
  var names = [];
  for (var i = 0; anchors.length > i; i += 1) {
    var text = (anchors[i].textContent || "").replace(/\s*:\s*/g, ", ");
    var id = anchors[i].getAttribute("id") || anchors[i].getAttribute("name");
    if (!text || !id) continue;
    if (!entries.hasOwnProperty(text)) {
      entries[text] = [];
      names.push(text);
    }
    entries[text].push(id);
  }
  names.sort(function (a, b) { return a.localeCompare(b); });
  var list = document.createElement("ul");
  list.className = "index";
  for (var j = 0; names.length > j; j += 1) {
    var item = document.createElement("li");
    item.style.listStyle = "none";
    item.appendChild(document.createTextNode(names[j] + " "));
    var ids = entries[names[j]];
    for (var k = 0; ids.length > k; k += 1) {
      var link = document.createElement("a");
      link.setAttribute("href", "#" + ids[k]);
      link.appendChild(document.createTextNode(String(k + 1)));
      if (k > 0) item.appendChild(document.createTextNode(", "));
      item.appendChild(link);
    }
    list.appendChild(item);
  }
  element.textContent = "";
  element.appendChild(list);
};
