# Turns pinlets-codec-bench's CSV results (function, row, metric, value per iteration, total,
# iterations) into the table bench/run.sh prints: milliseconds for each step on 1 MB of each
# kind of text, Qt's own conversion of the same bytes beside them. The last line, "result ...",
# carries the figures the list of budgets shows.
#
#   awk -F, -f codecbench-table.awk results.csv

function unquote(s) { gsub(/"/, "", s); return s }

{
  fn = unquote($1); row = unquote($2); metric = unquote($3)
  if (metric == "WalltimeMilliseconds") cost[fn, row] = $4
  else if (metric == "WalltimeNanoseconds") cost[fn, row] = $4 / 1e6
}

END {
  split("prose|ASCII|UTF-8", kind, "|")
  split("decode|qtAlone|decodeNoteText|toLineFeeds|emptyByDecoding|emptyFromBytes", step, "|")
  name["decode"] = "decode"
  name["qtAlone"] = "Qt alone (yardstick)"
  name["decodeNoteText"] = "note file's text"
  name["toLineFeeds"] = "line feeds"
  name["emptyByDecoding"] = "empty, decoding"
  name["emptyFromBytes"] = "empty, from the bytes"
  print "A note file's bytes to text, 1 MB, ms (Qt alone: Latin-1, or UTF-8 for the UTF-8 text)"
  printf "%-22s", ""
  for (k = 1; k <= 3; k++) printf " %10s", kind[k]
  printf "\n"
  for (s = 1; s <= 6; s++) {
    printf "%-22s", name[step[s]]
    for (k = 1; k <= 3; k++) printf " %10.3f", cost[step[s], kind[k]]
    printf "\n"
  }
  printf "result decode_prose_ms=%.3f latin1_prose_ms=%.3f decode_ascii_ms=%.3f latin1_ascii_ms=%.3f decode_utf8_ms=%.3f utf8_utf8_ms=%.3f\n",
    cost["decode", "prose"], cost["qtAlone", "prose"], cost["decode", "ASCII"], cost["qtAlone", "ASCII"],
    cost["decode", "UTF-8"], cost["qtAlone", "UTF-8"]
}
