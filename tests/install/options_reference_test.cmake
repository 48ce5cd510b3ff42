# The options reference the build writes: a row per key, with what the options dialog says
# of it (captions, list items, boxes that show the negation), and the item keys of lists
# that start empty. Called with -DPAGE=<options.html>.
file(READ ${PAGE} page)
# Each case: the row's key id, then a text its row must hold.
set(cases
  "OPTIONS.OutputFormat|<code>ofHTML50</code>: HTML 5.0<br>"
  "OPTIONS.UseAltText|<code>atImageCaption</code>: Image caption<br>"
  "OPTIONS.OutputEncoding|<code>65001</code>: utf-8<br>"
  "OPTIONS.SplittingLevel|<code>9</code>: Heading 9"
  "OPTIONS.InsertGenMeta|Meta Tags: Don't insert the generator meta tag (the box shows the opposite"
  "OPTIONS.FontClear.ProcessBold|Font attr: Bold</td>"
  "OPTIONS.ParaClear.WrapThreshold|HTML Code: Wrap lines longer than</td>"
  "OPTIONS.IncludedCSSFiles|CSS: Copy these CSS files into the style sheet</td>"
  "OPTIONS.ReplacementRules.Count|<td><code>0</code></td>"
  "OPTIONS.ReplacementRules.N.SearchMethod|<code>smPerlRegExp</code>"
  "OPTIONS.MetaTags.N.OuterValue|<td>text</td>")
set(failed "")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} id)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${case}" ${from} -1 expected)
  string(FIND "${page}" "<tr id=\"${id}\">" start)
  if(start EQUAL -1)
    list(APPEND failed "no row ${id}")
    continue()
  endif()
  string(SUBSTRING "${page}" ${start} -1 rest)
  string(FIND "${rest}" "</tr>" end)
  string(SUBSTRING "${rest}" 0 ${end} row)
  string(FIND "${row}" "${expected}" at)
  if(at EQUAL -1)
    list(APPEND failed "row ${id} lacks '${expected}': ${row}")
  endif()
endforeach()
if(failed)
  string(REPLACE ";" "\n" failed "${failed}")
  message(FATAL_ERROR "${failed}")
endif()
