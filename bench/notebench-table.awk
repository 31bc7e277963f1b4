# Turns pinlets-bench's CSV results (function, row, metric, value per iteration, total,
# iterations) into the table bench/run.sh prints: milliseconds for each operation and note
# size, the resident memory, the share of the safe write in Save All, and how each cost grows
# with the note's size. The last line, "result ...", carries the figures the budgets judge.
#
#   awk -F, -v runs=N -v dir=FOLDER -f notebench-table.awk results.csv

function unquote(s) { gsub(/"/, "", s); return s }
function ms(metric, value) {
  if (metric == "WalltimeNanoseconds") return value / 1e6
  if (metric == "WalltimeMilliseconds") return value
  return -1
}
function k(small, large, ratio) { return log(large / small) / log(ratio) }

{
  # A row is "size:row" within the global table of sizes, or the size alone.
  fn = unquote($1); row = unquote($2); metric = unquote($3); value = $4
  sub(/:/, " ", row)
  if (metric == "BytesAllocated") mem[row] = value / 1048576
  else cost[fn, row] = ms(metric, value)
}

END {
  split("1 KB|64 KB|1 MB", size, "|")
  split("restore|theme|saveAll", op, "|")
  name["restore"] = "Restore"; name["theme"] = "Theme"; name["saveAll"] = "Save All"; name["together"] = "Together"
  printf "In-process timings, ten notes each, median of %d calls, in %s\n\n", runs, dir
  printf "%-10s", "ms"
  for (s = 1; s <= 3; s++) printf " %9s call %9s +events", size[s], size[s]
  printf "\n"
  for (o = 1; o <= 3; o++) {
    printf "%-10s", name[op[o]]
    for (s = 1; s <= 3; s++) printf " %14.2f %17.2f", cost[op[o], size[s] " call"], cost[op[o], size[s] " +events"]
    printf "\n"
  }
  printf "%-10s", "Together"
  for (s = 1; s <= 3; s++) printf " %14s %17.2f", "", cost["together", size[s]]
  printf "\n%-10s", "RSS MB"
  for (s = 1; s <= 3; s++) printf " %14s %17.1f", "", mem[size[s]]
  printf "   (the process, ten notes open)\n"
  printf "\nOf Save All, the ten writes alone:\n"
  for (s = 1; s <= 3; s++)
    printf "  %-6s atomic with fsync %8.2f ms, plain without fsync %8.2f ms\n", size[s],
      cost["writes", size[s] " atomic"], cost["writes", size[s] " plain"]

  printf "\nGrowth exponent k (cost ~ size^k; 1 = linear), with events:\n"
  op[4] = "together"
  worst = 0
  for (o = 1; o <= 4; o++) {
    for (s = 1; s <= 3; s++) c[s] = (o == 4) ? cost["together", size[s]] : cost[op[o], size[s] " +events"]
    low = k(c[1], c[2], 64); high = k(c[2], c[3], 16)
    printf "  %-9s 1 KB to 64 KB: x%7.2f (k = %.2f)   64 KB to 1 MB: x%6.2f (k = %.2f)\n",
      name[op[o]], c[2] / c[1], low, c[3] / c[2], high
    if (low > worst) worst = low
    if (high > worst) worst = high
  }
  printf "\nresult total64_ms=%.2f restore64_ms=%.2f theme64_ms=%.2f keep64_ms=%.2f atomic64_ms=%.2f plain64_ms=%.2f worst_growth_k=%.2f restore1m_ms=%.2f\n",
    cost["together", "64 KB"], cost["restore", "64 KB +events"], cost["theme", "64 KB +events"],
    cost["saveAll", "64 KB +events"], cost["writes", "64 KB atomic"], cost["writes", "64 KB plain"], worst,
    cost["restore", "1 MB +events"]
}
