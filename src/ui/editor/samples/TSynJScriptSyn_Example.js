// Builds a table of contents from the headings of the page.
function buildContents(targetId) {
  var target = document.getElementById(targetId);
  if (!target) return;
  var list = document.createElement("ul");
  var headings = document.querySelectorAll('h1, h2, h3');
  for (var i = 0; i < headings.length; i++) {
    var h = headings[i];
    if (!h.id) h.id = "heading" + (i + 1);
    /* one entry per heading, indented by its level */
    var item = document.createElement("li");
    item.style.marginLeft = (parseInt(h.tagName.substring(1), 10) - 1) * 1.5 + "em";
    var link = document.createElement("a");
    link.href = "#" + h.id;
    link.textContent = h.textContent;
    item.appendChild(link);
    list.appendChild(item);
  }
  target.appendChild(list);
}
window.onload = function () { buildContents("contents"); };
