# The options reference the build writes: a row per key, with what the key does and what
# each value of an enumeration means, what the options dialog says of it (captions, list
# items, boxes that show the negation), the item keys of lists that start empty, and a
# table of contents. Called with -DPAGE=<options.html>.
file(READ ${PAGE} page)
# Each case: the row's key id, then a text its row must hold.
set(cases
  "OPTIONS.OutputFormat|<code>ofHTML50</code>: HTML5<br>"
  "OPTIONS.UseAltText|<code>atImageCaption</code>: a caption near the picture"
  "OPTIONS.OutputEncoding|<code>65001</code>: utf-8<br>"
  "OPTIONS.SplittingLevel|<code>9</code>: Heading 9"
  "OPTIONS.InsertGenMeta|class=\"dialog\">Dialog: Meta Tags > Don't insert the generator meta tag (the box shows the opposite"
  "OPTIONS.FontClear.ProcessBold|class=\"dialog\">Dialog: Font attr > Bold</span></td>"
  "OPTIONS.ParaClear.WrapThreshold|class=\"dialog\">Dialog: HTML Code > Wrap lines longer than</span>"
  "OPTIONS.IncludedCSSFiles|class=\"dialog\">Dialog: CSS > Copy these CSS files into the style sheet</span>"
  "OPTIONS.ReplacementRules.Count|<td><code>0</code></td>"
  "OPTIONS.MetaTags.N.OuterValue|<td>text</td>"
  # What keys do and what values mean, for keys without a control of their own too.
  "OPTIONS.OutputFormat|The markup language of the output"
  "OPTIONS.OutputFormat|<code>ofXML10</code>: XHTML 1.0 Transitional<br>"
  "OPTIONS.SplittingLevel|<code>0</code>: no splitting"
  "OPTIONS.ReplacementRules.N.FindText|a regular expression when <code>SearchMethod</code> is <code>smPerlRegExp</code>"
  "OPTIONS.ReplacementRules.N.SearchMethod|<code>smSimpleSearch</code>: as plain text"
  "OPTIONS.ReplacementRules.N.SearchMethod|<code>smPerlRegExp</code>: as a Perl-style regular expression"
  "OPTIONS.ReplacementRules.N.SearchOptions|<code>soCaseSensitive</code>: upper and lower case must match"
  "OPTIONS.AltSearchPatterns.N.Boldness|<code>bdAnyBold</code>: bold or not"
  # Key names do not break inside a word.
  "OPTIONS.AltSearchPatterns.N.MaximumAllowedEmptyParagraphsBetween|<td class=\"key\">")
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
# The table of contents begins with the options most looked for.
foreach(expected IN ITEMS "<h2>Contents</h2>" "Most used: <a href=\"#OPTIONS.OutputFormat\">Output format</a>"
                          "href=\"#section-OPTIONS.ReplacementRules.N\"" "td.key { white-space: nowrap; }")
  string(FIND "${page}" "${expected}" at)
  if(at EQUAL -1)
    list(APPEND failed "the page lacks '${expected}'")
  endif()
endforeach()
string(FIND "${page}" "No control of its own" at)
if(NOT at EQUAL -1)
  list(APPEND failed "a key is still described only by its lack of a control")
endif()
if(failed)
  string(REPLACE ";" "\n" failed "${failed}")
  message(FATAL_ERROR "${failed}")
endif()
