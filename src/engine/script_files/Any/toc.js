//block
// TOC fields: a list of links to the page's headings of the field's levels
// (\o "1-3"; 1 to 3 when it names none). With \f, the contents entries (TC fields
// written as hidden anchors of the class "TC") are listed too.
_fieldScripts.toc = function (element, code) {
  var from = 1, to = 3;
  var levels = /\\o\s*["\u201C\u201D]?(\d)-(\d)/.exec(code);
  if (levels) {
    from = parseInt(levels[1], 10);
    to = parseInt(levels[2], 10);
  }
  var withEntries = /\\f/.test(code);
  var list = document.createElement("ul");
  list.className = "toc";
  var all = document.body.getElementsByTagName("*");
  var count = 0;
  for (var i = 0; all.length > i; i += 1) {
    var target = all[i];
    var heading = /^h([1-6])$/i.exec(target.tagName);
    var level = heading ? parseInt(heading[1], 10) : 0;
    var entry = withEntries ? target.className === "TC" : false;
    if (entry) level = from;
    if (!level || from > level || level > to) continue;
    if (element.contains(target)) continue;
    count += 1;
    var id = target.getAttribute("id") || target.getAttribute("name");
    if (!id) {
      id = "_toc" + count;
      target.setAttribute("id", id);
    }
    var item = document.createElement("li");
    item.style.marginLeft = (level - from) * 1.5 + "em";
    item.style.listStyle = "none";
    var link = document.createElement("a");
    link.setAttribute("href", "#" + id);
    link.appendChild(document.createTextNode(target.textContent));
    item.appendChild(link);
    list.appendChild(item);
  }
  element.textContent = "";
  element.appendChild(list);
};
