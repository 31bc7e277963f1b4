#!/usr/bin/env bash
# What the tests' private print server costs: the time e2e_start_cups takes until its queue
# accepts jobs, and the time from `lp` until the job's PDF is complete, for each route this
# machine offers (as root the real cups-pdf in a mount namespace, and the Ghostscript
# backend that an ordinary user's runs always take).  Each figure is the median of RUNS
# (default 5), in milliseconds.
#
#   ./bench/print_server.sh [-n RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=5
if [[ "${1:-}" == -n ]]; then runs=$2; shift 2; fi
source "$here/tests/e2e/harness.sh"
e2e_init /bin/true

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One start of the server and one job through it; the server's folders are removed after,
# so every run starts from nothing, as a test does.
one_run() {
    local t0
    e2e_start_cups
    echo $((E2E_CUPS_US / 1000)) >>"$E2E_TMP/start"
    t0=$(_e2e_now_us)
    printf 'a line to print\n' | lp -t bench >/dev/null
    e2e_wait_pdfs 1 60 >/dev/null
    echo $((($(_e2e_now_us) - t0) / 1000)) >>"$E2E_TMP/job"
    e2e_stop_cups
    rm -rf -- "$E2E_TMP/cups" "$E2E_PDF_DIR"
}

measure() {
    local label=$1 i backend=""
    : >"$E2E_TMP/start"
    : >"$E2E_TMP/job"
    for ((i = 0; i < runs; i++)); do one_run; backend=$E2E_CUPS_BACKEND; done
    printf '%-36s start %6s ms   lp to PDF %6s ms\n' "$label ($backend)" \
        "$(median <"$E2E_TMP/start")" "$(median <"$E2E_TMP/job")"
    check_eq "$label: every job printed" "$runs" "$(wc -l <"$E2E_TMP/job")"
}

measure "default route as $(id -un)"
if ((EUID == 0)); then E2E_CUPS_NO_NAMESPACE=1 measure "root without a namespace"; fi
e2e_finish
