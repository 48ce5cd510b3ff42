// PAGE fields: a web page is one page.
_fieldScripts.page = function (element) {
  element.textContent = "1";
};
